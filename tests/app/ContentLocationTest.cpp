/*
 * Lays out a temporary tree with an installed copy, a build folder, a source tree and data
 * folders, then checks which content folders the search returns for an executable placed at
 * different spots in it. Each case copies one base environment and changes the executable and the
 * XDG values. The cases share the tree on disk and run in order: once one of them removes the
 * personal content it stays gone, so cases that need it must come first. The closing check relies
 * on that removal too.
 */
#include "app/ContentLocation.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/BuildFixture.h"

namespace fs = std::filesystem;

namespace {

// A folder laid out as content: the build list is what marks it.
fs::path MakeContent(const fs::path& dir) {
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // search looks for it.
    std::ofstream(dir / "build.json") << "{}";
    return dir;
}

TEST(ContentLocation, LooksBesideTheBinaryThenTheBuildsSourceThenTheDataFolders) {
    buildtest::TempDir tmp("content-location");
    const fs::path t = tmp.path;
    // An installed tree, a build folder with its source tree, two data folders.
    MakeContent(t / "prefix/share/scrubbly/content");
    fs::create_directories(t / "prefix/bin");
    fs::create_directories(t / "build/bin");
    MakeContent(t / "src/content");
    MakeContent(t / "home/.local/share/scrubbly/content");
    MakeContent(t / "system/share/scrubbly/content");
    fs::create_directories(t / "moved/bin");

    ContentLocation::Environment base;
    base.home = (t / "home").string();
    base.xdgDataDirs = (t / "system/share").string();
    base.buildBinDir = t / "build/bin";
    base.sourceContent = t / "src/content";
    // This folder is never created here, yet the cases that fall to the source tree expect it as
    // the second entry.
    base.generatedContent = t / "build/content";

    struct Case {
        const char* what;
        fs::path executable;
        std::string xdgDataHome;
        std::string xdgDataDirs;
        bool withHomeContent;
        std::vector<fs::path> expected;
    };
    // Several candidates exist at once in most cases, so the expected list also shows which one
    // wins. In the relative-folders case the list is split at the colon: its first entry is
    // skipped and the absolute one after it is used.
    const Case cases[] = {
        {"installed: its own share folder",
         t / "prefix/bin/scrubbly",
         "",
         base.xdgDataDirs,
         true,
         {t / "prefix/share/scrubbly/content"}},
        {"in the build folder: the source tree, not an installed copy",
         t / "build/bin/scrubbly",
         "",
         base.xdgDataDirs,
         true,
         {t / "src/content", t / "build/content"}},
        {"moved alone: the personal data folder",
         t / "moved/bin/scrubbly",
         "",
         base.xdgDataDirs,
         true,
         {t / "home/.local/share/scrubbly/content"}},
        {"XDG_DATA_HOME replaces ~/.local/share",
         t / "moved/bin/scrubbly",
         (t / "system/share").string(),
         "",
         true,
         {t / "system/share/scrubbly/content"}},
        {"relative data folders are ignored",
         t / "moved/bin/scrubbly",
         "relative",
         "also/relative:" + (t / "system/share").string(),
         false,
         {t / "system/share/scrubbly/content"}},
        {"nothing installed: the source tree as the last resort",
         t / "moved/bin/scrubbly",
         "",
         (t / "nowhere").string(),
         false,
         {t / "src/content", t / "build/content"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing puts this folder back for later cases. Removing it a second time does no harm.
        if (!c.withHomeContent) fs::remove_all(t / "home/.local/share/scrubbly");
        ContentLocation::Environment env = base;
        env.executable = c.executable;
        env.xdgDataHome = c.xdgDataHome;
        env.xdgDataDirs = c.xdgDataDirs;
        EXPECT_EQ(ContentLocation::Find(env), c.expected);
    }

    // With no content anywhere, nothing, and the error line can name every place tried.
    ContentLocation::Environment none = base;
    none.executable = t / "moved/bin/scrubbly";
    none.xdgDataDirs = (t / "nowhere").string();
    // Without this the source tree would be found as the last resort, as in the final case above.
    none.sourceContent = t / "gone";
    std::vector<std::string> tried;
    EXPECT_TRUE(ContentLocation::Find(none, &tried).empty());
    EXPECT_EQ(tried.size(), 4u);
    EXPECT_EQ(tried.front(), (t / "moved/share/scrubbly/content").string());
}

}  // namespace
