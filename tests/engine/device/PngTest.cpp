/*
 * Checks PNG decoding, encoding and saving, and the separate png_repack program. Inputs are raw
 * rows written straight through libpng, seeded noise, and valid files that are cut, flipped or
 * patched at known offsets. The colour cases pair a raw file with its expected RGBA bytes and
 * serve both the decoder test and the repack test. The repack tests run the tool as a child
 * process on files in a temporary directory, then check its output through the decoder and by
 * walking its chunks.
 */
#include "engine/device/Png.h"

#include <png.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdlib>
#include <random>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/device/Crc32.h"
#include "tests/engine/device/TestDir.h"

namespace engine {
namespace {

// Writes PNGs of any colour type straight through libpng, so the decoder is
// checked against files it did not make itself.
struct RawPng {
    // The cases below fill these fields by position, so their order must not change; trailing
    // fields that a case leaves out stay empty.
    int width = 0, height = 0, colorType = PNG_COLOR_TYPE_RGBA, depth = 8;
    bool interlaced = false;
    PixelBytes rows;  // packed rows as libpng expects them
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;
    std::optional<png_color_16> transparentColor;

    std::vector<uint8_t> Write() const {
        std::vector<uint8_t> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // No error handler was given, so libpng reports a failure by jumping back to this point,
        // where the structs still have to be freed.
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            ADD_FAILURE() << "test PNG writer failed";
            return {};
        }
        // libpng delivers the file in pieces, and the io pointer carries the vector that each
        // piece is appended to.
        png_set_write_fn(
            png, &out,
            [](png_structp p, png_bytep data, size_t length) {
                auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
                o->insert(o->end(), data, data + length);
            },
            nullptr);
        png_set_IHDR(png, info, width, height, depth, colorType,
                     interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        // The alpha table may be shorter than the palette; colours past its end are opaque.
        if (!paletteAlpha.empty()) {
            png_set_tRNS(png, info, paletteAlpha.data(), static_cast<int>(paletteAlpha.size()), nullptr);
        }
        if (transparentColor) png_set_tRNS(png, info, nullptr, 0, &*transparentColor);
        png_write_info(png, info);
        // Rows are packed without padding, so the stride follows from the byte count: 1 for the
        // 1-bit picture, 16 for the 16-bit RGBA one. The height must not be zero.
        const size_t stride = rows.size() / height;
        std::vector<png_bytep> pointers;
        for (int y = 0; y < height; ++y) pointers.push_back(const_cast<png_bytep>(rows.data()) + y * stride);
        // png_write_image makes all the Adam7 passes itself, so it needs pointers to every full
        // row at once.
        png_write_image(png, pointers.data());
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return out;
    }
};

// The same seed gives the same picture on every run. Alpha is random too, so a decoder that drops
// or premultiplies it would fail the comparisons.
Pixels Noise(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    Pixels p{width, height, PixelBytes(static_cast<size_t>(width) * height * 4)};
    for (auto& b : p.rgba) b = static_cast<uint8_t>(rng());
    return p;
}

// Rewrites the IHDR size of a valid file, with a correct chunk CRC, so only
// the size limits can refuse it.
std::vector<uint8_t> WithSize(std::vector<uint8_t> file, uint32_t width, uint32_t height) {
    // PNG integers are big-endian: 8192 is stored as 00 00 20 00.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    put(16, width);
    put(20, height);
    // The signature takes 8 bytes and the chunk length 4, so the type starts at 12, the 13 data
    // bytes at 16 and the CRC at 29. The sum covers 4 + 13 = 17 bytes and must be taken after both
    // sizes are in place.
    put(29, Crc32::Compute(std::span<const uint8_t>(file.data() + 12, 17)));  // type + data
    return file;
}

TEST(PngTest, EncodeThenDecodeGivesTheSamePixels) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{64, 65}}) {
        const Pixels original = Noise(w, h, static_cast<uint32_t>(w * 100 + h));
        const auto bytes = Png::Encode(original);
        std::string error;
        const auto decoded = Png::Decode(bytes, &error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(decoded->width, w);
        EXPECT_EQ(decoded->height, h);
        EXPECT_EQ(decoded->rgba, original.rgba);
    }
}

struct ColourCase {
    const char* name;
    RawPng png;
    PixelBytes expected;  // RGBA of the 2 x 1 picture
};

