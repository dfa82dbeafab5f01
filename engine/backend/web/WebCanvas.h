// Paints a RenderList on the page's <canvas id="canvas"> through its 2D
// context: the same 540 x 960 logical picture the desktop draws. The canvas's
// CSS box is the letterboxed picture (the page sizes it); its backing store
// follows that box times the device pixel ratio (at most 3), and a transform
// maps logical pixels onto it, so the picture stays sharp on a phone.
//
// Pictures live in the page as one offscreen canvas per engine texture, keyed
// by the texture's never-reused id; a changed texture re-sends only its dirty
// rows (the erase mask changes a few a frame). Tints other than white go
// through a scratch canvas (multiply, then the picture's own alpha). Text is
// the browser's: fillText with its sans-serif font, wrapped by measureText at
// the item's width.
//
// A picture the page downloaded as vector art (WebContent) is never sent:
// the page rasterises its SVG at the resolution it is drawn on the device
// (kept, least recently used dropped past 96 MB). An erasable picture over
// one sends only its mask, at its own resolution, and the page composes the
// sharp picture under it, again only where the mask changed.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderList.h"

namespace engine {

class Camera;

class WebCanvas {
  public:
    WebCanvas();
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // Clears to `background` and draws every item in order; a frame that
    // would draw exactly what the canvas shows is left as it is.
    void Draw(const RenderList& list, const Camera* camera, Color background);

    // Frames painted so far (the others were left as they were).
    uint64_t framesDrawn() const { return _framesDrawn; }

  private:
    // Sends what changed; false for a texture that cannot be drawn.
    bool Prepare(const std::shared_ptr<Texture>& texture);
    // An erasable texture over a vector picture: sends the mask's changes
    // (texture alpha over picture alpha); false to draw its pixels instead.
    bool PrepareMasked(const std::shared_ptr<Texture>& texture, const std::shared_ptr<Texture>& picture);
    void Sweep();
    void SetClip(const std::optional<Rect>& topLeftClip);

    struct Entry {
        std::weak_ptr<Texture> source;
        int width = 0, height = 0;
        // Drawn from the page's vector picture while its pixels are as rasterised.
        bool vector = false;
        // Drawn as that picture under a mask (an erasable picture).
        bool masked = false;
    };
    std::vector<uint8_t> _maskRows;
    // Per item of the frame: it is drawn (on screen, its picture sent).
    std::vector<uint8_t> _drawable;
    // Something went to the page this frame (pixels, a mask, a picture's switch).
    bool _sent = false;
    bool _drawnOnce = false;
    uint64_t _lastSignature = 0;
    uint64_t _framesDrawn = 0;
    std::unordered_map<uint64_t, Entry> _textures;
    bool _clipOn = false;
    Rect _clip;
};

}  // namespace engine
