#include "engine/backend/web/WebCanvas.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/render/Camera.h"

// clang-format off
EM_JS(void, scrub_canvas_open, (), {
    const W = Module.scrubWeb || (Module.scrubWeb = {});
    const canvas = Module.canvas || document.getElementById('canvas');
    W.canvas = canvas;
    W.ctx = canvas.getContext('2d');
    W.textures = new Map();
    W.scratch = document.createElement('canvas');
    W.scratchCtx = W.scratch.getContext('2d');
    W.clipped = false;
    W.colour = (r, g, b, a) => 'rgba(' + r + ',' + g + ',' + b + ',' + (a / 255) + ')';
});

EM_JS(void, scrub_canvas_begin, (int r, int g, int b), {
    const W = Module.scrubWeb, canvas = W.canvas, ctx = W.ctx;
    const box = canvas.getBoundingClientRect();
    const ratio = Math.min(window.devicePixelRatio || 1, 2);
    const w = Math.max(1, Math.round((box.width || 540) * ratio));
    const h = Math.max(1, Math.round((box.height || 960) * ratio));
    if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
    }
    ctx.setTransform(w / 540, 0, 0, h / 960, 0, 0);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = 'source-over';
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    ctx.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
    ctx.fillRect(0, 0, 540, 960);
    W.clipped = false;
});

EM_JS(void, scrub_canvas_end, (), {
    const W = Module.scrubWeb;
    if (W.clipped) W.ctx.restore();
    W.clipped = false;
});

EM_JS(void, scrub_canvas_upload, (double id, int width, int height, const uint8_t* pixels, int top, int rows), {
    const W = Module.scrubWeb;
    let t = W.textures.get(id);
    if (!t || t.width !== width || t.height !== height) {
        t = document.createElement('canvas');
        t.width = width;
        t.height = height;
        t.ctx2 = t.getContext('2d');
        W.textures.set(id, t);
    }
    const start = pixels + top * width * 4;
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, start, rows * width * 4).slice();
    t.ctx2.putImageData(new ImageData(bytes, width, rows), 0, top);
});

EM_JS(void, scrub_canvas_free, (double id), {
    Module.scrubWeb.textures.delete(id);
});

EM_JS(void, scrub_canvas_clip, (int on, float x, float y, float w, float h), {
    const W = Module.scrubWeb, ctx = W.ctx;
    if (W.clipped) ctx.restore();
    W.clipped = !!on;
    if (!on) return;
    ctx.save();
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
});

EM_JS(void, scrub_canvas_fill, (float x, float y, float w, float h, int r, int g, int b, int a), {
    const W = Module.scrubWeb;
    W.ctx.globalAlpha = 1;
    W.ctx.fillStyle = W.colour(r, g, b, a);
    W.ctx.fillRect(x, y, w, h);
});

EM_JS(void, scrub_canvas_image, (double id, int sx, int sy, int sw, int sh, float x, float y, float w, float h,
                                 int r, int g, int b, int a, int flipX, int flipY), {
    const W = Module.scrubWeb, ctx = W.ctx;
    let source = W.textures.get(id);
    if (!source) return;
    if (r !== 255 || g !== 255 || b !== 255) {
        // Multiply by the tint, then keep only where the picture was.
        const s = W.scratch, sc = W.scratchCtx;
        if (s.width !== sw || s.height !== sh) {
            s.width = sw;
            s.height = sh;
        }
        sc.globalCompositeOperation = 'copy';
        sc.drawImage(source, sx, sy, sw, sh, 0, 0, sw, sh);
        sc.globalCompositeOperation = 'multiply';
        sc.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
        sc.fillRect(0, 0, sw, sh);
        sc.globalCompositeOperation = 'destination-in';
        sc.drawImage(source, sx, sy, sw, sh, 0, 0, sw, sh);
        source = s;
        sx = 0;
        sy = 0;
    }
    ctx.globalAlpha = a / 255;
    if (flipX || flipY) {
        ctx.save();
        ctx.translate(x + (flipX ? w : 0), y + (flipY ? h : 0));
        ctx.scale(flipX ? -1 : 1, flipY ? -1 : 1);
        ctx.drawImage(source, sx, sy, sw, sh, 0, 0, w, h);
        ctx.restore();
    } else {
        ctx.drawImage(source, sx, sy, sw, sh, x, y, w, h);
    }
    ctx.globalAlpha = 1;
});