std::vector<ColourCase> ColourTypeCases() {
    // The leftmost pixel sits in the highest bit, so this byte gives 1 then 0, which become 255
    // and 0.
    RawPng gray1{2, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0b10000000}};
    RawPng gray8{2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0x10, 0xF0}};
    RawPng grayAlpha{2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {0x10, 0x20, 0xF0, 0x80}};
    RawPng grayKey = gray8;
    // The last member is the gray value. The second pixel equals it and gets alpha 0, while the
    // first stays opaque.
    grayKey.transparentColor = png_color_16{0, 0, 0, 0, 0xF0};
    RawPng rgb8{2, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 4, 5, 6}};
    // Samples are 16-bit big-endian, so 0x1234 becomes 0x12. The values are such that dropping the
    // low byte and rounding to the nearest 8-bit value give the same result.
    RawPng rgb16{2,  1,     PNG_COLOR_TYPE_RGB,
                 16, false, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0, 0, 0x80, 0x80}};
    // The high nibble comes first: pixel 0 has index 1, which is past the one-entry alpha table
    // and so opaque; pixel 1 has index 0 and takes alpha 0x40.
    RawPng palette4{2, 1, PNG_COLOR_TYPE_PALETTE, 4, false, {0x10}, {{9, 8, 7}, {200, 100, 50}}, {0x40}};
    RawPng rgba16{2,
                  1,
                  PNG_COLOR_TYPE_RGBA,
                  16,
                  false,
                  {0xFF, 0xFF, 0, 0, 0x80, 0x80, 0x40, 0x40,  //
                   0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF}};
    return {
        {"gray 1-bit", gray1, {255, 255, 255, 255, 0, 0, 0, 255}},
        {"gray 8-bit", gray8, {0x10, 0x10, 0x10, 255, 0xF0, 0xF0, 0xF0, 255}},
        {"gray + alpha", grayAlpha, {0x10, 0x10, 0x10, 0x20, 0xF0, 0xF0, 0xF0, 0x80}},
        {"gray with a transparent key", grayKey, {0x10, 0x10, 0x10, 255, 0xF0, 0xF0, 0xF0, 0}},
        {"rgb 8-bit", rgb8, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"rgb 16-bit", rgb16, {0x12, 0x56, 0x9A, 255, 0xFF, 0, 0x80, 255}},
        {"palette 4-bit with alpha", palette4, {200, 100, 50, 255, 9, 8, 7, 0x40}},
        {"rgba 16-bit", rgba16, {255, 0, 0x80, 0x40, 0, 255, 0, 255}},
    };
}

TEST(PngTest, EveryColourTypeBecomesRgba8) {
    const std::vector<ColourCase> cases = ColourTypeCases();
    for (const auto& c : cases) {
        std::string error;
        const auto decoded = Png::Decode(c.png.Write(), &error);
        ASSERT_TRUE(decoded) << c.name << ": " << error;
        EXPECT_EQ(decoded->width, 2) << c.name;
        EXPECT_EQ(decoded->height, 1) << c.name;
        EXPECT_EQ(decoded->rgba, c.expected) << c.name;
    }
}

TEST(PngTest, InterlacedFilesDecodeToTheSamePixels) {
    // Neither 13 nor 11 is a multiple of the 8 x 8 Adam7 block, so the passes have partial blocks
    // at the right and bottom edges.
    const Pixels original = Noise(13, 11, 5);
    RawPng interlaced{13, 11, PNG_COLOR_TYPE_RGBA, 8, true, original.rgba};
    std::string error;
    const auto decoded = Png::Decode(interlaced.Write(), &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->rgba, original.rgba);
}

