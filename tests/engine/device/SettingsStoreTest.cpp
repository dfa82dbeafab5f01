/*
 * Checks what the settings store leaves on disk and what a later store makes of it. Most tests
 * write through one store, then open a second on the same path or parse the raw bytes, so that a
 * value held only in memory can't pass for a saved one. Each write puts out a whole new generation
 * and keeps the one before it as .prev, which is the fallback when the newest file is missing or
 * damaged; a damaged file is moved to .corrupt. The damage tests prepare good files once, then
 * load many altered copies, each in a folder of its own.
 */
#include "engine/device/SettingsStore.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/core/Log.h"
#include "tests/engine/device/TestDir.h"

namespace engine {
namespace {

using testutil::ReadBytes;
using testutil::TestDir;
using testutil::WriteBytes;
using Values = std::map<std::string, int>;

// The suffix is added to the full name, giving settings.bin.prev; the .bin extension is not
// replaced.
std::filesystem::path Prev(const std::filesystem::path& file) {
    return file.string() + ".prev";
}
std::filesystem::path Corrupt(const std::filesystem::path& file) {
    return file.string() + ".corrupt";
}

// Parses the bytes without opening a store, since opening one can remove a temporary or move a
// damaged file. The marker key keeps a file that can't be parsed from comparing equal to an empty
// set of values.
Values Read(const std::filesystem::path& file) {
    auto contents = SettingsStore::Parse(ReadBytes(file), nullptr);
    return contents ? contents->values : Values{{"<unparsable>", 0}};
}

class SettingsStoreTest : public ::testing::Test {
  protected:
    // Many tests provoke error lines on purpose. They are checked through the log capture, so the
    // console is silenced for the test and switched back on for the ones that follow.
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    TestDir dir;
    // Initialised from `dir`, so it has to be declared after it.
    std::filesystem::path file = dir / "settings.bin";
    ScopedLogCapture log;
};

TEST_F(SettingsStoreTest, ValuesSurviveReopeningIncludingExtremesAndOddKeys) {
    {
        SettingsStore store(file);
        EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is written before the first change";
        store.SetInt("Level", 7);
        store.SetInt("min", INT_MIN);
        store.SetInt("max", INT_MAX);
        // The empty string is a key like the others and must survive the round trip.
        store.SetInt("", -1);
        store.SetInt("naïve key with spaces", 42);
        store.SetInt("Level", 8);
        store.SetInt("gone", 1);
        store.DeleteKey("gone");
    }
    // The first store went out of scope above, so these values can only come from the file.
    SettingsStore store(file);
    EXPECT_EQ(store.GetInt("Level"), 8);
    EXPECT_EQ(store.GetInt("min"), INT_MIN);
    EXPECT_EQ(store.GetInt("max"), INT_MAX);
    EXPECT_EQ(store.GetInt(""), -1);
    EXPECT_EQ(store.GetInt("naïve key with spaces"), 42);
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_EQ(store.GetInt("gone", 99), 99);
    EXPECT_EQ(store.GetInt("level", 5), 5) << "keys are case-sensitive";
    EXPECT_FALSE(log->ContainsError("SettingsStore"));
}

// The generation before the deletion still holds both keys. The empty newest one has to count as
// valid, or the fallback would bring them back.
TEST_F(SettingsStoreTest, DeleteAllIsDurableAndDoesNotResurrectThePreviousGeneration) {
    {
        SettingsStore store(file);
        store.SetInt("Music", 1);
        store.SetInt("Sound", 2);
        store.DeleteAll();
    }
    SettingsStore store(file);
    EXPECT_FALSE(store.HasKey("Music"));
    EXPECT_FALSE(store.HasKey("Sound"));
}

TEST_F(SettingsStoreTest, EachWriteIsANewGenerationAndTheLastOneIsKeptAsPrev) {
    SettingsStore store(file);
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    // Setting "a" writes generation 1 and setting "b" writes generation 2, so the file holds both
    // keys while .prev holds just "a".
    EXPECT_EQ(store.Generation(), 2u);
    EXPECT_EQ(Read(file), (Values{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(Read(Prev(file)), (Values{{"a", 1}}));
    store.SetInt("b", 2);
    EXPECT_EQ(store.Generation(), 2u) << "an unchanged value is not rewritten";
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

TEST_F(SettingsStoreTest, LeftoverTemporaryFromACrashIsIgnoredAndRemoved) {
    {
        SettingsStore store(file);
        store.SetInt("Level", 3);
    }
    // Generation 99 is far above the real file's 1, so a store that picked the highest number
    // without checking the content would take it. Half the bytes stand for a write that was cut
    // short.
    auto half = SettingsStore::Serialize({99, {{"Level", 4}}});
    half.resize(half.size() / 2);
    WriteBytes(file.string() + ".tmp", half);
    SettingsStore store(file);
    EXPECT_EQ(store.GetInt("Level"), 3);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
    EXPECT_FALSE(log->ContainsError("SettingsStore"));
}

TEST_F(SettingsStoreTest, MissingNewestFileFallsBackToPrevWithoutAnError) {
    // The window between the two renames of a write.
    {
        SettingsStore store(file);
        store.SetInt("Level", 1);
        store.SetInt("Level", 2);
    }
    // Two writes left Level 2 in the file and Level 1 in .prev, so only the older value can be
    // read now.
    std::filesystem::remove(file);
    SettingsStore store(file);
    EXPECT_EQ(store.GetInt("Level"), 1);
    EXPECT_FALSE(log->ContainsError("SettingsStore"));
    store.SetInt("Level", 5);
    // This second store reads the disk while the first is still open, which shows that the write
    // is complete when SetInt returns.
    EXPECT_EQ(SettingsStore(file).GetInt("Level"), 5);
    EXPECT_EQ(Read(Prev(file)), (Values{{"Level", 1}}))
        << "prev is not replaced when there was no newest file";
}

TEST_F(SettingsStoreTest, DamageFoundAtWriteTimeNeverPushesOutTheLastGoodGeneration) {
    SettingsStore store(file);
    store.SetInt("Level", 1);
    store.SetInt("Level", 2);
    WriteBytes(file, {'j', 'u', 'n', 'k'});  // damaged behind the store's back
    // The store checks the file it is about to replace. The junk goes to .corrupt instead of
    // .prev, so .prev keeps Level 1; Level 2 was lost with the damaged file, and the new file
    // holds 3.
    store.SetInt("Level", 3);
    EXPECT_TRUE(log->ContainsError("is damaged"));
    EXPECT_TRUE(std::filesystem::exists(Corrupt(file)));
    EXPECT_EQ(Read(Prev(file)), (Values{{"Level", 1}}));
    EXPECT_EQ(SettingsStore(file).GetInt("Level"), 3);
}

TEST_F(SettingsStoreTest, UnreadableFileIsSetAsideAndTheStoreStartsFromDefaults) {
    std::filesystem::create_directories(file);  // a folder where the file should be
    SettingsStore store(file);
    EXPECT_FALSE(store.HasKey("Level"));
    EXPECT_TRUE(log->ContainsError("is damaged"));
    // The folder was moved whole, which frees the name for the write that follows.
    EXPECT_TRUE(std::filesystem::is_directory(Corrupt(file)));
    store.SetInt("Level", 4);
    EXPECT_TRUE(store.LastWriteSucceeded());
    EXPECT_EQ(SettingsStore(file).GetInt("Level"), 4);
}

TEST_F(SettingsStoreTest, FailedWriteLogsKeepsTheValueInMemoryAndLeavesTheDiskAlone) {
    SettingsStore store(file);
    store.SetInt("Level", 1);
    const auto before = ReadBytes(file);
    // The temporary's name is taken by a folder, so the write cannot start.
    std::filesystem::create_directories(file.string() + ".tmp");
    store.SetInt("Level", 2);
    EXPECT_TRUE(log->ContainsError("SettingsStore: could not save"));
    EXPECT_FALSE(store.LastWriteSucceeded());
    EXPECT_EQ(store.GetInt("Level"), 2);
    // The failure comes before either rename, so the file still holds its earlier bytes exactly.
    EXPECT_EQ(ReadBytes(file), before);

    std::filesystem::remove(file.string() + ".tmp");
    // Each write carries the whole state, so saving Music also saves the Level 2 that failed
    // before.
    store.SetInt("Music", 1);
    SettingsStore reopened(file);
    EXPECT_EQ(reopened.GetInt("Level"), 2) << "the value kept in memory reaches the disk with the next write";
    EXPECT_EQ(reopened.GetInt("Music"), 1);
}

TEST_F(SettingsStoreTest, FolderThatCannotBeCreatedLogsAndKeepsWorkingInMemory) {
    testutil::WriteText(dir / "plain-file", "x");
    // An ordinary file occupies the parent's name, so the folder for settings.bin can't be made.
    SettingsStore store(dir / "plain-file" / "settings.bin");
    store.SetInt("Level", 6);
    EXPECT_TRUE(log->ContainsError("SettingsStore: could not save"));
    EXPECT_EQ(store.GetInt("Level"), 6);
}

TEST_F(SettingsStoreTest, StateTooLargeToLoadBackIsNeverWritten) {
    SettingsStore store(file);
    store.SetInt("Level", 1);
    // The key alone is as long as the largest permitted file, so the state goes over the limit
    // once anything else is stored with it.
    const std::string hugeKey(SettingsStore::kMaxFileSize, 'k');
    store.SetInt(hugeKey, 1);
    EXPECT_TRUE(log->ContainsError("SettingsStore: could not save"));
    EXPECT_EQ(store.GetInt(hugeKey), 1);
    // Removing the key brings the state back under the limit, and later writes succeed again.
    store.DeleteKey(hugeKey);
    store.SetInt("Level", 2);
    EXPECT_EQ(SettingsStore(file).GetInt("Level"), 2);
    // An oversized file on disk would have been reported as damaged when the second store opened
    // it.
    EXPECT_FALSE(log->ContainsError("is damaged"));
}

TEST_F(SettingsStoreTest, InMemoryStoreWritesNothing) {
    SettingsStore store;
    store.SetInt("Level", 3);
    EXPECT_EQ(store.GetInt("Level"), 3);
    EXPECT_TRUE(store.File().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Every cut and every single-byte change of the newest file must load as the
// previous generation (or, with no previous one, as defaults), with an error
// line, and never as some third state.
class SettingsStoreDamageTest : public SettingsStoreTest {
  protected:
    // Four writes to one file supply the samples. After two of them firstOnly holds Level 3 and
    // Music 1; after four, newest holds Level 4, Music 1 and Sound 2, and previous is the same
    // without Sound.
    void SetUp() override {
        SettingsStoreTest::SetUp();
        SettingsStore store(dir / "source.bin");
        store.SetInt("Level", 3);
        store.SetInt("Music", 1);
        firstOnly = ReadBytes(dir / "source.bin");
        store.SetInt("Level", 4);
        store.SetInt("Sound", 2);
        newest = ReadBytes(dir / "source.bin");
        previous = ReadBytes(dir / "source.bin.prev");
    }

    struct Outcome {
        Values values;
        bool errorLogged;
        bool setAside;
        bool saysWhatItUses;
    };

    // Opens a store on the given bytes and reports what it made of them. Each call uses its own
    // folder, because the store renames damaged files and the next case must not find them. A null
    // `prev` means that no .prev file exists.
    Outcome Load(const std::vector<uint8_t>& main, const std::vector<uint8_t>* prev) {
        TestDir case_;
        const auto path = case_ / "settings.bin";
        WriteBytes(path, main);
        if (prev) WriteBytes(Prev(path), *prev);
        log->Clear();
        SettingsStore store(path);
        Outcome outcome;
        for (const char* key : {"Level", "Music", "Sound"}) {
            // Missing keys are left out, so a store that starts from defaults gives an empty map.
            if (store.HasKey(key)) outcome.values[key] = store.GetInt(key);
        }
        // The path is followed directly by "is damaged", so a complaint about the .prev file does
        // not match.
        outcome.errorLogged = log->ContainsError("SettingsStore: " + path.string() + " is damaged");
        outcome.setAside = std::filesystem::exists(Corrupt(path));
        outcome.saysWhatItUses =
            log->Contains("continuing from generation") || log->ContainsError("starting from defaults");
        return outcome;
    }

    // A file of N bytes gives 4N + 1 cases: N cuts from length 0 to N - 1, three changes to each
    // byte, and one copy with a byte added. For 40 bytes that is 161.
    static std::vector<std::vector<uint8_t>> Damaged(const std::vector<uint8_t>& good) {
        std::vector<std::vector<uint8_t>> cases;
        for (size_t length = 0; length < good.size(); ++length) {
            cases.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        }
        for (size_t i = 0; i < good.size(); ++i) {
            // The masks flip the lowest bit, the highest bit and all eight. None is zero, so each
            // case differs from the good file.
            for (uint8_t mask : {0x01, 0x80, 0xFF}) {
                auto bad = good;
                bad[i] ^= mask;
                cases.push_back(std::move(bad));
            }
        }
        auto longer = good;
        longer.push_back(0);
        cases.push_back(std::move(longer));
        return cases;
    }

    std::vector<uint8_t> firstOnly, newest, previous;
    const Values lastGood{{"Level", 4}, {"Music", 1}};  // the generation before the newest
    const Values current{{"Level", 4}, {"Music", 1}, {"Sound", 2}};
};

TEST_F(SettingsStoreDamageTest, DamagedNewestFileLoadsThePreviousGeneration) {
    const auto cases = Damaged(newest);
    // Guards against a sample that was never written: an empty one would give a single case and
    // the loop would prove almost nothing.
    ASSERT_GT(cases.size(), 100u);
    for (size_t c = 0; c < cases.size(); ++c) {
        const Outcome outcome = Load(cases[c], &previous);
        ASSERT_EQ(outcome.values, lastGood) << "case " << c;
        ASSERT_TRUE(outcome.errorLogged) << "case " << c;
        ASSERT_TRUE(outcome.setAside) << "case " << c;
        ASSERT_TRUE(outcome.saysWhatItUses) << "case " << c;
    }
}

TEST_F(SettingsStoreDamageTest, DamagedOnlyGenerationLoadsDefaults) {
    for (const auto& damaged : Damaged(firstOnly)) {
        const Outcome outcome = Load(damaged, nullptr);
        ASSERT_TRUE(outcome.values.empty());
        ASSERT_TRUE(outcome.errorLogged);
        ASSERT_TRUE(outcome.saysWhatItUses);
    }
}

// The .prev file is checked even though the newest one loads, and its damage is logged under its
// own name without affecting the values.
TEST_F(SettingsStoreDamageTest, DamagedPrevBesideAGoodNewestFileLoadsTheNewest) {
    for (const auto& damaged : Damaged(previous)) {
        TestDir case_;
        const auto path = case_ / "settings.bin";
        WriteBytes(path, newest);
        WriteBytes(Prev(path), damaged);
        log->Clear();
        SettingsStore store(path);
        ASSERT_EQ(store.GetInt("Level"), 4);
        ASSERT_EQ(store.GetInt("Sound"), 2);
        ASSERT_TRUE(log->ContainsError(".prev is damaged"));
    }
}

TEST(SettingsStoreFormat, ParseRefusesWhatSerializeNeverWrites) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    auto good = SettingsStore::Serialize({5, {{"a", 1}}});
    auto wrongVersion = good;
    wrongVersion[4] = 2;
    // Forty bytes are enough to get past the length check, so the "other file" case is refused for
    // its content.
    std::vector<Case> cases = {
        {"empty", {}, "too short"},
        {"other file", std::vector<uint8_t>(40, 'x'), "not a settings file"},
        {"wrong version", wrongVersion, "checksum mismatch"},  // the checksum covers the header too
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(SettingsStore::Parse(c.bytes, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    // The unaltered bytes parse, so the wrong-version refusal above comes from the one changed
    // byte.
    auto parsed = SettingsStore::Parse(good, nullptr);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->generation, 5u);
    EXPECT_EQ(parsed->values, (Values{{"a", 1}}));
}

}  // namespace
}  // namespace engine
