// Files of the data folder written through a temporary beside them: a link
// or file planted at the temporary's name (or at the file's own) is never
// followed, so what it points at is left alone, and the file ends up whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/device/NrbfString.h"
#include "engine/device/Png.h"
#include "engine/device/SafeFile.h"
#include "engine/device/SettingsStore.h"
#include "tests/engine/device/TestDir.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Writer {
    const char* what;
    const char* file;
    // Writes the file once; true when it says it did.
    std::function<bool(const fs::path&)> write;
    std::function<bool(const fs::path&)> readsBack;
};

const Writer kWriters[] = {
    {"house-ad data copy", "CommonLink.save",
     [](const fs::path& p) {
         std::string error;
         return engine::NrbfString::WriteFile(p, "{\"a\": 1}", &error);
     },
     [](const fs::path& p) {
         std::string error;
         auto text = engine::NrbfString::ReadFile(p, 1 << 20, &error);
         return text && *text == "{\"a\": 1}";
     }},
    {"cached picture", "Banner0.png",
     [](const fs::path& p) {
         engine::Pixels pixels{3, 2, {}};
         pixels.rgba.resize(3 * 2 * 4);
         return engine::Png::SaveFile(p, pixels);
     },
     [](const fs::path& p) {
         std::string error;
         auto pixels = engine::Png::LoadFile(p, &error);
         return pixels && pixels->width == 3;
     }},
    {"settings store", "settings.bin",
     [](const fs::path& p) {
         engine::SettingsStore store(p);
         store.SetInt("Level", 4);
         return store.LastWriteSucceeded();
     },
     [](const fs::path& p) { return engine::SettingsStore(p).GetInt("Level") == 4; }},
    {"plain replace", "remote.json",
     [](const fs::path& p) {
         std::string error;
         return engine::SafeFile::Replace(p, std::string_view("{}\n"), &error);
     },
     [](const fs::path& p) { return Slurp(p) == "{}\n"; }},
};

TEST(SafeFile, APlantedLinkAtTheTemporaryOrTheFileIsNeverFollowed) {
    for (const Writer& w : kWriters) {
        for (const char* planted : {".tmp", ""}) {
            SCOPED_TRACE(std::string(w.what) + ", link at the file" + planted);
            engine::testutil::TestDir dir;
            const fs::path victim = dir / "victim.txt";
            std::ofstream(victim) << "precious";
            const fs::path file = dir / w.file;
            fs::path link = file;
            link += planted;
            // The settings store clears a stale temporary when it opens, so the
            // link is planted once the store is open, as a running attacker would.
            auto write = w.write;
            if (std::string(w.file) == "settings.bin") {
                write = [&](const fs::path& p) {
                    engine::SettingsStore store(p);
                    fs::create_symlink(victim, link);
                    store.SetInt("Level", 4);
                    return store.LastWriteSucceeded();
                };
            } else {
                fs::create_symlink(victim, link);
            }
            EXPECT_TRUE(write(file));
            EXPECT_EQ(Slurp(victim), "precious");
            EXPECT_FALSE(fs::is_symlink(file));
            EXPECT_TRUE(w.readsBack(file));
            EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(file) += ".tmp")));
        }
    }
}

}  // namespace
