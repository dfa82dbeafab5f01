#include "engine/backend/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/render/Camera.h"

namespace engine {

namespace {
Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Rect WorldToScreenRect(const Camera* camera, Rect r) {
    Vec3 a = Camera::WorldToScreen(camera, {r.x, r.y, 0});
    Vec3 b = Camera::WorldToScreen(camera, {r.xMax(), r.yMax(), 0});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}
}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer)
    : _renderer(renderer), _textures(renderer), _text(renderer) {}

SDL_FRect SdlRenderer::ToSdl(Rect s) {
    return {s.x, static_cast<float>(Screen::height) - s.y - s.h, s.w, s.h};
}

void SdlRenderer::SetClip(const std::optional<Rect>& screenClip) {
    if (!screenClip) {
        if (_clipOn) SDL_RenderSetClipRect(_renderer, nullptr);
        _clipOn = false;
        return;
    }
    SDL_FRect f = ToSdl(*screenClip);
    SDL_Rect r{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)),
               static_cast<int>(std::ceil(f.x + f.w) - std::floor(f.x)),
               static_cast<int>(std::ceil(f.y + f.h) - std::floor(f.y))};
    if (_clipOn && SDL_RectEquals(&r, &_clip)) return;
    SDL_RenderSetClipRect(_renderer, &r);
    _clip = r;
    _clipOn = true;
}

void SdlRenderer::Draw(const RenderList& list, const Camera* camera, Color background) {
    SDL_RenderSetClipRect(_renderer, nullptr);
    _clipOn = false;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, ToByte(background.r), ToByte(background.g), ToByte(background.b), 255);
    SDL_RenderClear(_renderer);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);

    for (const DrawItem& item : list.items()) {
        const bool world = item.space == DrawItem::Space::World;
        Rect screen = world ? WorldToScreenRect(camera, item.dest) : item.dest;
        std::optional<Rect> clip = item.clip;
        if (clip && world) clip = WorldToScreenRect(camera, *clip);
        if (clip && (clip->w <= 0 || clip->h <= 0)) continue;
        if (item.kind == DrawItem::Kind::Quad &&
            (screen.xMax() < 0 || screen.x > Screen::width || screen.yMax() < 0 || screen.y > Screen::height))
            continue;
        SetClip(clip);
        const SDL_FRect dest = ToSdl(screen);
        if (item.kind == DrawItem::Kind::Quad)
            DrawQuad(item, dest);
        else
            DrawText(item, dest);
    }
    SetClip(std::nullopt);
}

void SdlRenderer::DrawQuad(const DrawItem& item, const SDL_FRect& dest) {
    const Color& c = item.color;
    if (!item.texture) {
        SDL_SetRenderDrawColor(_renderer, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
        SDL_RenderFillRectF(_renderer, &dest);
        return;
    }
    SDL_Texture* t = _textures.Get(item.texture);
    if (!t || item.source.Empty()) return;
    SDL_SetTextureColorMod(t, ToByte(c.r), ToByte(c.g), ToByte(c.b));
    SDL_SetTextureAlphaMod(t, ToByte(c.a));
    const SDL_Rect src{item.source.x, item.source.y, item.source.w, item.source.h};
    int flip = (item.flipX ? SDL_FLIP_HORIZONTAL : 0) | (item.flipY ? SDL_FLIP_VERTICAL : 0);
    if (flip)
        SDL_RenderCopyExF(_renderer, t, &src, &dest, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    else
        SDL_RenderCopyF(_renderer, t, &src, &dest);
}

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
    SDL_SetTextureColorMod(r.texture, ToByte(c.r), ToByte(c.g), ToByte(c.b));
    SDL_SetTextureAlphaMod(r.texture, ToByte(c.a));
    const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
    float x = column == 0 ? dest.x : column == 1 ? dest.x + (dest.w - w) / 2 : dest.x + dest.w - w;
    float y = row == 0 ? dest.y : row == 1 ? dest.y + (dest.h - h) / 2 : dest.y + dest.h - h;
    // Whole pixels keep glyphs crisp.
    SDL_FRect out{std::round(x), std::round(y), w, h};
    SDL_RenderCopyF(_renderer, r.texture, nullptr, &out);
}

void SdlRenderer::EndFrame() {
    _textures.Sweep();
    _text.EndFrame();
}

}  // namespace engine
