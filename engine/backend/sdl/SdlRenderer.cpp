/*
 * Turns a RenderList into pixels in two passes. Draw first places every item, finding its SDL
 * rectangle, clip and cache entry, and only then paints, because skipping hidden parts needs the
 * positions of later items. Each picture or see-through fill is offered to the direct path, which
 * writes to the software target itself, and falls to SDL when that path returns false. SDL queues
 * its own drawing, so the direct path flushes the queue before touching pixels to keep the items
 * in order. EndFrame must follow each frame so that the caches age.
 */
#include "engine/backend/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/backend/sdl/SoftwareBlend.h"
#include "engine/core/Input.h"
#include "engine/render/Camera.h"

namespace engine {

namespace {
// For example 0.5 gives 127.5 + 0.5 = 128, and an alpha of 0.999 already gives 255, which the
// opacity tests here count as opaque.
Uint8 ToByte(float v) {
    // Clamped to [0, 255] first, where adding a half and truncating rounds to the nearest byte.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* softwareTarget)
    : _renderer(renderer), _target(softwareTarget), _textures(renderer), _text(renderer) {
    SetDirectBlending(true);
}

// Without a software target the texture cache is never made lazy, whatever the flag says, since
// SDL then draws every picture itself.
void SdlRenderer::SetDirectBlending(bool on) {
    _directBlending = on;
    // Drawing straight from the pictures' pixels, SDL needs a copy only of those it draws itself.
    _textures.SetLazy(on && _target);
}

// The y of the result is the top edge: on a screen 960 high, a rectangle at y 100 with height 50
// lands at 960 - 100 - 50 = 810.
SDL_FRect SdlRenderer::ToSdl(Rect s) {
    return {s.x, static_cast<float>(Screen::height) - s.y - s.h, s.w, s.h};
}

// Rounds outward so that partly covered pixels stay inside the clip: x 10.3 with width 5.4 ends at
// 15.7 and becomes 10 to 16, a width of 6.
SDL_Rect SdlRenderer::ClipPixels(const Rect& screenClip) {
    SDL_FRect f = ToSdl(screenClip);
    return {static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)),
            static_cast<int>(std::ceil(f.x + f.w) - std::floor(f.x)),
            static_cast<int>(std::ceil(f.y + f.h) - std::floor(f.y))};
}

// Skips the SDL call when the clip is unchanged. _clip and _clipOn must mirror SDL's state,
// because DirectArea cuts direct drawing by them and does not ask SDL.
void SdlRenderer::SetClip(const std::optional<Rect>& screenClip) {
    if (!screenClip) {
        if (_clipOn) SDL_RenderSetClipRect(_renderer, nullptr);
        _clipOn = false;
        return;
    }
    const SDL_Rect r = ClipPixels(*screenClip);
    if (_clipOn && SDL_RectEquals(&r, &_clip)) return;
    SDL_RenderSetClipRect(_renderer, &r);
    _clip = r;
    _clipOn = true;
}

// Fills `out` for one item and returns whether it can show at all. `out` is reused from earlier
// frames, so clip and entry are set afresh before they are read. An item with an empty clip is
// dropped here and never reaches SetClip.
bool SdlRenderer::Place(const DrawItem& item, const Camera* camera, Placed& out) {
    const bool world = item.space == DrawItem::Space::World;
    Rect screen = world ? WorldToScreenRect(camera, item.dest) : item.dest;
    out.clip = item.clip;
    if (out.clip && world) out.clip = WorldToScreenRect(camera, *out.clip);
    if (out.clip && (out.clip->w <= 0 || out.clip->h <= 0)) return false;
    // Only quads are dropped for lying off the screen: DrawText does not cut a string to its
    // rectangle, so text may reach the screen from a rectangle outside it.
    if (item.kind == DrawItem::Kind::Quad &&
        (screen.xMax() < 0 || screen.x > Screen::width || screen.yMax() < 0 || screen.y > Screen::height))
        return false;
    out.dest = ToSdl(screen);
    out.entry = nullptr;
    if (item.kind == DrawItem::Kind::Quad && item.texture) {
        // The entry pointer stays in _placed until the painting pass is over, so the texture cache
        // must keep the entry alive for that long. Sweep therefore belongs in EndFrame and not
        // inside Draw.
        out.entry = _textures.Prepare(item.texture);
        if (!out.entry || item.source.Empty()) return false;
    }
    return true;
}

// A wrong true here loses everything drawn earlier, including the clear, so any doubt about clip,
// alpha, texture or source rectangle answers false.
bool SdlRenderer::CoversScreen(const DrawItem& item, const Placed& p) {
    // An opaque quad over every pixel, unclipped: nothing under it shows.
    if (item.kind != DrawItem::Kind::Quad || p.clip || ToByte(item.color.a) != 255) return false;
    if (item.texture && !(p.entry && p.entry->opaque)) return false;
    if (item.texture && (item.source.x != 0 || item.source.y != 0 || item.source.w != item.texture->width() ||
                         item.source.h != item.texture->height()))
        return false;
    // SDL covers the pixels whose centres lie inside the rectangle.
    return p.dest.x <= 0.5f && p.dest.y <= 0.5f && p.dest.x + p.dest.w >= Screen::width - 0.5f &&
           p.dest.y + p.dest.h >= Screen::height - 0.5f;
}

void SdlRenderer::Draw(const RenderList& list, const Camera* camera, Color background) {
    // The clip may have been changed from outside since the last frame, so SDL's clip and the
    // _clipOn mirror are brought to a known state together.
    SDL_RenderSetClipRect(_renderer, nullptr);
    _clipOn = false;

    // Place every item; the last one that covers the whole screen opaquely
    // hides the clear and everything before it.
    const auto& items = list.items();
    _placed.resize(items.size());
    size_t start = 0;
    bool covered = false;
    for (size_t i = 0; i < items.size(); ++i) {
        Placed& p = _placed[i];
        p.visible = Place(items[i], camera, p);
        p.ownSize = p.visible && OwnSizeDirect(items[i], p);
        // Later covers overwrite earlier ones: with covers at items 0 and 7, painting starts at 7,
        // and that item is itself drawn.
        if (p.visible && CoversScreen(items[i], p)) {
            start = i;
            covered = true;
        }
    }
    if (!covered) {
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, ToByte(background.r), ToByte(background.g), ToByte(background.b),
                               255);
        SDL_RenderClear(_renderer);
    }

