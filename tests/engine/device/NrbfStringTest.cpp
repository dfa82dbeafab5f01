// The MS-NRBF string file: golden bytes written out by hand from the
// format's records, the writer matching them byte for byte, the reader
// giving the text back, and the reader refusing every other shape.
#include "engine/device/NrbfString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/device/TestDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// SerializationHeaderRecord: type 0, RootId 1, HeaderId -1, MajorVersion 1,
// MinorVersion 0, each Int32 little-endian.
const Bytes kHeader = {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                       0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// BinaryObjectString: type 6, ObjectId 1.
const Bytes kStringRecord = {0x06, 0x01, 0x00, 0x00, 0x00};
const uint8_t kMessageEnd = 0x0B;

Bytes Golden(const Bytes& lengthPrefix, const std::string& text) {
    Bytes out = kHeader;
    out.insert(out.end(), kStringRecord.begin(), kStringRecord.end());
    out.insert(out.end(), lengthPrefix.begin(), lengthPrefix.end());
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(kMessageEnd);
    return out;
}

std::string Repeat(const std::string& unit, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) s += unit;
    return s;
}

struct GoldenCase {
    const char* name;
    std::string text;
    Bytes lengthPrefix;  // the 7-bit encoded length, worked out by hand
};

const std::vector<GoldenCase>& GoldenCases() {
    static const std::vector<GoldenCase> cases = {
        {"empty", "", {0x00}},
        {"hi", "hi", {0x02}},
        {"127 bytes, the largest one-byte length", std::string(127, 'a'), {0x7F}},
        {"128 bytes, the smallest two-byte length", std::string(128, 'b'), {0x80, 0x01}},
        {"16384 bytes, the smallest three-byte length", std::string(16384, 'c'), {0x80, 0x80, 0x01}},
        // "\xC3\xBC" is one character, two bytes: the length counts bytes, 200.
        {"100 times u-umlaut", Repeat("\xC3\xBC", 100), {0xC8, 0x01}},
        // "Grüße, 世界": G r ü(2) ß(2) e , space 世(3) 界(3) = 15 bytes.
        {"mixed scripts",
         "Gr\xC3\xBC\xC3\x9F"
         "e, \xE4\xB8\x96\xE7\x95\x8C",
         {0x0F}},
    };
    return cases;
}

TEST(NrbfStringTest, WritesAndReadsTheGoldenFiles) {
    for (const auto& c : GoldenCases()) {
        SCOPED_TRACE(c.name);
        const Bytes golden = Golden(c.lengthPrefix, c.text);
        EXPECT_EQ(engine::NrbfString::Encode(c.text), golden);
        std::string error;
        auto text = engine::NrbfString::Decode(golden, &error);
        ASSERT_TRUE(text) << error;
        EXPECT_EQ(*text, c.text);
    }
}

TEST(NrbfStringTest, FileRoundTripReplacesTheOldCopy) {
    engine::testutil::TestDir dir;
    const auto path = dir / "CommonLink.save";
    std::string error;
    ASSERT_TRUE(engine::NrbfString::WriteFile(path, std::string(300, 'x'), &error)) << error;
    ASSERT_TRUE(engine::NrbfString::WriteFile(path, "hi", &error)) << error;
    EXPECT_EQ(engine::testutil::ReadBytes(path), Golden({0x02}, "hi"));
    auto text = engine::NrbfString::ReadFile(path, 1024, &error);
    ASSERT_TRUE(text) << error;
    EXPECT_EQ(*text, "hi");
    EXPECT_FALSE(std::filesystem::exists(dir / "CommonLink.save.tmp"));
}

TEST(NrbfStringTest, ReadFileRefusesMissingAndOversizedFiles) {
    engine::testutil::TestDir dir;
    std::string error;
    EXPECT_FALSE(engine::NrbfString::ReadFile(dir / "absent.save", 1024, &error));
    EXPECT_NE(error.find("absent.save"), std::string::npos);

    engine::testutil::WriteBytes(dir / "big.save", Golden({0x80, 0x01}, std::string(128, 'z')));
    EXPECT_FALSE(engine::NrbfString::ReadFile(dir / "big.save", 100, &error));
    EXPECT_NE(error.find("more than a text of 100 bytes"), std::string::npos) << error;
}

