// Content paths never reach outside the content folders: not by their text
// ("..", absolute paths) and not through a link inside a folder.
#include "engine/data/AssetStore.h"

#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "tests/engine/device/TestDir.h"

namespace {

namespace fs = std::filesystem;
using engine::testutil::TestDir;

TEST(AssetStore, PathsAndLinksThatLeaveTheContentFolderAreRefused) {
    TestDir outside, content;
    engine::testutil::WriteText(outside / "secret.txt", "secret");
    engine::testutil::WriteText(content / "pictures/mine.txt", "mine");
    fs::create_symlink(outside / "secret.txt", content / "pictures/linked.txt");
    fs::create_directory_symlink(outside.path(), content / "escape");
    fs::create_symlink(content / "pictures/mine.txt", content / "pictures/inside.txt");
    engine::AssetStore store;
    store.SetRoots({content.path()});

    struct Case {
        const char* path;
        const char* refusal;  // nullptr: readable
    };
    const Case cases[] = {
        {"pictures/mine.txt", nullptr},
        {"pictures/inside.txt", nullptr},  // a link that stays inside is fine
        {"pictures/linked.txt", "leads out of the content folder"},
        {"escape/secret.txt", "leads out of the content folder"},
        {"../secret.txt", "leaves the content folder"},
        {"pictures/../../secret.txt", "leaves the content folder"},
        {"/etc/passwd", "must be content-relative"},
    };
    for (const Case& c : cases) {
        if (!c.refusal) {
            EXPECT_EQ(store.ReadText(c.path), "mine") << c.path;
            continue;
        }
        try {
            store.ReadText(c.path);
            ADD_FAILURE() << c.path << " was read";
        } catch (const engine::LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << c.path << ": " << e.what();
        }
    }
}

TEST(AssetStore, AContentFolderThatIsItselfALinkStillServesItsFiles) {
    TestDir real, holder;
    engine::testutil::WriteText(real / "a.txt", "a");
    fs::create_directory_symlink(real.path(), holder / "content");
    engine::AssetStore store;
    store.SetRoots({holder / "content"});
    EXPECT_EQ(store.ReadText("a.txt"), "a");
}

}  // namespace
