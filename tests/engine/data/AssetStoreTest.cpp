// Content paths never reach outside the content folders: not by their text
// ("..", absolute paths) and not through a link inside a folder.
#include "engine/data/AssetStore.h"

#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "tests/engine/device/TestDir.h"

namespace {
struct Note {
    std::string text;
};
}  // namespace

template <>
struct engine::AssetLoader<Note> {
    static std::shared_ptr<Note> Load(const std::string& path, engine::AssetStore& store) {
        return std::make_shared<Note>(Note{store.ReadText(path)});
    }
};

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

// The web page hands over the pictures and sounds it downloaded itself; a
// path it does not have is read from the content folders as before.
TEST(AssetStore, AKindsSourceIsAskedFirstAndTheFilesWhenItHasNothing) {
    TestDir content;
    engine::testutil::WriteText(content / "notes/file.txt", "from the file");
    engine::AssetStore store;
    store.SetRoots({content.path()});
    std::vector<std::string> asked;
    engine::AssetStore::RegisterSource(typeid(Note), [&](const std::string& path) -> std::shared_ptr<void> {
        asked.push_back(path);
        return path == "notes/page.txt" ? std::make_shared<Note>(Note{"from the page"}) : nullptr;
    });
    EXPECT_EQ(store.Load<Note>("notes/page.txt")->text, "from the page");
    EXPECT_EQ(store.Load<Note>("notes/file.txt")->text, "from the file");
    EXPECT_THROW(store.Load<Note>("notes/neither.txt"), engine::LoadError);
    // A loaded asset is kept: the source is not asked again for it.
    store.Load<Note>("notes/page.txt");
    EXPECT_EQ(asked, (std::vector<std::string>{"notes/page.txt", "notes/file.txt", "notes/neither.txt"}));
    engine::AssetStore::RegisterSource(typeid(Note), nullptr);
    store.Clear();
    EXPECT_THROW(store.Load<Note>("notes/page.txt"), engine::LoadError);
}

}  // namespace
