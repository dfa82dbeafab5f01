#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/backend/test/TestWorld.h"
#include "engine/data/Prefab.h"
#include "engine/device/Png.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

using engine::RectInt;
using engine::Sprite;
using engine::Texture;
using engine::test::TestWorld;

engine::World::Options FixtureContent() {
    return {{std::filesystem::path(SCRUB_TEST_FIXTURES) / "render"}};
}

TEST(Texture, DirtyRectGrowsUntilTakenAndIsClipped) {
    Texture t(64, 32);
    EXPECT_EQ(t.TakeDirty(), (RectInt{0, 0, 64, 32}));  // a new texture uploads whole
    EXPECT_TRUE(t.TakeDirty().Empty());
    uint64_t v = t.version();
    t.MarkDirty(10, 5, 4, 4);
    t.MarkDirty(2, 20, 3, 3);
    EXPECT_GT(t.version(), v);
    EXPECT_EQ(t.TakeDirty(), (RectInt{2, 5, 12, 18}));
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
    auto dir = std::filesystem::temp_directory_path() / ("scrub-sprite-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "pictures");
    engine::Pixels picture{40, 30, std::vector<uint8_t>(40 * 30 * 4, 200)};
    std::vector<uint8_t> png = engine::Png::Encode(picture);
    ASSERT_GT(png.size(), 60u);
    std::ofstream(dir / "pictures" / "cut.png", std::ios::binary)
        .write(reinterpret_cast<char*>(png.data()), 60);
    std::ofstream(dir / "pictures" / "junk.png") << "not a picture at all";
    TestWorld tw(engine::World::Options{{dir}});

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

struct ClickProbe : engine::Component {
    int hits = 0;
    void Hit() { ++hits; }
    static void Describe(engine::TypeInfo<ClickProbe>& t) { t.Operation("Hit", &ClickProbe::Hit); }
};
ENGINE_REGISTER_COMPONENT(ClickProbe)

TEST(Widgets, AuthoredSceneWiresButtonsSlidersAndText) {
    TestWorld tw(FixtureContent());
    ASSERT_TRUE(tw->LoadSceneFile("scenes/widgets.json")) << tw.log().Count("");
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

    tw.Tap({270, 80});
    EXPECT_EQ(probe->hits, 1);

    auto* slider = tw->Find("/Canvas/Volume")->GetComponent<engine::Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 4);
    auto* fill = tw->Find("/Canvas/Volume/Fill")->GetComponent<engine::RectTransform>();
    EXPECT_FLOAT_EQ(fill->ScreenRect().w, 120);  // 40% of 300
    tw.Tap({120 + 270, 480});                    // 90%
    EXPECT_FLOAT_EQ(slider->value(), 9);
    EXPECT_EQ(probe->hits, 2);  // the authored value-change listener
    auto* fillImage = tw->Find("/Canvas/Volume/Fill")->GetComponent<engine::Image>();
    EXPECT_EQ(fillImage->fillMethod, engine::Image::FillMethod::Vertical);
    EXPECT_FALSE(fillImage->raycastTarget);
}

}  // namespace