// The content build's repacker: the same pixels as 8-bit RGBA, every row unfiltered.
class PngRepackTest : public ::testing::Test {
  protected:
    const std::filesystem::path tool = SCRUB_BIN_DIR "/png_repack";
    testutil::TestDir dir;

    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a build without the tool reports a
        // skip and not a failure.
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << "no " << tool << " in this build";
    }
    // Returns the exit code, or -1 if the command did not end normally. A crash of the tool gives
    // neither 0 nor 1, so it cannot pass for success or for an orderly refusal.
    int Run(const std::filesystem::path& in, const std::filesystem::path& out) {
        const std::string command =
            tool.string() + " '" + in.string() + "' '" + out.string() + "' 2>/dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The filter byte in front of each row of a non-interlaced 8-bit RGBA file.
    static std::vector<int> RowFilters(const std::vector<uint8_t>& file) {
        std::vector<uint8_t> idat;
        uint32_t width = 0, height = 0;
        // The bytes are widened before the shift; as a plain int, a first byte of 0x80 or more
        // would shift into the sign bit.
        auto be32 = [&](size_t at) {
            return uint32_t{file[at]} << 24 | uint32_t{file[at + 1]} << 16 | uint32_t{file[at + 2]} << 8 |
                   file[at + 3];
        };
        // Starts after the 8-byte signature. Each chunk is a length, a type, the data and a CRC,
        // so the data begins at offset 8 and the next chunk at 12 + length.
        for (size_t at = 8; at + 8 <= file.size();) {
            const uint32_t length = be32(at);
            const std::string type(file.begin() + at + 4, file.begin() + at + 8);
            if (type == "IHDR") {
                width = be32(at + 8);
                height = be32(at + 12);
                EXPECT_EQ(file[at + 16], 8) << "bit depth";
                EXPECT_EQ(file[at + 17], PNG_COLOR_TYPE_RGBA) << "colour type";
                EXPECT_EQ(file[at + 20], 0) << "interlaced";
            }
            // A file may split its image data over several IDAT chunks, which together form one
            // zlib stream, so they are joined before inflating.
            if (type == "IDAT")
                idat.insert(idat.end(), file.begin() + at + 8, file.begin() + at + 8 + length);
            at += 12 + length;
        }
        // Each row has one filter byte before its pixels: 64 pixels take 257 bytes, and 65 such
        // rows take 16705.
        const size_t stride = 1 + static_cast<size_t>(width) * 4;
        std::vector<uint8_t> raw(stride * height);
        uLongf size = raw.size();
        EXPECT_EQ(uncompress(raw.data(), &size, idat.data(), idat.size()), Z_OK);
        std::vector<int> filters;
        for (uint32_t y = 0; y < height; ++y) filters.push_back(raw[y * stride]);
        return filters;
    }
};

TEST_F(PngRepackTest, KeepsThePixelsOfEveryKindOfFileAsUnfilteredRgba) {
    std::vector<ColourCase> cases = ColourTypeCases();
    const Pixels noise = Noise(64, 65, 11);
    cases.push_back({"rgba noise", RawPng{64, 65, PNG_COLOR_TYPE_RGBA, 8, false, noise.rgba}, noise.rgba});
    cases.push_back({"interlaced", RawPng{64, 65, PNG_COLOR_TYPE_RGBA, 8, true, noise.rgba}, noise.rgba});
    for (const auto& c : cases) {
        const auto original = c.png.Write();
        testutil::WriteBytes(dir / "in.png", original);
        ASSERT_EQ(Run(dir / "in.png", dir / "out.png"), 0) << c.name;
        const auto repacked = testutil::ReadBytes(dir / "out.png");
        std::string error;
        const auto decoded = Png::Decode(repacked, &error);
        ASSERT_TRUE(decoded) << c.name << ": " << error;
        // The original is decoded as well, so the repacked file must agree both with the decoder's
        // view of its source and with the expected bytes.
        EXPECT_EQ(decoded->rgba, Png::Decode(original, nullptr)->rgba) << c.name;
        EXPECT_EQ(decoded->rgba, c.expected) << c.name;
        // Filter type 0 is None: the row's bytes are stored as they are.
        for (int f : RowFilters(repacked)) EXPECT_EQ(f, 0) << c.name;
    }
}

TEST_F(PngRepackTest, ABrokenFileFailsAndLeavesNoOutput) {
    auto bytes = Png::Encode(Noise(9, 9, 12));
    // Half of the file still holds the signature and the header, so the tool gets past these
    // before it runs out of data.
    bytes.resize(bytes.size() / 2);
    testutil::WriteBytes(dir / "cut.png", bytes);
    EXPECT_EQ(Run(dir / "cut.png", dir / "out.png"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));
    EXPECT_EQ(Run(dir / "missing.png", dir / "out.png"), 1);
}

TEST(PngTest, EveryTruncationIsAnError) {
    const auto bytes = Png::Encode(Noise(9, 9, 1));
    // The last cut lacks only the final byte of the IEND chunk's CRC. All pixel data is present by
    // then, so the decoder must read to the end of the file and not stop after the last row.
    for (size_t length = 0; length < bytes.size(); ++length) {
        std::string error;
        const auto decoded = Png::Decode(std::span<const uint8_t>(bytes.data(), length), &error);
        ASSERT_FALSE(decoded) << "cut at " << length;
        ASSERT_FALSE(error.empty()) << "cut at " << length;
    }
}