    for (size_t i = start; i < items.size(); ++i) {
        const Placed& p = _placed[i];
        if (!p.visible) continue;
        // Must come before the draw calls, since both SDL and DirectArea rely on the current clip.
        SetClip(p.clip);
        // Only a picture drawn at its own size can leave out hidden parts. The flag is cleared
        // after each item so that the next one does not use holes worked out for this one.
        _holesOn = p.ownSize && FindHoles(list, i);
        if (items[i].kind == DrawItem::Kind::Quad)
            DrawQuad(items[i], p);
        else
            DrawText(items[i], p.dest);
        _holesOn = false;
    }
    SetClip(std::nullopt);
}

// Direct drawing writes 32-bit ARGB words, so it needs exactly that surface format. While a render
// target is set, SDL's output goes to that texture and not to _target.
bool SdlRenderer::DirectTarget() const {
    return _target && _directBlending && _target->format->format == SDL_PIXELFORMAT_ARGB8888 &&
           !SDL_GetRenderTarget(_renderer);
}

// Sets p.area and p.shown when true. FindHoles leaves pixels below undrawn on the strength of this
// answer, so these conditions must stay at least as strict as those in DrawDirect; loosening them
// alone would leave gaps. One-colour pictures are excluded because DrawQuad fills them as
// rectangles.
bool SdlRenderer::OwnSizeDirect(const DrawItem& item, Placed& p) const {
    // The conditions under which DrawQuad blends or copies the picture
    // straight in at its own size, untinted.
    if (item.kind != DrawItem::Kind::Quad || !item.texture || !p.entry || p.entry->uniform || item.flipX ||
        item.flipY || !DirectTarget())
        return false;
    const Color& c = item.color;
    if (ToByte(c.r) != 255 || ToByte(c.g) != 255 || ToByte(c.b) != 255 || ToByte(c.a) != 255) return false;
    const RectInt& source = item.source;
    if (!(RectInt::Intersect(source, {0, 0, item.texture->width(), item.texture->height()}) == source))
        return false;
    // The sizes are compared after cutting to whole pixels, so a destination 64.9 wide still
    // matches a source 64 wide.
    if (!WholePixels(p.dest, p.area) || p.area.w != source.w || p.area.h != source.h) return false;
    SDL_Rect bounds{0, 0, _target->w, _target->h};
    if (p.clip) {
        // The clip is worked out from the item because SetClip has not run for it yet. Both use
        // ClipPixels, so this area agrees with the one DirectArea later allows.
        const SDL_Rect clip = ClipPixels(*p.clip);
        if (!SDL_IntersectRect(&bounds, &clip, &bounds)) bounds = {};
    }
    if (!SDL_IntersectRect(&p.area, &bounds, &p.shown)) p.shown = {};
    return true;
}

