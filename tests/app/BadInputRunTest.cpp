// The scrubbly binary on damaged input: a copy of the shipped content (or of
// the data folder) with one thing broken, played headless by the autoplay
// bot for a few seconds of game time. Each case must end with the expected
// status (0, or 1 with a line saying why the game cannot go on; never a
// crash), log a line that names what is broken, and keep a good settings
// file good.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/device/SettingsStore.h"
#include "tests/engine/device/TestDir.h"

namespace fs = std::filesystem;

namespace {

// SCRUB_BIN_DIR comes from the build. The binary may not have been built there, so the fixture
// checks that this path exists before any case runs.
fs::path Binary() {
    return fs::path(SCRUB_BIN_DIR) / "scrubbly";
}

// Replaces the whole file and creates its folders if needed. Binary mode keeps the bytes exact,
// and the temporary stream closes at the end of the statement, so a later read sees the full
// content.
void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Keeps the first half, rounded down: 69 bytes become 34. An empty file stays empty.
void CutInHalf(const fs::path& p) {
    std::string s = engine::testutil::ReadText(p);
    WriteFile(p, s.substr(0, s.size() / 2));
}

// Changes only the first match, so the search text has to match the shipped file exactly, spaces
// included.
void Replace(const fs::path& p, const std::string& from, const std::string& to) {
    std::string s = engine::testutil::ReadText(p);
    size_t at = s.find(from);
    // Stops a case from running on undamaged content after the shipped text has changed. A fatal
    // assertion leaves only this function: the file stays as it was, the test is marked failed,
    // and the caller carries on.
    ASSERT_NE(at, std::string::npos) << from << " not in " << p;
    WriteFile(p, s.replace(at, from.size(), to));
}

// The fixed seed gives the same bytes on every run, so a failing case can be repeated. Each byte
// is the low eight bits of one draw.
std::string Garbage(size_t n) {
    std::mt19937 rng(7);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// A picture or sound as the build makes it (generated next to the content).
std::string Generated(const std::string& rel) {
    // Reads from the generated folder rather than from the test's copy, which the fixture fills
    // from SCRUB_CONTENT_DIR alone.
    return engine::testutil::ReadText(fs::path(SCRUB_GENERATED_CONTENT_DIR) / rel);
}

// Settings written the way the game writes them: two generations, so the
// file and its .prev both hold a good state.
void GoodSettings(const fs::path& data, int level) {
    // The two saves differ on purpose, so a test can tell which generation was used:
    // GoodSettings(data, 2) leaves 2 in the file and 1 in its .prev.
    engine::SettingsStore store(data / "settings.dat");
    store.SetInt("Level", level - 1);
    store.SetInt("Level", level);
}

// Reads the level through the game's own parser, so a damaged file gives nullopt, just like a file
// without the key. Callers turn that into -1, which fails their lower bound.
std::optional<int> StoredLevel(const fs::path& file) {
    std::string bytes = engine::testutil::ReadText(file);
    std::string error;
    auto contents = engine::SettingsStore::Parse(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &error);
    if (!contents || !contents->values.count("Level")) return std::nullopt;
    return contents->values.at("Level");
}

// The two folders a case may break or inspect. Both lie under the fixture's root and go away with
// it.
struct Dirs {
    fs::path content, data;
};

// One row of the table below: how to break the input, and what the run must then show. BadInputRun
// works through the fields in order.
struct BadInputCase {
    // Becomes part of both the test name and the scratch folder name, so it must be unique and
    // made of letters, digits or underscores, as gtest demands.
    const char* name;
    // Runs before the binary starts, and only ever gets the copied folders.
    std::function<void(const Dirs&)> breakIt;
    int status;                       // expected exit status
    // Matched as substrings of error lines, in any order; one line may satisfy several entries.
    std::vector<std::string> errors;  // each in some error line
    const char* reached;              // a line the run must reach, or nullptr
    // Optional look at the folders after the binary has exited and before they are removed.
    std::function<void(const Dirs&)> check = nullptr;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of BadInputCase.
// Without it, failures would print the struct as raw bytes.
void PrintTo(const BadInputCase& c, std::ostream* os) {
    *os << c.name;
}

// Gives each case its own content copy and an empty data folder. The case name and process id in
// the path keep parallel runs apart.
class BadInputRun : public ::testing::TestWithParam<BadInputCase> {
  protected:
    void SetUp() override {
        // The skip returns from SetUp at once, with root still empty, and the test body does not
        // run.
        if (!fs::exists(Binary())) GTEST_SKIP() << "scrubbly is not built";
        root = fs::temp_directory_path() /
               ("scrubbly-bad-" + std::string(GetParam().name) + "-" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same process id may have left; the copy below
        // fails on files that already exist.
        fs::remove_all(root);
        fs::create_directories(root);
        dirs = {root / "content", root / "data"};
        fs::copy(SCRUB_CONTENT_DIR, dirs.content, fs::copy_options::recursive);
        fs::create_directories(dirs.data);
    }
    void TearDown() override {
        // root is empty when SetUp skipped, and then there is nothing to remove.
        if (!root.empty()) fs::remove_all(root);
    }
    fs::path root;
    Dirs dirs;
};

// Breaks the input, plays the binary to its end, then judges the exit status, the log and finally
// the folders. Later checks are non-fatal, so one run shows everything that went wrong.
TEST_P(BadInputRun, LogsWhatIsBrokenAndNeverCrashes) {
    const BadInputCase& c = GetParam();
    c.breakIt(dirs);
    fs::path log = root / "log.txt";
    // The log checked below goes to its own file, while out.txt catches standard output and
    // standard error for the crash message. 2>&1 has to follow the redirect, or standard error
    // would miss the file.
    std::string cmd = Binary().string() + " --headless --fast --autoplay --levels 3 --seconds 24 --content " +
                      dirs.content.string() + " --data-dir " + dirs.data.string() + " --log " + log.string() +
                      " >" + (root / "out.txt").string() + " 2>&1";
    // Returns a wait status, not an exit code, hence the W macros. A shell that outlives a crashed
    // child commonly exits normally with 128 plus the signal, such as 139 for signal 11; the
    // status comparison catches that.
    int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << "scrubbly died (signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0)
                                << "):\n"
                                << engine::testutil::ReadText(root / "out.txt");
    std::string text = engine::testutil::ReadText(log);
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << text;

    std::vector<std::string> errorLines;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, 2, "E ") == 0) errorLines.push_back(text.substr(at, end - at));
    }
    for (const std::string& want : c.errors) {
        bool found = false;
        for (const std::string& line : errorLines) found = found || line.find(want) != std::string::npos;
        EXPECT_TRUE(found) << "no error line with '" << want << "' in\n" << text;
    }
    // Searched in the whole log, not just in its error lines, since progress is not an error.
    if (c.reached) {
        EXPECT_NE(text.find(c.reached), std::string::npos) << text;
    }
    if (c.check) c.check(dirs);
}

// Relative, so that it can be joined to the content copy; an absolute path on the right of / would
// replace the folder.
const fs::path kLevel1 = "levels/level_1.json";
const fs::path kLevel2 = "levels/level_2.json";

std::string Repeated(const std::string& piece, size_t n) {
    std::string s;
    s.reserve(piece.size() * n);
    for (size_t i = 0; i < n; ++i) s += piece;
    return s;
}

// Rows with status 1 expect the game to refuse to go on and name no line to reach; rows with
// status 0 must also show that play got to a given level. The last argument names each test after
// its row instead of its index.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputRun,
    ::testing::Values(
        // Broken level files stop the main scene from loading: nothing to play.
        BadInputCase{"LevelCutInHalf",
                     [](const Dirs& d) { CutInHalf(d.content / kLevel2); },
                     1,
                     {"levels/level_2.json: not valid JSON", "the game cannot go on"},
                     nullptr},
        BadInputCase{"LevelWithUnknownComponent",
                     [](const Dirs& d) {
                         // The JSON stays valid, so the failure has to come from the component
                         // lookup and not from the parser.
                         Replace(d.content / kLevel2, "\"type\": \"CompletionCheck\"",
                                 "\"type\": \"Completion\"");
                     },
                     1,
                     {"levels/level_2.json: object '/Level2': unknown component type 'Completion'",
                      "the game cannot go on"},
                     nullptr},
        BadInputCase{
            "LevelWithUnknownField",
            [](const Dirs& d) { Replace(d.content / kLevel1, "\"brushRadius\"", "\"brushRadios\""); },
            1,
            {"levels/level_1.json: object '/Level1/WindowDirt': unknown field 'brushRadios'"},
            nullptr},
        // Content nested far too deep fails the load with a line, never the stack.
        BadInputCase{"LevelWithChildrenThirteenThousandDeep",
                     [](const Dirs& d) {
                         // Each repeat opens an object and a list, so the nesting is about 26,000
                         // deep against a limit of 128. The closers match the openers, leaving
                         // depth as the only thing wrong.
                         WriteFile(d.content / kLevel2,
                                   R"({"object": )" + Repeated(R"({"name": "N", "children": [)", 13000) +
                                       R"({"name": "Leaf"})" + Repeated("]}", 13000) + "}");
                     },
                     1,
                     {"levels/level_2.json: not valid JSON: parse error", "nested deeper than 128 levels",
                      "the game cannot go on"},
                     nullptr},
        BadInputCase{"MistypedFieldHoldingAListSeventyThousandDeep",
                     [](const Dirs& d) {
                         // The brackets balance, so the parser must stop on depth before the
                         // field's type is ever looked at.
                         Replace(d.content / kLevel1, "\"sortingOrder\": 0",
                                 "\"sortingOrder\": " + std::string(70000, '[') + std::string(70000, ']'));
                     },
                     1,
                     {"levels/level_1.json: not valid JSON: parse error", "nested deeper than 128 levels",
                      "the game cannot go on"},
                     nullptr},
        // Content that would leave the game waiting fails at the start instead.
        BadInputCase{"LevelListWithoutALevel",
                     [](const Dirs& d) {
                         WriteFile(d.content / "levels/LevelData.json",
                                   R"({"type": "LevelData", "fields": {"levels": []}})");
                     },
                     1,
                     {"levels/LevelData.json: \"levels\" holds no level", "the game cannot go on"},
                     nullptr},
        BadInputCase{"LevelThatIncludesItselfThroughAChild",
                     [](const Dirs& d) {
                         // The trailing comma joins the new entry to the children already listed.
                         Replace(d.content / kLevel1, "\"children\": [",
                                 R"("children": [{"prefab": "levels/level_1.json"},)");
                     },
                     1,
                     {"template 'levels/level_1.json' includes itself", "the game cannot go on"},
                     nullptr},
        // Damaged pictures and sounds get placeholders; the levels stay playable.
        BadInputCase{"PictureOfGarbage",
                     [](const Dirs& d) { WriteFile(d.content / "pictures/window_dirt.png", Garbage(3000)); },
                     0,
                     {"asset 'pictures/window_dirt.png' did not load", "a placeholder stands in"},
                     "Level_1_Completed"},
        BadInputCase{"PictureCutShort",
                     [](const Dirs& d) {
                         // Cuts the real picture, so the file still begins as a PNG and fails in
                         // decoding, with a different message from the garbage case.
                         std::string png = Generated("pictures/tool_sponge.png");
                         WriteFile(d.content / "pictures/tool_sponge.png", png.substr(0, png.size() / 3));
                     },
                     0,
                     {"picture 'pictures/tool_sponge.png' does not decode", "a placeholder stands in"},
                     "Level_1_Completed"},
        BadInputCase{"SoundsOfGarbage",
                     [](const Dirs& d) {
                         WriteFile(d.content / "sounds/music_loop.wav", Garbage(2000));
                         // Thirty bytes end inside the usual 44-byte WAV header, before any
                         // samples.
                         WriteFile(d.content / "sounds/click.wav",
                                   Generated("sounds/click.wav").substr(0, 30));
                     },
                     0,
                     {"sound 'sounds/music_loop.wav' is not a usable WAV file",
                      "sound 'sounds/click.wav' is not a usable WAV file"},
                     "Level_1_Completed"},
        // Services and remote configuration fall back to defaults.
        BadInputCase{"ServicesConfigurationCutInHalf",
                     [](const Dirs& d) { CutInHalf(d.content / "services.json"); },
                     0,
                     {"Services configuration"},
                     "Level_1_Completed"},
        BadInputCase{"RemoteTemplateBrokenWithNextAdAbc",
                     [](const Dirs& d) {
                         fs::path t = d.content / "remoteconfig/template.json";
                         // Has to come before the cut, which could remove the text being searched
                         // for.
                         Replace(t, "\"value\": \"2\"", "\"value\": \"abc\"");
                         CutInHalf(t);
                     },
                     0,
                     {"Remote", "template.json"},
                     "Level_1_Completed"},
        // A damaged kept file is set aside and the run fetches afresh.
        BadInputCase{"KeptRemoteValuesOfTheWrongType",
                     [](const Dirs& d) { WriteFile(d.data / "remote_config.json", R"({"format":""})"); },
                     0,
                     {"remote_config.json are unreadable", "set aside as remote_config.json.corrupt"},
                     "Level_1_Completed",
                     [](const Dirs& d) {
                         EXPECT_TRUE(fs::exists(d.data / "remote_config.json.corrupt"));
                         // The value can only be there if the run fetched again and saved a new
                         // file.
                         EXPECT_NE(
                             engine::testutil::ReadText(d.data / "remote_config.json").find("\"nextAd\""),
                             std::string::npos);
                     }},
        BadInputCase{"KeptRemoteValuesNamedOutsideTheDataFolder",
                     [](const Dirs& d) {
                         Replace(d.content / "services.json", "\"dataFile\": \"remote_config.json\"",
                                 "\"dataFile\": \"../outside.json\"");
                     },
                     0,
                     {"remoteConfig.dataFile '../outside.json' is not a plain file name"},
                     "Level_1_Completed",
                     [](const Dirs& d) {
                         // From the data folder, ../outside.json would land in the test root, so
                         // even a stray write stays inside the scratch tree. The values must be
                         // kept under the usual name instead.
                         EXPECT_FALSE(fs::exists(d.data.parent_path() / "outside.json"));
                         EXPECT_TRUE(fs::exists(d.data / "remote_config.json"));
                     }},
        BadInputCase{"RemoteNextAdAbc",
                     [](const Dirs& d) {
                         // The template itself stays valid; only the code that reads the number
                         // can notice.
                         Replace(d.content / "remoteconfig/template.json", "\"value\": \"2\"",
                                 "\"value\": \"abc\"");
                     },
                     0,
                     {"UiManager: remote value nextAd 'abc' is not a whole number"},
                     "Level_1_Completed"},
        // A build without its main scene cannot go on.
        BadInputCase{"BuildWithoutMainScene",
                     [](const Dirs& d) {
                         WriteFile(d.content / "build.json", R"({"scenes": ["scenes/splash.json"]})");
                     },
                     1,
                     {"build.json lists no main scene"},
                     nullptr},
        BadInputCase{"BuildNamingAMissingScene",
                     [](const Dirs& d) {
                         // Scenes count from 0, so the missing one is reported as scene 1.
                         WriteFile(d.content / "build.json",
                                   R"({"scenes": ["scenes/splash.json", "scenes/gone.json"]})");
                     },
                     1,
                     {"scenes/gone.json", "scene 1 of build.json did not load"},
                     nullptr},
        // Settings: a damaged file is set aside, the good generation is used and stays good.
        BadInputCase{"SettingsFileOfGarbage",
                     [](const Dirs& d) {
                         // Leaves 1 in the .prev file. Stored levels count from 0, so falling back
                         // to it starts level 2.
                         GoodSettings(d.data, 2);
                         WriteFile(d.data / "settings.dat", Garbage(69));
                     },
                     0,
                     {"settings.dat is damaged"},
                     "Level_2_started",
                     [](const Dirs& d) {
                         EXPECT_TRUE(fs::exists(d.data / "settings.dat.corrupt"));
                         // The fallback held 1, so 2 or more shows that the run saved its progress
                         // into a good file.
                         EXPECT_GE(StoredLevel(d.data / "settings.dat").value_or(-1), 2);
                     }},
        BadInputCase{"SettingsCutShortWithoutPrevious",
                     [](const Dirs& d) {
                         GoodSettings(d.data, 4);
                         // With no earlier generation to fall back on, the stored 4 is lost and
                         // play starts at level 1, not level 5.
                         fs::remove(d.data / "settings.dat.prev");
                         std::string s = engine::testutil::ReadText(d.data / "settings.dat");
                         WriteFile(d.data / "settings.dat", s.substr(0, s.size() - 5));
                     },
                     0,
                     {"settings.dat is damaged", "starting from defaults"},
                     "Level_1_started",
                     [](const Dirs& d) { EXPECT_GE(StoredLevel(d.data / "settings.dat").value_or(-1), 1); }},
        BadInputCase{"GoodSettingsWithDamagedPrevious",
                     [](const Dirs& d) {
                         // The current file is intact, so its 5 must be used, which starts level
                         // 6.
                         GoodSettings(d.data, 5);
                         WriteFile(d.data / "settings.dat.prev", Garbage(40));
                     },
                     0,
                     {"settings.dat.prev is damaged"},
                     "Level_6_started",
                     [](const Dirs& d) {
                         EXPECT_GE(StoredLevel(d.data / "settings.dat").value_or(-1), 5);
                         // The garbage must have been replaced by a good generation once the run
                         // saved.
                         EXPECT_GE(StoredLevel(d.data / "settings.dat.prev").value_or(-1), 5);
                     }}),
    [](const ::testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.name); });

}  // namespace