// The cap counts the text, not the file: a text of exactly the cap reads
// back whatever its length prefix takes, one byte more is refused.
TEST(NrbfStringTest, ReadFileCapsTheTextAtItsBoundary) {
    engine::testutil::TestDir dir;
    for (size_t cap : {size_t{100}, size_t{127}, size_t{128}, size_t{5000}, size_t{256 * 1024}}) {
        SCOPED_TRACE("cap " + std::to_string(cap));
        std::string error;
        ASSERT_TRUE(engine::NrbfString::WriteFile(dir / "at.save", std::string(cap, 'a'), &error)) << error;
        auto text = engine::NrbfString::ReadFile(dir / "at.save", cap, &error);
        ASSERT_TRUE(text) << error;
        EXPECT_EQ(text->size(), cap);
        ASSERT_TRUE(engine::NrbfString::WriteFile(dir / "over.save", std::string(cap + 1, 'a'), &error));
        EXPECT_FALSE(engine::NrbfString::ReadFile(dir / "over.save", cap, &error));
        EXPECT_NE(error.find("more than a text of " + std::to_string(cap)), std::string::npos) << error;
    }
}

// Each case changes a good file in one way; the reader must refuse it and say why.
TEST(NrbfStringTest, RefusesEveryOtherShape) {
    const Bytes good = Golden({0x02}, "hi");
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    auto header = [&](size_t fieldOffset, std::initializer_list<uint8_t> value) {
        Bytes b = good;
        std::copy(value.begin(), value.end(), b.begin() + static_cast<long>(fieldOffset));
        return b;
    };
    Bytes trailing = good;
    trailing.push_back(0x00);
    Bytes twoStrings = Golden({0x02}, "hi");
    twoStrings.pop_back();
    twoStrings.insert(twoStrings.end(), kStringRecord.begin(), kStringRecord.end());
    twoStrings.insert(twoStrings.end(), {0x00, kMessageEnd});
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, "header cut short"},
        {"header only", kHeader, "string record cut short"},
        {"another first record", with(0, 0x06), "not a serialization header"},
        {"root id 2", header(1, {0x02}), "root id"},
        {"header id 0", header(5, {0x00, 0x00, 0x00, 0x00}), "header id"},
        {"major version 2", header(9, {0x02}), "major version"},
        {"minor version 1", header(13, {0x01}), "minor version"},
        {"a class record instead of a string", with(17, 0x05), "not a string"},
        {"object id 2", with(18, 0x02), "object id"},
        {"length past the end", with(22, 0x03), "runs past the end"},
        {"length of 2^31", Golden({0x80, 0x80, 0x80, 0x80, 0x08}, ""), "above 2147483647"},
        {"six-byte length", Golden({0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, ""), "above 2147483647"},
        {"length not in shortest form", Golden({0x82, 0x00}, "hi"), "shortest form"},
        {"no message end", with(25, 0x0C), "not a message end"},
        {"a second string record", twoStrings, "not a message end"},
        {"a byte after the message end", trailing, "after the message end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(engine::NrbfString::Decode(c.bytes, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(NrbfStringTest, EveryCutOfAGoodFileIsRefused) {
    const Bytes good = Golden({0x80, 0x01}, std::string(128, 'q'));
    for (size_t keep = 0; keep < good.size(); ++keep) {
        SCOPED_TRACE(keep);
        std::string error;
        EXPECT_FALSE(engine::NrbfString::Decode(std::span(good.data(), keep), &error));
        EXPECT_FALSE(error.empty());
    }
}

// A huge declared length with few bytes behind it is refused before any
// text is allocated (the reader's only allocation is the text itself).
TEST(NrbfStringTest, AHugeDeclaredLengthIsRefusedFromTheBytesThatRemain) {
    const Bytes lie = Golden({0xFF, 0xFF, 0xFF, 0xFF, 0x07}, "short");
    std::string error;
    EXPECT_FALSE(engine::NrbfString::Decode(lie, &error));
    EXPECT_NE(error.find("2147483647 bytes runs past the end"), std::string::npos) << error;
}

}  // namespace