// Keeps one interval per target row, the widest from a single later picture; intervals are not
// joined. With [0, 100) from one picture and [100, 250) from another, only [100, 250) is skipped
// and the rest is painted twice, which costs time but does not alter the result.
bool SdlRenderer::FindHoles(const RenderList& list, size_t below) {
    // Where a later picture's opaque run covers this one's rows, that part
    // is drawn over whole: note the widest such run in each row.
    const auto& items = list.items();
    const SDL_Rect& mine = _placed[below].shown;
    if (mine.w <= 0 || mine.h <= 0) return false;
    bool any = false;
    for (size_t j = below + 1; j < items.size(); ++j) {
        const Placed& over = _placed[j];
        SDL_Rect both;
        // Intersecting with `shown` respects the later picture's own clip: what it does not paint
        // must not become a hole.
        if (!over.ownSize || !SDL_IntersectRect(&mine, &over.shown, &both)) continue;
        const std::vector<SdlOpaqueRows::Run>* runs = _opaque.Get(*items[j].texture);
        // A new or changing picture has no runs yet, so what lies under it is simply drawn in
        // full.
        if (!runs) continue;
        if (!any) {
            // Cleared at the first covering picture only. When none is found the old holes remain,
            // but the false result keeps them from being read.
            _holes.assign(static_cast<size_t>(_target->h), {});
            any = true;
        }
        const RectInt& source = items[j].source;
        for (int y = both.y; y < both.y + both.h; ++y) {
            const SdlOpaqueRows::Run& run = (*runs)[static_cast<size_t>(source.y + y - over.area.y)];
            // Moves the run from picture to target coordinates and cuts it to the shared area. A
            // run [10, 50) with source.x 8 and area.x 200 becomes [202, 242). If nothing is left,
            // end - begin is zero or negative and the hole stays as it was.
            const int begin = std::max(over.area.x + run.begin - source.x, both.x);
            const int end = std::min(over.area.x + run.end - source.x, both.x + both.w);
            SdlOpaqueRows::Run& hole = _holes[static_cast<size_t>(y)];
            if (end - begin > hole.end - hole.begin) hole = {begin, end};
        }
    }
    return any;
}

