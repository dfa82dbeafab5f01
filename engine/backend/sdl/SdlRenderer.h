// Paints a RenderList with one SDL renderer onto its current target, 540 x
// 960 logical pixels. World items go through the camera; screen items are
// already in pixels (y up, flipped here to SDL's y down). Pictures are
// tinted with the item colour; a quad without a picture is a filled
// rectangle; text comes from the text cache.
//
// Given the surface a software renderer draws on, pictures are drawn onto it
// here with the bytes SDL would leave: at their own size blended (or, opaque,
// copied) straight in from their pixels (SoftwareBlend) at a fraction of SDL's
// cost; stretched and blended, from a kept stretched copy (SdlStretchCache)
// instead of one made per draw. Flipped or tinted pictures, stretched opaque
// ones and pictures cut by the screen edge or a clip while stretched go
// through SDL, which alone then needs an SDL copy of the picture (the texture
// cache is lazy). See-through filled rectangles (the fade, the shade behind
// panels) are blended in likewise. A picture drawn straight in at its own
// size skips, row by row, what a later such picture's opaque run covers
// (SdlOpaqueRows): the background under a window is not copied to be
// covered at once.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/backend/sdl/SdlOpaqueRows.h"
#include "engine/backend/sdl/SdlStretchCache.h"
#include "engine/backend/sdl/SdlTextCache.h"
#include "engine/backend/sdl/SdlTextureCache.h"
#include "engine/core/Math.h"
#include "engine/render/RenderList.h"

namespace engine {

class Camera;

class SdlRenderer {
  public:
    // `softwareTarget`: the surface `renderer` draws on when it is a software
    // renderer (null otherwise).
    explicit SdlRenderer(SDL_Renderer* renderer, SDL_Surface* softwareTarget = nullptr);

    // Clears to `background` and draws every item in order.
    void Draw(const RenderList& list, const Camera* camera, Color background);
    // Releases what the frame no longer uses (gone textures, stale strings).
    void EndFrame();

    SdlTextureCache& textures() { return _textures; }
    SdlTextCache& text() { return _text; }
    SDL_Renderer* sdl() const { return _renderer; }
    // Off: every picture goes through SDL's blitter (to compare the two).
    void SetDirectBlending(bool on);

    // Screen rectangle (bottom-left origin) to SDL's top-left one.
    static SDL_FRect ToSdl(Rect screen);

  private:
    // One item's place on the screen this frame.
    struct Placed {
        bool visible = false;
        SDL_FRect dest{};
        std::optional<Rect> clip;                 // screen pixels
        SdlTextureCache::Entry* entry = nullptr;  // the picture's properties and SDL copy
        // Drawn straight in at its own size (OwnSizeDirect): its whole-pixel
        // area and the part of it inside the screen and the clip.
        bool ownSize = false;
        SDL_Rect area{};
        SDL_Rect shown{};
    };
    bool Place(const DrawItem& item, const Camera* camera, Placed& out);
    static bool CoversScreen(const DrawItem& item, const Placed& p);
    void DrawQuad(const DrawItem& item, const Placed& p);
    // Draws a picture onto the software target; false leaves it to SDL.
    bool DrawDirect(const DrawItem& item, const Placed& p, SDL_Color tint);
    bool FillDirect(const Placed& p, SDL_Color fill);
    // The whole-pixel area SDL would draw `dest` on; false when it is empty
    // or too far out to be drawn.
    static bool WholePixels(const SDL_FRect& dest, SDL_Rect& area);
    // The whole-pixel area SDL would draw and the part of the target open to
    // it (empty when clipped away); false when drawing directly is off.
    bool DirectArea(const SDL_FRect& dest, SDL_Rect& area, SDL_Rect& bounds) const;
    bool DirectTarget() const;
    bool OwnSizeDirect(const DrawItem& item, Placed& p) const;
    // Fills _holes for the item at `below` from the opaque runs of the
    // own-size pictures drawn after it; false when none covers it.
    bool FindHoles(const RenderList& list, size_t below);
    static SDL_Rect ClipPixels(const Rect& screenClip);
    void DrawText(const DrawItem& item, const SDL_FRect& dest);
    void SetClip(const std::optional<Rect>& screenClip);

    SDL_Renderer* _renderer;
    SDL_Surface* _target;
    bool _directBlending = true;
    SdlTextureCache _textures;
    SdlTextCache _text;
    SdlStretchCache _stretched;
    SdlOpaqueRows _opaque;
    // Per target row, the part the current item need not draw.
    std::vector<SdlOpaqueRows::Run> _holes;
    bool _holesOn = false;
    std::vector<Placed> _placed;
    bool _clipOn = false;
    SDL_Rect _clip{};
};

}  // namespace engine
