/*
 * Checks pictures from file to widget: the texture's dirty area, loading through the asset store,
 * damaged or missing files, decoding put off until first use, and an authored scene with buttons
 * and a slider. Sprites know their size before their pixels are needed, and the first call to
 * texture() does the waiting work. A picture that turns out bad at that point is replaced by a
 * placeholder of the promised size and an error is logged. Decoding on first use is a global
 * switch, so the tests that need it share a fixture that turns it off again.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/backend/test/TestWorld.h"
#include "engine/core/Log.h"
#include "engine/data/Prefab.h"
#include "engine/device/Crc32.h"
#include "engine/device/Png.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/TestTypes.h"

namespace {

using engine::RectInt;
using engine::Sprite;
using engine::Texture;
using engine::test::TestWorld;

// Makes the render fixtures the content folder, so a path such as "pictures/quad.png" is looked up
// below it.
engine::World::Options FixtureContent() {
    return {{std::filesystem::path(SCRUB_TEST_FIXTURES) / "render"}};
}

TEST(Texture, DirtyRectGrowsUntilTakenAndIsClipped) {
    Texture t(64, 32);
    // TakeDirty hands over the area and empties it, which is why the second call finds nothing.
    EXPECT_EQ(t.TakeDirty(), (RectInt{0, 0, 64, 32}));  // a new texture uploads whole
    EXPECT_TRUE(t.TakeDirty().Empty());
    uint64_t v = t.version();
    // The two marks cover x 10 to 14, y 5 to 9 and x 2 to 5, y 20 to 23. The result is the one
    // rectangle around both, x 2 to 14 and y 5 to 23, hence 12 by 18.
    t.MarkDirty(10, 5, 4, 4);
    t.MarkDirty(2, 20, 3, 3);
    EXPECT_GT(t.version(), v);
    EXPECT_EQ(t.TakeDirty(), (RectInt{2, 5, 12, 18}));
    // The mark reaches to (70, 40), but the texture ends at (64, 32), so 4 by 2 remains.
    t.MarkDirty(60, 30, 10, 10);
    EXPECT_EQ(t.TakeDirty(), (RectInt{60, 30, 4, 2}));
    t.MarkDirty(100, 100, 5, 5);  // entirely outside: nothing to upload
    EXPECT_TRUE(t.TakeDirty().Empty());
    EXPECT_THROW(Texture(-1, 4), engine::ArgumentOutOfRangeError);
    EXPECT_NE(Texture(1, 1).id(), Texture(1, 1).id());
}

TEST(Sprite, LoadsAPictureThroughTheAssetStore) {
    TestWorld tw(FixtureContent());
    auto sprite = tw->assets().Load<Sprite>("pictures/quad.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->width(), 4);
    EXPECT_EQ(sprite->height(), 2);
    EXPECT_EQ(sprite->name(), "quad");
    // Row 0 is the top of the picture. A pixel is four bytes, with blue at index 2 and alpha at
    // index 3.
    const uint8_t* topRight = sprite->texture()->PixelAt(3, 0);
    EXPECT_EQ(topRight[2], 255);  // blue
    EXPECT_EQ(topRight[3], 255);
    EXPECT_EQ(sprite->texture()->PixelAt(3, 1)[3], 128);
    // The store keeps one copy.
    EXPECT_EQ(tw->assets().Load<Sprite>("pictures/quad.png"), sprite);
}

TEST(Sprite, BrokenOrMissingPicturesAreLoadErrorsNamingTheFile) {
    TestWorld tw(FixtureContent());
    for (const char* path : {"pictures/broken.png", "pictures/missing.png"}) {
        SCOPED_TRACE(path);
        // The catch is written out because the message has to be examined too: it must contain the
        // path that was asked for.
        try {
            tw->assets().Load<Sprite>(path);
            ADD_FAILURE() << "no error";
        } catch (const engine::LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

// A field naming a picture that is there but does not decode gets a visible
// placeholder (sized from the PNG header when that survived) and the copy is
// made; a picture that is not there still fails the load.
TEST(Sprite, DamagedPicturesInFieldsGetAPlaceholderAndMissingOnesFail) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("scrub-sprite-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "pictures");
    // All bytes are 200, alpha included. An alpha of 255 later on therefore shows that the
    // placeholder is in use and not this picture.
    engine::Pixels picture{40, 30, engine::PixelBytes(40 * 30 * 4, 200)};
    std::vector<uint8_t> png = engine::Png::Encode(picture);
    // The file must be longer than the 60 bytes kept, or nothing would be cut off.
    ASSERT_GT(png.size(), 60u);
    // The signature and header chunk take the first 33 bytes, so the size survives while the
    // picture data is broken off.
    std::ofstream(dir / "pictures" / "cut.png", std::ios::binary)
        .write(reinterpret_cast<char*>(png.data()), 60);
    std::ofstream(dir / "pictures" / "junk.png") << "not a picture at all";
    TestWorld tw(engine::World::Options{{dir}});

    // Builds a prefab with one SpriteRenderer whose sprite field names the file, and returns the
    // new object, or null when the load fails.
    auto make = [&](const char* file) {
        nlohmann::json obj = {
            {"name", "P"},
            {"components",
             {{{"type", "SpriteRenderer"}, {"fields", {{"sprite", std::string("asset:") + file}}}}}}};
        return tw->Instantiate(engine::Prefab{"p.json", "P", obj});
    };
    struct Case {
        const char* file;
        int width, height;
    };
    // cut.png keeps the 40 by 30 from its header; junk.png has no header to read and gets 64 by
    // 64.
    for (Case c : {Case{"pictures/cut.png", 40, 30}, Case{"pictures/junk.png", 64, 64}}) {
        SCOPED_TRACE(c.file);
        engine::GameObject* g = make(c.file);
        ASSERT_NE(g, nullptr);
        auto sprite = g->GetComponent<engine::SpriteRenderer>()->sprite;
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->width(), c.width);
        EXPECT_EQ(sprite->height(), c.height);
        EXPECT_EQ(sprite->texture()->PixelAt(0, 0)[3], 255);  // opaque, so it shows
        EXPECT_TRUE(tw.log().ContainsError(std::string("field 'sprite': asset '") + c.file));
    }
    EXPECT_TRUE(tw.log().ContainsError("a placeholder stands in"));
    EXPECT_EQ(make("pictures/missing.png"), nullptr);
    EXPECT_TRUE(tw.log().ContainsError("picture 'pictures/missing.png' not found"));
    std::filesystem::remove_all(dir);
}

// Decoding on first use: the pixels wait for texture(), but a damaged file
// is still refused at load, and the world sees the same size either way.
class DeferredSprite : public ::testing::Test {
  protected:
    // The switch is static and outlives the test, so the destructor has to restore it for the
    // tests that follow.
    DeferredSprite() { Sprite::SetDecodeOnFirstUse(true); }
    ~DeferredSprite() override { Sprite::SetDecodeOnFirstUse(false); }

    // The PNG with its first data chunk's bytes changed by `damage`; the CRC
    // is recomputed when `fixCrc`, as a broken encoder would write it.
    static std::vector<uint8_t> Damaged(std::vector<uint8_t> png, bool fixCrc) {
        // Skips the 8-byte signature. Each chunk after it is a 4-byte length, a 4-byte type, the
        // data and a 4-byte CRC, so a chunk takes 12 bytes plus its length.
        size_t at = 8;
        while (at + 12 <= png.size()) {
            // The length is stored with its highest byte first.
            const size_t length = size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 |
                                  size_t{png[at + 2]} << 8 | size_t{png[at + 3]};
            if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) {
                // Starting at 2 leaves the two bytes of the zlib header intact, so the damage lies
                // in the compressed data behind it. XOR with a non-zero value changes each byte it
                // touches.
                for (size_t i = 2; i < length; ++i) png[at + 8 + i] ^= 0x5A;
                if (fixCrc) {
                    // A chunk's CRC covers the type and the data but not the length, hence the
                    // start at at + 4 and the 4 extra bytes.
                    const uint32_t crc = engine::Crc32::Compute(std::span(&png[at + 4], length + 4));
                    // Writes the CRC highest byte first: k from 0 to 3 shifts by 24, 16, 8 and 0.
                    for (int k = 0; k < 4; ++k)
                        png[at + 8 + length + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
                }
                return png;
            }
            at += 12 + length;
        }
        ADD_FAILURE() << "no data chunk";
        return png;
    }
};

TEST_F(DeferredSprite, DecodesOnFirstTextureWithTheSamePixelsAndSize) {
    // The fixture has already turned the switch on. It goes off while the reference copy loads and
    // on again before the second world loads the same file.
    Sprite::SetDecodeOnFirstUse(false);
    TestWorld eager(FixtureContent());
    auto decoded = eager->assets().Load<Sprite>("pictures/quad.png");
    Sprite::SetDecodeOnFirstUse(true);
    TestWorld tw(FixtureContent());
    auto sprite = tw->assets().Load<Sprite>("pictures/quad.png");
    ASSERT_TRUE(sprite);
    // Has to come before the first texture(), which does the decoding. The size and name below
    // must be right while the pixels are still waiting.
    EXPECT_FALSE(sprite->decoded());
    EXPECT_EQ(sprite->rect(), decoded->rect());
    EXPECT_EQ(sprite->name(), "quad");
    ASSERT_TRUE(sprite->texture());
    EXPECT_TRUE(sprite->decoded());
    EXPECT_EQ(sprite->texture()->rgba(), decoded->texture()->rgba());
    EXPECT_FALSE(tw.log().ContainsError(""));
}

TEST_F(DeferredSprite, DamageIsRefusedAtLoadAndBadPixelDataShowsThePlaceholderWhenFirstUsed) {
    auto dir = std::filesystem::temp_directory_path() / ("scrub-deferred-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "pictures");
    engine::Pixels picture{40, 30, engine::PixelBytes(40 * 30 * 4, 200)};
    const std::vector<uint8_t> png = engine::Png::Encode(picture);
    // The size is passed separately so that a file can be written shorter than its bytes.
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes, size_t size) {
        std::ofstream(dir / "pictures" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    };
    // The end chunk is 12 bytes long, so cutting 6 leaves the picture data whole. The check at
    // load must therefore follow the chunks to the very end.
    write("cut.png", png, png.size() - 6);  // the end chunk cut short
    // The same bytes are changed in both. flipped keeps its old CRC and fails at load; rewritten
    // gets a matching one, so its damage shows when the pixels are inflated.
    const std::vector<uint8_t> flipped = Damaged(png, false), rewritten = Damaged(png, true);
    write("flipped.png", flipped, flipped.size());
    write("rewritten.png", rewritten, rewritten.size());
    TestWorld tw(engine::World::Options{{dir}});

    for (const char* path : {"pictures/cut.png", "pictures/flipped.png"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(tw->assets().Load<Sprite>(path), engine::LoadError);
    }
    // Bytes whose CRCs match but whose pixels do not inflate pass the check.
    auto sprite = tw->assets().Load<Sprite>("pictures/rewritten.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->width(), 40);
    EXPECT_EQ(sprite->height(), 30);
    // Nothing may be logged yet, as no one has asked for the pixels. The texture() below triggers
    // the decode and with it the error.
    EXPECT_FALSE(tw.log().ContainsError("rewritten"));
    ASSERT_TRUE(sprite->texture());
    EXPECT_EQ(sprite->texture()->width(), 40);
    EXPECT_EQ(sprite->texture()->PixelAt(0, 0)[3], 255);  // the opaque placeholder
    EXPECT_TRUE(tw.log().ContainsError("picture 'rewritten' does not decode"));
    std::filesystem::remove_all(dir);
}

// A picture made by a function (the web page's vector pictures): made once,
// on the first texture(), and only then; what it makes must have the size
// the world was told.
TEST(DeferredMaker, MakesOnFirstTextureOnceAndOnlyThen) {
    struct Case {
        const char* what;
        int width, height;  // of the texture made; 0: none
        bool placeholder;
        const char* logged;
    };
    // 6 by 8 has as many pixels as 8 by 6, so the second row fails unless width and height are
    // compared separately.
    const Case cases[] = {
        {"the size told", 8, 6, false, nullptr},
        {"another size", 6, 8, true, "picture 'p' does not decode: its size changed"},
        {"nothing", 0, 0, true, "picture 'p' does not decode: not downloaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // There is no TestWorld here whose log could be read, so each row captures its own.
        engine::ScopedLogCapture log;
        int made = 0;
        auto sprite = Sprite::Deferred(
            [&](std::string* error) -> std::shared_ptr<engine::Texture> {
                ++made;
                if (!c.width) {
                    *error = "not downloaded";
                    return nullptr;
                }
                auto t = std::make_shared<engine::Texture>(c.width, c.height);
                // Half transparent on purpose, so that the alpha tells this picture from the
                // opaque placeholder.
                t->Fill(engine::Color{0, 0, 1, 0.5f});
                return t;
            },
            8, 6, "p");
        // Neither creating the sprite nor, further down, asking for its width may run the maker.
        EXPECT_EQ(made, 0);
        EXPECT_FALSE(sprite->decoded());
        EXPECT_EQ(sprite->width(), 8);
        // The second call must not run the maker again. This holds for the failing rows as well: a
        // maker that returned nothing is not tried once more.
        ASSERT_TRUE(sprite->texture());
        sprite->texture();
        EXPECT_EQ(made, 1);
        EXPECT_TRUE(sprite->decoded());
        EXPECT_EQ(sprite->texture()->width(), 8);
        EXPECT_EQ(sprite->texture()->height(), 6);
        // The placeholder is opaque; the made picture half transparent.
        EXPECT_EQ(sprite->texture()->PixelAt(0, 0)[3] == 255, c.placeholder);
        if (c.logged)
            EXPECT_TRUE(log->ContainsError(c.logged));
        else
            EXPECT_FALSE(log->ContainsError(""));
    }
}

// Counts calls that arrive through the scene's listeners. Describe publishes Hit under its name,
// which lets authored data refer to it.
struct ClickProbe : engine::Component {
    int hits = 0;
    void Hit() { ++hits; }
    static void Describe(engine::TypeInfo<ClickProbe>& t) { t.Operation("Hit", &ClickProbe::Hit); }
};
TEST_REGISTER_COMPONENT(ClickProbe)

TEST(Widgets, AuthoredSceneWiresButtonsSlidersAndText) {
    TestWorld tw(FixtureContent());
    ASSERT_TRUE(tw->LoadSceneFile("scenes/widgets.json")) << tw.log().Count("");
    // The probe is not created by the test; it comes from the scene file, which needs the type
    // registered above.
    auto* probe = tw->FindObjectOfType<ClickProbe>();
    auto* play = tw->Find("/Canvas/Play");
    ASSERT_TRUE(probe && play);
    auto* image = play->GetComponent<engine::Image>();
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->color, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(image->screenRect(), (engine::Rect{170, 40, 200, 80}));
    auto* label = tw->Find("/Canvas/Play/Label")->GetComponent<engine::Text>();
    EXPECT_EQ(label->text, "Play");
    EXPECT_TRUE(label->bold);

    // The middle of Play's rectangle, which runs from 170 to 370 across and from 40 to 120 up.
    tw.Tap({270, 80});
    EXPECT_EQ(probe->hits, 1);

    auto* slider = tw->Find("/Canvas/Volume")->GetComponent<engine::Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 4);
    auto* fill = tw->Find("/Canvas/Volume/Fill")->GetComponent<engine::RectTransform>();
    EXPECT_FLOAT_EQ(fill->ScreenRect().w, 120);  // 40% of 300
    // The slider's track starts at x = 120 and is 300 wide, so 270 along it is 90%. As 40% stood
    // for 4, this gives 9.
    tw.Tap({120 + 270, 480});                    // 90%
    EXPECT_FLOAT_EQ(slider->value(), 9);
    // One hit from the button and one from the slider: the tap must report the change a single
    // time.
    EXPECT_EQ(probe->hits, 2);  // the authored value-change listener
    auto* fillImage = tw->Find("/Canvas/Volume/Fill")->GetComponent<engine::Image>();
    EXPECT_EQ(fillImage->fillMethod, engine::Image::FillMethod::Vertical);
    EXPECT_FALSE(fillImage->raycastTarget);
}

}  // namespace