EM_JS(void, scrub_canvas_text, (const char* utf8, int size, int bold, float x, float y, float w, float h,
                                int column, int row, int r, int g, int b, int a), {
    const W = Module.scrubWeb, ctx = W.ctx;
    const text = UTF8ToString(utf8);
    ctx.font = (bold ? 'bold ' : "") + size + 'px "DejaVu Sans", Verdana, sans-serif';
    // Lines as SDL_ttf wraps them: at newlines, and between words at the width.
    const lines = [];
    for (const paragraph of text.split('\n')) {
        if (w <= 0) {
            lines.push(paragraph);
            continue;
        }
        let line = "";
        for (const word of paragraph.split(' ')) {
            const next = line === "" ? word : line + ' ' + word;
            if (line !== "" && ctx.measureText(next).width > w) {
                lines.push(line);
                line = word;
            } else {
                line = next;
            }
        }
        lines.push(line);
    }
    const lineHeight = Math.round(size * 1.17);
    const blockHeight = lines.length * lineHeight;
    let top = row === 0 ? y : row === 1 ? y + (h - blockHeight) / 2 : y + h - blockHeight;
    ctx.globalAlpha = 1;
    ctx.fillStyle = W.colour(r, g, b, a);
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = column === 0 ? 'left' : column === 1 ? 'center' : 'right';
    const anchor = column === 0 ? x : column === 1 ? x + w / 2 : x + w;
    const ascent = Math.round(size * 0.93);
    for (const line of lines) {
        ctx.fillText(line, Math.round(anchor), Math.round(top) + ascent);
        top += lineHeight;
    }
});
// clang-format on

namespace engine {

namespace {
int ToByte(float v) {
    return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Screen rectangle (origin bottom-left, y up) to the canvas's top-left one.
Rect TopLeft(Rect s) {
    return {s.x, static_cast<float>(Screen::height) - s.y - s.h, s.w, s.h};
}
}  // namespace

WebCanvas::WebCanvas() {
    scrub_canvas_open();
}

WebCanvas::~WebCanvas() {
    for (auto& [id, entry] : _textures) scrub_canvas_free(static_cast<double>(id));
}

bool WebCanvas::Prepare(const std::shared_ptr<Texture>& texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return false;
    auto it = _textures.find(texture->id());
    if (it == _textures.end()) {
        it = _textures.emplace(texture->id(), Entry{texture, texture->width(), texture->height()}).first;
        texture->MarkAllDirty();
    }
    RectInt dirty = texture->TakeDirty();
    // Whole rows: one typed-array view of the pixels, no repacking here.
    if (!dirty.Empty())
        scrub_canvas_upload(static_cast<double>(texture->id()), texture->width(), texture->height(),
                            texture->data(), dirty.y, dirty.h);
    return true;
}

void WebCanvas::Sweep() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second.source.expired()) {
            scrub_canvas_free(static_cast<double>(it->first));
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void WebCanvas::SetClip(const std::optional<Rect>& clip) {
    if (!clip) {
        if (_clipOn) scrub_canvas_clip(0, 0, 0, 0, 0);
        _clipOn = false;
        return;
    }
    if (_clipOn && *clip == _clip) return;
    scrub_canvas_clip(1, clip->x, clip->y, clip->w, clip->h);
    _clipOn = true;
    _clip = *clip;
}

void WebCanvas::Draw(const RenderList& list, const Camera* camera, Color background) {
    scrub_canvas_begin(ToByte(background.r), ToByte(background.g), ToByte(background.b));
    _clipOn = false;
    for (const DrawItem& item : list.items()) {
        const bool world = item.space == DrawItem::Space::World;
        Rect screen = world ? WorldToScreenRect(camera, item.dest) : item.dest;
        std::optional<Rect> clip = item.clip;
        if (clip && world) clip = WorldToScreenRect(camera, *clip);
        if (clip && (clip->w <= 0 || clip->h <= 0)) continue;
        const Color& c = item.color;
        const int r = ToByte(c.r), g = ToByte(c.g), b = ToByte(c.b), a = ToByte(c.a);
        if (a == 0) continue;
        const Rect dest = TopLeft(screen);
        if (item.kind == DrawItem::Kind::Quad) {
            if (screen.xMax() < 0 || screen.x > Screen::width || screen.yMax() < 0 ||
                screen.y > Screen::height)
                continue;
            if (item.texture && (item.source.Empty() || !Prepare(item.texture))) continue;
            SetClip(clip ? std::optional<Rect>(TopLeft(*clip)) : std::nullopt);
            if (!item.texture) {
                scrub_canvas_fill(dest.x, dest.y, dest.w, dest.h, r, g, b, a);
            } else {
                scrub_canvas_image(static_cast<double>(item.texture->id()), item.source.x, item.source.y,
                                   item.source.w, item.source.h, dest.x, dest.y, dest.w, dest.h, r, g, b, a,
                                   item.flipX, item.flipY);
            }
        } else if (!item.text.empty() && item.fontSize > 0) {
            SetClip(clip ? std::optional<Rect>(TopLeft(*clip)) : std::nullopt);
            const int align = static_cast<int>(item.align);
            scrub_canvas_text(item.text.c_str(), std::min(item.fontSize, 512), item.bold, dest.x, dest.y,
                              dest.w, dest.h, align % 3, align / 3, r, g, b, a);
        }
    }
    scrub_canvas_end();
    _clipOn = false;
    Sweep();
}

}  // namespace engine