TEST(PngTest, ByteFlipsNeverCrashAndNeverGiveAnInconsistentPicture) {
    const auto bytes = Png::Encode(Noise(9, 9, 2));
    int refused = 0, cases = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The masks flip the lowest bit, the bit that switches a letter's case, and the whole
        // byte. In the first letter of a chunk type, case tells critical chunks from ancillary
        // ones.
        for (uint8_t mask : {0x01, 0x20, 0xFF}) {
            auto damaged = bytes;
            damaged[i] ^= mask;
            std::string error;
            const auto decoded = Png::Decode(damaged, &error);
            ++cases;
            if (!decoded) {
                ++refused;
                ASSERT_FALSE(error.empty());
                continue;
            }
            // A flip may still decode, but then the buffer must match the reported size, since
            // callers index by width and height.
            ASSERT_EQ(decoded->rgba.size(), static_cast<size_t>(decoded->width) * decoded->height * 4);
        }
    }
    // Chunk CRCs cover every byte after the signature.
    EXPECT_GT(refused, cases * 9 / 10);
}

TEST(PngTest, OversizedPicturesAreRefusedBeforeTheirPixelsAreRead) {
    const auto small = Png::Encode(Noise(1, 1, 3));
    struct Case {
        uint32_t width, height;
        const char* error;
    };
    // The file holds data for one pixel only, so an error about size shows that the check came
    // first. A side of 8192 passes the per-side limit that 8193 breaks, and 8192 x 8192 then fails
    // on the separate limit for the whole picture.
    for (const auto& c : std::vector<Case>{{9000, 1, "user limit"},
                                           {1, 8193, "user limit"},
                                           {8192, 8192, "picture too large: 8192 x 8192"},
                                           {0x7FFFFFFF, 1, "limit"}}) {
        std::string error;
        EXPECT_FALSE(Png::Decode(WithSize(small, c.width, c.height), &error)) << c.width << "x" << c.height;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(PngTest, OtherFilesAreNotPngs) {
    // Empty input, a signature cut after three bytes and 100 wrong bytes must all give the same
    // message.
    for (const std::vector<uint8_t>& bytes :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{0x89, 'P', 'N'}, std::vector<uint8_t>(100, 0xAB)}) {
        std::string error;
        EXPECT_FALSE(Png::Decode(bytes, &error));
        EXPECT_EQ(error, "PNG: not a PNG file");
    }
}

TEST(PngTest, EncodeRejectsPixelsThatDoNotMatchTheirSize) {
    // 2 x 2 pixels need 16 bytes, so 15 is one short. The other two buffers match their sizes,
    // which leaves the zero side and the side one above the maximum as the only reasons to refuse.
    EXPECT_THROW(Png::Encode(Pixels{2, 2, PixelBytes(15)}), ArgumentOutOfRangeError);
    EXPECT_THROW(Png::Encode(Pixels{0, 0, {}}), ArgumentOutOfRangeError);
    EXPECT_THROW(Png::Encode(Pixels{Png::kMaxSide + 1, 1, PixelBytes((Png::kMaxSide + 1) * 4)}),
                 ArgumentOutOfRangeError);
}

TEST(PngTest, SaveAndLoadFiles) {
    testutil::TestDir dir;
    // The failed save below logs an error on purpose; the capture still records it while the
    // console is off.
    Log::SetConsoleEnabled(false);
    ScopedLogCapture log;
    const Pixels original = Noise(5, 4, 8);
    // The test does not create the cache directory, so SaveFile has to.
    const auto path = dir / "cache/Interstitial0.png";
    ASSERT_TRUE(Png::SaveFile(path, original));
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
    std::string error;
    const auto loaded = Png::LoadFile(path, &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->rgba, original.rgba);

    EXPECT_FALSE(Png::LoadFile(dir / "missing.png", &error));
    EXPECT_NE(error.find("missing.png"), std::string::npos) << error;

    // A regular file stands where a directory is needed, so the save fails whatever permissions
    // the test runs with.
    testutil::WriteText(dir / "blocker", "x");
    EXPECT_FALSE(Png::SaveFile(dir / "blocker/picture.png", original));
    EXPECT_TRUE(log->ContainsError("Png: could not save"));
    Log::SetConsoleEnabled(true);
}

}  // namespace
}  // namespace engine