// Chooses the cheapest way to draw: a filled rectangle for no picture or a one-colour one, then
// the direct path, then SDL. The clip must already be set.
void SdlRenderer::DrawQuad(const DrawItem& item, const Placed& p) {
    const Color& c = item.color;
    const SdlTextureCache::Entry* e = p.entry;
    if (!item.texture || e->uniform) {
        // A one-colour picture tinted is one colour too: a filled rectangle.
        SDL_Color fill{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
        if (item.texture) {
            // Adding 127 rounds the product to the nearest byte, and a factor of 255 leaves the
            // other unchanged: (128 * 255 + 127) / 255 is 128.
            auto mul = [](Uint8 a, Uint8 b) { return static_cast<Uint8>((a * b + 127) / 255); };
            fill = {mul(fill.r, e->color.r), mul(fill.g, e->color.g), mul(fill.b, e->color.b),
                    mul(fill.a, e->color.a)};
        }
        if (fill.a == 0) return;
        // Opaque fills need no blending and go to SDL.
        if (fill.a != 255 && FillDirect(p, fill)) return;
        SDL_SetRenderDrawBlendMode(_renderer, fill.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(_renderer, fill.r, fill.g, fill.b, fill.a);
        SDL_RenderFillRectF(_renderer, &p.dest);
        return;
    }
    const Uint8 alpha = ToByte(c.a);
    if (!item.flipX && !item.flipY && DrawDirect(item, p, {ToByte(c.r), ToByte(c.g), ToByte(c.b), alpha}))
        return;
    // With a lazy cache, this is where a picture that the direct path refused gets its SDL
    // texture; if there is none, the item is left out.
    SDL_Texture* t = _textures.Copy(*p.entry);
    if (!t) return;
    // Copying without blending gives the same pixels only if neither the picture nor the item's
    // alpha lets anything through.
    SDL_SetTextureBlendMode(t, e->opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t, ToByte(c.r), ToByte(c.g), ToByte(c.b));
    SDL_SetTextureAlphaMod(t, alpha);
    const SDL_Rect src{item.source.x, item.source.y, item.source.w, item.source.h};
    int flip = (item.flipX ? SDL_FLIP_HORIZONTAL : 0) | (item.flipY ? SDL_FLIP_VERTICAL : 0);
    if (flip)
        SDL_RenderCopyExF(_renderer, t, &src, &p.dest, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    else
        SDL_RenderCopyF(_renderer, t, &src, &p.dest);
}

// The negated test also turns away NaN, for which each comparison is false. Casting cuts toward
// zero, so x -0.5 becomes 0, and a width of 0.9 becomes 0 and returns false.
bool SdlRenderer::WholePixels(const SDL_FRect& d, SDL_Rect& area) {
    if (!(std::fabs(d.x) < 1e6f && std::fabs(d.y) < 1e6f && d.w < 1e6f && d.h < 1e6f)) return false;
    // SDL's software renderer cuts the destination down to whole pixels.
    area = {static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.w), static_cast<int>(d.h)};
    return area.w > 0 && area.h > 0;
}

// An empty `bounds` with a true result means that nothing can show; callers must take that as done
// and not hand the item to SDL.
bool SdlRenderer::DirectArea(const SDL_FRect& d, SDL_Rect& area, SDL_Rect& bounds) const {
    if (!DirectTarget() || !WholePixels(d, area)) return false;
    bounds = {0, 0, _target->w, _target->h};
    if (_clipOn && !SDL_IntersectRect(&bounds, &_clip, &bounds)) bounds = {};
    return true;
}

// True means that the item is finished, also when no pixel of it is visible; false asks DrawQuad
// to draw it through SDL. Two cases are handled: own size, blended from the picture's pixels, and
// stretched, blended from the copy kept in SdlStretchCache.
bool SdlRenderer::DrawDirect(const DrawItem& item, const Placed& p, SDL_Color tint) {
    SDL_Rect area, bounds;
    if (!DirectArea(p.dest, area, bounds)) return false;
    const Texture& texture = *item.texture;
    const RectInt source = RectInt::Intersect(item.source, {0, 0, texture.width(), texture.height()});
    if (!(source == item.source)) return false;
    if (bounds.w <= 0) return true;  // clipped away
    const bool untinted = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
    auto* pixels = static_cast<uint32_t*>(_target->pixels);
    // The pitch is in bytes; the stride counts 32-bit pixels.
    const int stride = _target->pitch / 4;

    const bool opaque = p.entry->opaque && tint.a == 255;
    if (area.w == source.w && area.h == source.h) {
        // At its own size a copy is a plain per-pixel blend; an opaque
        // picture's pixels all take the blend's copying path, which leaves
        // SDL's unblended copy of its ARGB words.
        if (!untinted) return false;
        SDL_Rect visible;
        if (!SDL_IntersectRect(&area, &bounds, &visible)) return true;
        SDL_RenderFlush(_renderer);  // what SDL has queued lies underneath
        if (SDL_MUSTLOCK(_target) && SDL_LockSurface(_target) != 0) return false;
        // Takes target coordinates and finds the matching picture pixel, so the whole area and
        // single row pieces go through the same code.
        auto draw = [&](int x, int y, int w, int h) {
            const uint8_t* from = texture.PixelAt(source.x + x - area.x, source.y + y - area.y);
            BlendRgbaOntoArgb(from, texture.width(), pixels + static_cast<size_t>(y) * stride + x, stride, w,
                              h);
        };
        if (!_holesOn) {
            draw(visible.x, visible.y, visible.w, visible.h);
        } else {
            // Row by row around what a later opaque picture covers.
            const int left = visible.x, right = visible.x + visible.w;
            for (int y = visible.y; y < visible.y + visible.h; ++y) {
                const SdlOpaqueRows::Run& hole = _holes[static_cast<size_t>(y)];
                // An unset hole {0, 0} clamps to an empty interval, and the row is drawn whole.
                // With left 0, right 540 and hole [100, 400), the pieces drawn are [0, 100) and
                // [400, 540).
                const int begin = std::clamp(hole.begin, left, right),
                          end = std::clamp(hole.end, left, right);
                if (begin >= end) {
                    draw(left, y, right - left, 1);
                    continue;
                }
                if (begin > left) draw(left, y, begin - left, 1);
                if (end < right) draw(end, y, right - end, 1);
            }
        }
        if (SDL_MUSTLOCK(_target)) SDL_UnlockSurface(_target);
        return true;
    }
    if (opaque) return false;  // SDL stretches it without blending

    // Stretched, SDL scales the picture into a scratch surface and blends
    // that; the cache keeps the scaled picture. Cut by the screen edge or a
    // clip, SDL scales differently, so that stays with SDL.
    SDL_Rect inside;
    // The kept copies are made with SDL's linear stretch, so a picture with another scale mode
    // would look different if drawn from them.
    if (p.entry->scaleMode != SDL_ScaleModeLinear || !SDL_IntersectRect(&area, &bounds, &inside) ||
        !SDL_RectEquals(&inside, &area))
        return false;
    // The surface belongs to the cache and must not be freed here.
    SDL_Surface* scaled = _stretched.Get(texture, source, area.w, area.h);
    if (!scaled) return false;
    SDL_RenderFlush(_renderer);
    if (untinted) {
        if (SDL_MUSTLOCK(_target) && SDL_LockSurface(_target) != 0) return false;
        BlendArgbOntoArgb(static_cast<const uint32_t*>(scaled->pixels), scaled->pitch / 4,
                          pixels + static_cast<size_t>(area.y) * stride + area.x, stride, area.w, area.h);
        if (SDL_MUSTLOCK(_target)) SDL_UnlockSurface(_target);
        return true;
    }
    // Tinted or faded: SDL's own modulating blitter, as it would blend its scratch surface.
    SDL_SetSurfaceColorMod(scaled, tint.r, tint.g, tint.b);
    SDL_SetSurfaceAlphaMod(scaled, tint.a);
    // These settings stay on the kept surface. That does no harm to later draws: the untinted path
    // reads the pixels directly, and each tinted draw sets colour, alpha and blend mode again.
    SDL_SetSurfaceBlendMode(scaled, SDL_BLENDMODE_BLEND);
    // SDL_BlitSurface obeys the target surface's own clip rectangle. The area was already found to
    // lie wholly inside the bounds, so no clip is needed.
    SDL_SetClipRect(_target, nullptr);
    // A copy, because SDL_BlitSurface writes the final rectangle back into its argument.
    SDL_Rect to = area;
    return SDL_BlitSurface(scaled, nullptr, _target, &to) == 0;
}

// Blends a see-through rectangle into the target. As in DrawDirect, true covers the case where
// nothing is visible, so DrawQuad does not repeat it through SDL.
bool SdlRenderer::FillDirect(const Placed& p, SDL_Color fill) {
    SDL_Rect area, bounds;
    if (!DirectArea(p.dest, area, bounds)) return false;
    SDL_Rect visible;
    if (bounds.w <= 0 || !SDL_IntersectRect(&area, &bounds, &visible)) return true;
    SDL_RenderFlush(_renderer);
    if (SDL_MUSTLOCK(_target) && SDL_LockSurface(_target) != 0) return false;
    const int stride = _target->pitch / 4;
    BlendFillArgb(
        static_cast<uint32_t*>(_target->pixels) + static_cast<size_t>(visible.y) * stride + visible.x, stride,
        visible.w, visible.h, fill.r, fill.g, fill.b, fill.a);
    if (SDL_MUSTLOCK(_target)) SDL_UnlockSurface(_target);
    return true;
}

// Alignment values count row by row from the upper left: 5 gives column 2 and row 1, right and
// middle.
void SdlRenderer::DrawText(const DrawItem& item, const SDL_FRect& dest) {
    const int a = static_cast<int>(item.align);
    const int column = a % 3;  // 0 left, 1 centre, 2 right
    const int row = a / 3;     // 0 upper, 1 middle, 2 lower
    auto line = column == 0   ? SdlTextCache::LineAlign::Left
                : column == 1 ? SdlTextCache::LineAlign::Center
                              : SdlTextCache::LineAlign::Right;
    SdlTextCache::Rendered r =
        _text.Get(item.text, item.fontSize, item.bold, static_cast<int>(std::lround(dest.w)), line);
    if (!r.texture) return;
    const Color& c = item.color;
    // The cache renders strings in white, so the colour modulation gives the wanted colour and one
    // texture serves a string in every colour.
    SDL_SetTextureColorMod(r.texture, ToByte(c.r), ToByte(c.g), ToByte(c.b));
    SDL_SetTextureAlphaMod(r.texture, ToByte(c.a));
    const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
    // A string wider than its rectangle sticks out on both sides when centred: width 140 in 100
    // starts 20 pixels further left.
    float x = column == 0 ? dest.x : column == 1 ? dest.x + (dest.w - w) / 2 : dest.x + dest.w - w;
    float y = row == 0 ? dest.y : row == 1 ? dest.y + (dest.h - h) / 2 : dest.y + dest.h - h;
    // Whole pixels keep glyphs crisp.
    SDL_FRect out{std::round(x), std::round(y), w, h};
    SDL_RenderCopyF(_renderer, r.texture, nullptr, &out);
}

// Call once per frame, after drawing. The caches count frames by these calls, and _opaque would
// never measure a picture without them.
void SdlRenderer::EndFrame() {
    _textures.Sweep();
    _text.EndFrame();
    _stretched.EndFrame();
    _opaque.EndFrame();
}

}  // namespace engine
