/*
 * Turns pointer strokes into changes of a mask, and the mask into the alpha of a private copy of
 * the picture. Build makes both from the current sprite; after that, Update feeds the pointer to
 * the mask, while CollectDraws has Redraw compose the changed part before it queues a quad. Brush
 * positions pass through WorldToMask, so the mask works in its own pixels. The mask collects a
 * dirty rectangle between draws, and Redraw takes and empties it.
 */
#include "engine/erase/ErasableSprite.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"
#include "engine/ui/EventSystem.h"

namespace engine {

void ErasableSprite::Describe(TypeInfo<ErasableSprite>& t) {
    t.Field("sprite", &ErasableSprite::sprite);
    t.Field("color", &ErasableSprite::color);
    t.Field("sortingLayer", &ErasableSprite::sortingLayer);
    t.Field("sortingOrder", &ErasableSprite::sortingOrder);
    t.Field("size", &ErasableSprite::size);
    t.Field("mode", &ErasableSprite::mode);
    t.Field("brushRadius", &ErasableSprite::brushRadius);
    t.Field("brushHardness", &ErasableSprite::brushHardness);
    t.Field("brushSpacing", &ErasableSprite::brushSpacing);
    t.Field("quality", &ErasableSprite::quality);
    t.Field("startErased", &ErasableSprite::startErased);
}

void ErasableSprite::Awake() {
    Build();
}

void ErasableSprite::SetSprite(std::shared_ptr<Sprite> picture) {
    sprite = std::move(picture);
    Build();
}

// Drops the old mask with all its erasure, and ends any stroke, since _lastMaskPoint is in pixels
// of the old mask. The early exit leaves no mask and no texture, which the other methods take as
// having no renderer. _builtFrom is set before that exit, so Update does not rebuild every frame
// for a missing picture.
void ErasableSprite::Build() {
    _builtFrom = sprite;
    _stroking = false;
    _mask.reset();
    _texture.reset();
    if (!sprite || !sprite->texture() || sprite->width() <= 0 || sprite->height() <= 0) return;
    _builtReplaced = sprite->texture()->replaced();

    // Authored settings out of range are named once and replaced, so a bad
    // number cannot throw from every frame's brush.
    const std::string where = "ErasableSprite on '" + gameObject()->Path() + "': ";
    // Written as a negated range test so that NaN fails it too.
    if (!(quality > 0 && quality <= 1)) {
        Log::Error(where + "quality " + std::to_string(quality) + " is outside (0, 1], using 1");
        quality = 1;
    }
    if (!(brushRadius > 0) || !std::isfinite(brushRadius)) {
        Log::Error(where + "brushRadius " + std::to_string(brushRadius) + " is not above 0, using 24");
        brushRadius = 24;
    }
    if (!(brushHardness >= 0 && brushHardness <= 1)) {
        Log::Error(where + "brushHardness " + std::to_string(brushHardness) + " is outside 0..1, using 0.5");
        brushHardness = 0.5f;
    }
    if (!(brushSpacing > 0 && brushSpacing <= 1)) {
        Log::Error(where + "brushSpacing " + std::to_string(brushSpacing) + " is outside (0, 1], using 0.25");
        brushSpacing = 0.25f;
    }

    const int pw = sprite->width(), ph = sprite->height();
    // Rounds to the nearest pixel, at least 1: a width of 101 at quality 0.5 gives 51, and a width
    // of 1 at 0.25 gives 1 rather than an empty mask, which EraseMask refuses.
    const int mw = std::max(1, static_cast<int>(std::lround(static_cast<float>(pw) * quality)));
    const int mh = std::max(1, static_cast<int>(std::lround(static_cast<float>(ph) * quality)));
    const Texture& src = *sprite->texture();
    const RectInt r = sprite->rect();
    // Visibility per mask pixel from the picture pixel under its centre.
    std::vector<uint8_t> alpha(static_cast<size_t>(mw) * mh);
    std::vector<int> columns(static_cast<size_t>(mw));
    // The columns are the same in every row, so they are worked out once. With 10 picture pixels
    // and 4 mask pixels, the centres 1.25, 3.75, 6.25 and 8.75 pick columns 1, 3, 6 and 8.
    for (int i = 0; i < mw; ++i) columns[i] = std::min(pw - 1, static_cast<int>((i + 0.5) * pw / mw));
    for (int j = 0; j < mh; ++j) {
        int py = std::min(ph - 1, static_cast<int>((j + 0.5) * ph / mh));
        const uint8_t* row = src.PixelAt(r.x, r.y + py);
        uint8_t* out = alpha.data() + static_cast<size_t>(j) * mw;
        for (int i = 0; i < mw; ++i) out[i] = row[static_cast<size_t>(columns[i]) * 4 + 3];
    }
    _mask.emplace(mw, mh, alpha, EraseMask::kDefaultVisibleAlpha,
                  startErased ? EraseMask::kErased : EraseMask::kIntact);
    _mask->TakeDirtyRect();
    _mask->ClearMaskChanged();
    _texture = std::make_shared<Texture>(pw, ph);
    // Composed with the first draw or texture() (see Redraw).
    _mask->MarkChanged();
}

float ErasableSprite::progress() const {
    return _mask ? static_cast<float>(_mask->Progress()) : 0.0f;
}

void ErasableSprite::FillMask(Color fill) {
    if (!_mask)
        throw NullReferenceError("ErasableSprite on '" + gameObject()->Path() + "' has no renderer yet");
    const float a = std::clamp(fill.a, 0.0f, 1.0f);
    // Alpha is how much to erase, while the mask holds what remains: 1 gives 0, 0 gives 255, and
    // 0.5 rounds to 128 and gives 127.
    _mask->Fill(static_cast<uint8_t>(255 - static_cast<int>(std::lround(a * 255.0f))));
}

Vec2 ErasableSprite::drawnSize() const {
    Vec2 s = size;
    // The sprite's size steps in only when both axes are zero. A size with one zero axis stays as
    // it is, and then nothing is drawn or stamped.
    if (s.x == 0 && s.y == 0 && sprite) s = sprite->size();
    Vec3 scale = transform().lossyScale();
    return {std::fabs(s.x * scale.x), std::fabs(s.y * scale.y)};
}

Bounds ErasableSprite::bounds() const {
    Vec2 s = drawnSize();
    return {transform().position(), {s.x / 2, s.y / 2, 0}};
}

// Points outside the picture are not clamped, so a stroke can enter from beyond the edge. For a
// picture at the origin, drawn 100 by 50 with a 200 by 100 mask, world (25, 0) gives u 0.75 and v
// 0.5, so mask point (150, 50).
Vec2 ErasableSprite::WorldToMask(Vec2 world) const {
    if (!_mask) return {};
    const Vec2 s = drawnSize();
    if (s.x <= 0 || s.y <= 0) return {};
    const Vec3 p = transform().position();
    const Vec3 scale = transform().lossyScale();
    float u = (world.x - (p.x - s.x / 2)) / s.x;  // 0 at the left edge
    float v = ((p.y + s.y / 2) - world.y) / s.y;  // 0 at the top edge
    if (scale.x < 0) u = 1 - u;                   // drawn mirrored
    if (scale.y < 0) v = 1 - v;
    return {u * static_cast<float>(_mask->Width()), v * static_cast<float>(_mask->Height())};
}

EraseMask::Mode ErasableSprite::MaskMode() const {
    return mode == BrushMode::Restore ? EraseMask::Mode::Restore : EraseMask::Mode::Erase;
}

// Reads _mask without a check, so callers must have made sure it exists.
EraseMask::Brush ErasableSprite::MaskBrush() const {
    const Vec2 s = drawnSize();
    // World units to mask pixels; the mean of both axes under a non-uniform scale.
    float perUnit = 0.5f * (static_cast<float>(_mask->Width()) / std::max(s.x, 1e-6f) +
                            static_cast<float>(_mask->Height()) / std::max(s.y, 1e-6f));
    EraseMask::Brush b;
    // A 256 by 256 mask drawn at 512 by 512 units has 0.5 mask pixels per unit, so radius 24
    // becomes 12. The lower limit keeps a radius of 0 from making the mask throw.
    b.radius = std::max(brushRadius * perUnit, 1e-3f);
    b.hardness = brushHardness;
    b.spacing = brushSpacing;
    return b;
}

void ErasableSprite::StampAt(Vec2 world) {
    // Without a drawn size WorldToMask returns a default point, and the stamp would land there.
    if (!_mask || drawnSize().x <= 0 || drawnSize().y <= 0) return;
    Vec2 m = WorldToMask(world);
    _mask->Stamp(MaskMode(), m.x, m.y, MaskBrush());
    _lastMaskPoint = m;
}

void ErasableSprite::StrokeBetween(Vec2 fromWorld, Vec2 toWorld) {
    if (!_mask || drawnSize().x <= 0 || drawnSize().y <= 0) return;
    Vec2 a = WorldToMask(fromWorld), b = WorldToMask(toWorld);
    _mask->Stroke(MaskMode(), a.x, a.y, b.x, b.y, MaskBrush());
    _lastMaskPoint = b;
}

// The order matters: first the running stroke is extended, then a new press may begin one, and the
// release comes last. So the final segment of a drag is still drawn, and a tap pressed and
// released within one frame leaves one stamp.
void ErasableSprite::FollowPointer() {
    const InputState& in = world().input();
    const bool pressed = in.pressedThisFrame(), released = in.releasedThisFrame(), held = in.held();
    if (!pressed && !_stroking) return;
    const Vec2 screen = in.position();
    const Vec2 point = Camera::ScreenToWorld(Camera::main(), {screen.x, screen.y, 0}).xy();

    if (pressed && released && held) _stroking = false;  // an old press ended and a new one began
    if (_stroking && !pressed) {
        // The stroke goes on from where the pointer was on the picture, even if the picture moved.
        Vec2 m = WorldToMask(point);
        // Stroke stamps its end point even at zero length, so a resting pointer is skipped.
        if (!(m == _lastMaskPoint)) {
            _mask->Stroke(MaskMode(), _lastMaskPoint.x, _lastMaskPoint.y, m.x, m.y, MaskBrush());
            _lastMaskPoint = m;
        }
    }
    if (pressed) {
        // A press on a user-interface element leaves _stroking false, and the whole drag that
        // follows is ignored, even once it moves onto the picture.
        _stroking = !EventSystem::IsPointerOverUIObject(world(), screen);
        if (_stroking) StampAt(point);
    }
    if (released && !held) _stroking = false;
}

void ErasableSprite::Update() {
    // The sprite is compared by pointer. The second test runs only when a texture was built, which
    // means the sprite was not null then.
    if (sprite != _builtFrom || (_texture && sprite->texture()->replaced() != _builtReplaced)) Build();
    if (!_mask) return;
    if (drawnSize().x > 0 && drawnSize().y > 0) FollowPointer();
    if (maskChanged) {
        _mask->MarkChanged();
        maskChanged = false;
    }
}

void ErasableSprite::OnDisable() {
    // Enabling again while the pointer is still held does not resume the stroke; it takes a new
    // press.
    _stroking = false;
}

void ErasableSprite::Redraw() {
    if (!_mask) return;
    // Also handled here, so a request made after Update still shows in this draw.
    if (maskChanged) {
        _mask->MarkChanged();
        maskChanged = false;
    }
    if (!_mask->MaskChanged()) return;
    _mask->ClearMaskChanged();
    const EraseMask::Rect m = _mask->TakeDirtyRect();
    if (m.Empty()) return;
    // Mask rectangle to the picture pixels that sample it (nearest mask pixel).
    const int pw = _texture->width(), ph = _texture->height();
    const int mw = _mask->Width(), mh = _mask->Height();
    // Start rounds down and end rounds up, so no picture pixel that samples a changed mask pixel
    // is missed. With 10 picture and 4 mask pixels, mask column 1 gives pixels 2 to 4; 3 and 4
    // sample it, and 2 is merely composed again. The 64-bit product avoids overflow.
    auto lo = [](int v, int pic, int msk) { return static_cast<int>(static_cast<int64_t>(v) * pic / msk); };
    auto hi = [](int v, int pic, int msk) {
        return static_cast<int>((static_cast<int64_t>(v) * pic + msk - 1) / msk);
    };
    const int x0 = lo(m.x, pw, mw), y0 = lo(m.y, ph, mh);
    const int x1 = std::min(pw, hi(m.x + m.width, pw, mw)), y1 = std::min(ph, hi(m.y + m.height, ph, mh));
    Compose({x0, y0, x1 - x0, y1 - y0});
}

void ErasableSprite::Compose(RectInt rect) {
    rect = RectInt::Intersect(rect, {0, 0, _texture->width(), _texture->height()});
    if (rect.Empty()) return;
    const Texture& src = *sprite->texture();
    const RectInt from = sprite->rect();
    const int pw = _texture->width(), ph = _texture->height();
    const int mw = _mask->Width(), mh = _mask->Height();
    const auto data = _mask->Data();
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const uint8_t* maskRow = data.data() + static_cast<size_t>(y * mh / ph) * mw;
        const uint8_t* in = src.PixelAt(from.x + rect.x, from.y + y);
        uint8_t* out = _texture->PixelAt(rect.x, y);
        for (int x = rect.x; x < rect.x + rect.w; ++x, in += 4, out += 4) {
            const unsigned m = mw == pw ? maskRow[x] : maskRow[x * mw / pw];
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            // Starts from the source alpha, not the last result, so restoring brings back the
            // exact original: mask 255 leaves 200 at 200. Adding 127 rounds to nearest: 200 under
            // mask 128 gives 100.
            out[3] = static_cast<uint8_t>((in[3] * m + 127) / 255);
        }
    }
    _texture->MarkDirty(rect.x, rect.y, rect.w, rect.h);
}

void ErasableSprite::CollectDraws(RenderList& list) {
    if (!_texture) return;
    // Runs before the size and colour test, so pending changes are composed even when no quad is
    // queued.
    Redraw();
    Vec2 s = drawnSize();
    if (s.x <= 0 || s.y <= 0 || color.a <= 0) return;
    DrawItem item = DrawItem::WorldQuad(*this, s, color, sortingLayer, sortingOrder);
    item.texture = _texture;
    item.source = {0, 0, _texture->width(), _texture->height()};
    // The source rectangle above fits the picture's own texture only when the sprite covers all of
    // it. A sprite cut from a larger texture leaves this field alone.
    if (const auto& picture = sprite->texture();
        picture && sprite->rect() == RectInt{0, 0, picture->width(), picture->height()})
        item.unmasked = picture;
    list.Add(std::move(item));
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT_NAMED(engine::ErasableSprite, "ErasableSprite")
