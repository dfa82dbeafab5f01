// scrubbly --check-content on small broken copies of the shipped content:
// each break is reported with its file, object and field, all of them at
// once, with exit status 1; the shipped content passes with status 0.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ContentCheck.h"
#include "engine/core/Log.h"
#include "tests/app/BuildFixture.h"

namespace fs = std::filesystem;

namespace {

struct CheckRun {
    int status = -1;
    std::string out;
};

CheckRun CheckContent(const fs::path& content) {
    const fs::path binary = fs::path(SCRUB_BIN_DIR) / "scrubbly";
    std::string cmd = binary.string() + " --check-content --content " + content.string() + " 2>&1";
    CheckRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string Read(const fs::path& f) {
    std::ifstream in(f);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the first `from` in a content file; the test fails if it is not there.
void Replace(const fs::path& content, const std::string& file, const std::string& from,
             const std::string& to) {
    std::string text = Read(content / file);
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << " has no " << from;
    text.replace(at, from.size(), to);
    std::ofstream(content / file, std::ios::trunc) << text;
}

struct Break {
    const char* what;
    const char* file;
    const char* from;
    const char* to;
    const char* reported;  // a fragment of the line that names it
};

const Break kBreaks[] = {
    {"a missing picture", "levels/level_3.json", "pictures/painting_faded.png", "pictures/gone.png",
     "levels/level_3.json: object '/Level3/PaintingFaded', field 'sprite': asset 'pictures/gone.png' did not "
     "load"},
    {"a misspelt field", "levels/level_3.json", "\"eraseMinValue\"", "\"eraseMinValu\"",
     "levels/level_3.json: object '/Level3/Paintbrush': unknown field 'eraseMinValu'"},
    {"a value of the wrong type", "levels/level_2.json", "\"sortingOrder\": 30",
     "\"sortingOrder\": \"thirty\"", "field 'sortingOrder': expected"},
    {"an unknown component type", "levels/level_2.json", "\"type\": \"DragController\"",
     "\"type\": \"DragControler\"", "unknown component type 'DragControler'"},
    {"a step nothing shows", "levels/level_10.json", "\"target\": \"ref:/Level10/Step2\"",
     "\"target\": \"ref:/Level10/Step1\"",
     "object '/Level10/Step2': this step starts hidden and nothing shows it"},
    {"a reference to no object", "templates/settings_panel.json", "ref:/Settings/SettingsPanel\"",
     "ref:/Settings/NoPanel\"",
     "templates/settings_panel.json: object '/Settings/SettingsPanel', field 'settingPanel': reference "
     "ref:/Settings/NoPanel names no object"},
    {"a scene that is not JSON", "scenes/splash.json", "{", "{{", "scenes/splash.json: not valid JSON"},
    // The later "path" wins: the wasp is left one point to fly to.
    {"a moving item with nowhere to go", "levels/level_26.json", "\"startAt\": 0.0,",
     "\"startAt\": 0.0, \"path\": [[0, 4.7]],",
     "object '/Level26/Step1/Wasps/Wasp1': a moving dirt item needs a path of two points or more"},
};

TEST(ContentCheck, TheShippedContentHasNoProblem) {
    CheckRun r = CheckContent(SCRUB_CONTENT_DIR);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("levels: no problems"), std::string::npos) << r.out;
}

TEST(ContentCheck, NamesEachBreakWithItsFileObjectAndField) {
    for (const Break& b : kBreaks) {
        SCOPED_TRACE(b.what);
        buildtest::TempDir dir("check-one");
        fs::copy(SCRUB_CONTENT_DIR, dir.path / "content", fs::copy_options::recursive);
        Replace(dir.path / "content", b.file, b.from, b.to);
        CheckRun r = CheckContent(dir.path / "content");
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(b.reported), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("check-content: "), std::string::npos) << r.out;
    }
}

TEST(ContentCheck, ReportsEveryBreakAtOnce) {
    buildtest::TempDir dir("check-all");
    fs::copy(SCRUB_CONTENT_DIR, dir.path / "content", fs::copy_options::recursive);
    for (const Break& b : kBreaks) Replace(dir.path / "content", b.file, b.from, b.to);
    CheckRun r = CheckContent(dir.path / "content");
    EXPECT_EQ(r.status, 1) << r.out;
    for (const Break& b : kBreaks)
        EXPECT_NE(r.out.find(b.reported), std::string::npos) << b.what << "\n" << r.out;
}

// The check silences the console while it loads: a caller that had it off
// (a --watch test, a quiet tool) must find it off again, and on if it was on.
TEST(ContentCheck, PutsTheConsoleBackAsItFoundIt) {
    buildtest::TempDir dir("check-console");
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before ? "console on" : "console off");
        engine::Log::SetConsoleEnabled(before);
        const ContentCheck::Result result = ContentCheck::Run({dir.path});
        const bool after = engine::Log::consoleEnabled();
        engine::Log::SetConsoleEnabled(true);
        EXPECT_FALSE(result.problems.empty()) << "an empty folder is not content";
        EXPECT_EQ(after, before);
    }
}

// Whatever the fuzzers found to break the loaders, the check reports and ends:
// each saved input stands in for the content file of its kind.
TEST(ContentCheck, NeverCrashesOnTheFuzzCorpora) {
    const fs::path corpus = fs::path(SCRUB_TEST_FIXTURES).parent_path().parent_path() / "fuzz/corpus";
    const std::pair<const char*, const char*> kinds[] = {{"template", "levels/level_1.json"},
                                                         {"level_data", "levels/LevelData.json"},
                                                         {"scene", "scenes/main.json"}};
    buildtest::TempDir dir("check-fuzz");
    const fs::path content = dir.path / "content";
    fs::copy(SCRUB_CONTENT_DIR, content, fs::copy_options::recursive);
    for (const auto& [kind, file] : kinds) {
        const std::string original = Read(content / file);
        std::error_code ec;
        int inputs = 0;
        for (const auto& input : fs::directory_iterator(corpus / kind, ec)) {
            ++inputs;
            fs::copy_file(input.path(), content / file, fs::copy_options::overwrite_existing);
            CheckRun r = CheckContent(content);
            EXPECT_TRUE(r.status == 0 || r.status == 1) << input.path() << " status " << r.status << "\n"
                                                        << r.out;
            EXPECT_NE(r.out.find("check-content: "), std::string::npos) << input.path() << "\n" << r.out;
        }
        EXPECT_GT(inputs, 0) << kind;
        std::ofstream(content / file, std::ios::trunc) << original;
    }
}

}  // namespace
