#include "engine/backend/web/WebCanvas.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/backend/web/WebContent.h"
#include "engine/core/Input.h"
#include "engine/render/Camera.h"

// clang-format off
EM_JS(void, scrub_canvas_open, (), {
    const W = Module.scrubWeb || (Module.scrubWeb = {});
    const canvas = Module.canvas || document.getElementById('canvas');
    W.canvas = canvas;
    W.ctx = canvas.getContext('2d');
    W.textures = new Map();
    // Textures drawn from the page's vector pictures: id -> {path, width,
    // height}; their rasters at the drawn resolution, least recently used first.
    W.vectors = new Map();
    W.sharp = new Map();
    W.sharpBytes = 0;
    W.sharpLimit = 96 * 1024 * 1024;
    W.scale = 1;
    // Erasable pictures drawn sharp: id -> {picture (a vector id), mask (a
    // canvas at the texture's size, white with the mask as alpha), dirty
    // (mask pixels to compose again), canvas (the composed raster)}.
    W.masked = new Map();
    // The raster of a vector texture for a draw `w` logical px wide from `sw`
    // texture px: device pixels per picture pixel in quarter steps, and it
    // only grows, so a tween does not redraw the picture every frame.
    W.vectorRaster = (id, w, sw) => {
        const v = W.vectors.get(id);
        if (!v) return null;
        const wanted = Math.min(4, Math.ceil(4 * Math.max(W.scale, W.scale * Math.abs(w / sw))) / 4);
        let raster = W.sharp.get(id);
        if (!raster || raster.k < wanted) {
            const f = W.content && W.content.files.get(v.path);
            if (!f || !f.image) return null;
            const k = Math.max(wanted, raster ? raster.k : 0);
            const c = document.createElement('canvas');
            c.width = Math.max(1, Math.round(v.width * k));
            c.height = Math.max(1, Math.round(v.height * k));
            c.getContext('2d').drawImage(f.image, 0, 0, c.width, c.height);
            c.k = k;
            c.baseWidth = v.width;
            c.baseHeight = v.height;
            if (raster) W.sharpBytes -= raster.width * raster.height * 4;
            W.sharpBytes += c.width * c.height * 4;
            raster = c;
        }
        W.sharp.delete(id);
        W.sharp.set(id, raster);
        // (No destructuring here: this emscripten's minifier drops it.)
        for (const other of W.sharp.keys()) {
            if (W.sharpBytes <= W.sharpLimit || other === id) break;
            const old = W.sharp.get(other);
            W.sharpBytes -= old.width * old.height * 4;
            W.sharp.delete(other);
        }
        return raster;
    };
    W.sharpSource = (id, w, sw) => {
        const m = W.masked.get(id);
        if (!m) return W.vectorRaster(id, w, sw);
        const pic = W.vectorRaster(m.picture, w, sw);
        if (!pic) return null;
        let c = m.canvas;
        if (!c || c.width !== pic.width || c.height !== pic.height) {
            c = m.canvas = document.createElement('canvas');
            c.width = pic.width;
            c.height = pic.height;
            c.ctx2 = c.getContext('2d');
            c.baseWidth = m.mask.width;
            c.baseHeight = m.mask.height;
            m.dirty = [0, 0, m.mask.width, m.mask.height];
        }
        if (m.dirty) {
            // Three mask pixels more around the change: the smooth (cubic)
            // scaling of the mask reaches two pixels out.
            const kx = c.width / m.mask.width, ky = c.height / m.mask.height;
            const x0 = Math.max(0, m.dirty[0] - 3), y0 = Math.max(0, m.dirty[1] - 3);
            const x1 = Math.min(m.mask.width, m.dirty[0] + m.dirty[2] + 3);
            const y1 = Math.min(m.mask.height, m.dirty[1] + m.dirty[3] + 3);
            const X = Math.floor(x0 * kx), Y = Math.floor(y0 * ky);
            const X2 = Math.ceil(x1 * kx), Y2 = Math.ceil(y1 * ky);
            const cc = c.ctx2;
            cc.save();
            cc.beginPath();
            cc.rect(X, Y, X2 - X, Y2 - Y);
            cc.clip();
            cc.globalCompositeOperation = 'copy';
            cc.drawImage(pic, X, Y, X2 - X, Y2 - Y, X, Y, X2 - X, Y2 - Y);
            cc.globalCompositeOperation = 'destination-in';
            cc.imageSmoothingEnabled = true;
            cc.imageSmoothingQuality = 'high';
            cc.drawImage(m.mask, 0, 0, c.width, c.height);
            cc.restore();
            m.dirty = null;
        }
        return c;
    };
    W.scratch = document.createElement('canvas');
    W.scratchCtx = W.scratch.getContext('2d');
    W.clipped = false;
    W.colour = (r, g, b, a) => 'rgba(' + r + ',' + g + ',' + b + ',' + (a / 255) + ')';
    // Backing-store bytes of every canvas the game keeps (for the benchmark's memory figure).
    W.canvasBytes = () => {
        const size = (c) => c ? c.width * c.height * 4 : 0;
        let n = size(W.canvas) + size(W.scratch) + size(W.rasterCanvas);
        for (const t of W.textures.values()) n += size(t);
        for (const t of W.sharp.values()) n += size(t);
        for (const m of W.masked.values()) n += size(m.mask) + size(m.canvas);
        return n;
    };
});

// 1 when the canvas still shows the last frame whole at its present size:
// every picture of it was in, and the page's box and pixel ratio are as then.
EM_JS(int, scrub_canvas_current, (), {
    const W = Module.scrubWeb, canvas = W.canvas;
    const box = canvas.getBoundingClientRect();
    const ratio = Math.min(window.devicePixelRatio || 1, 3);
    return !W.incomplete && canvas.width === Math.max(1, Math.round((box.width || 540) * ratio)) &&
        canvas.height === Math.max(1, Math.round((box.height || 960) * ratio)) ? 1 : 0;
});

EM_JS(void, scrub_canvas_begin, (int r, int g, int b), {
    const W = Module.scrubWeb, canvas = W.canvas, ctx = W.ctx;
    const box = canvas.getBoundingClientRect();
    // Phones go to ratio 3; more buys nothing a finger can see.
    const ratio = Math.min(window.devicePixelRatio || 1, 3);
    const w = Math.max(1, Math.round((box.width || 540) * ratio));
    const h = Math.max(1, Math.round((box.height || 960) * ratio));
    W.incomplete = false;
    if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
    }
    ctx.setTransform(w / 540, 0, 0, h / 960, 0, 0);
    W.scale = Math.max(w / 540, h / 960);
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

EM_JS(void, scrub_canvas_vector, (double id, const char* path, int width, int height), {
    Module.scrubWeb.vectors.set(id, {path: UTF8ToString(path), width: width, height: height});
});

// An erasable texture drawn as `picture` (a vector texture) under its mask.
EM_JS(void, scrub_canvas_masked, (double id, double picture, int width, int height), {
    const mask = document.createElement('canvas');
    mask.width = width;
    mask.height = height;
    mask.ctx2 = mask.getContext('2d');
    Module.scrubWeb.masked.set(id, {picture: picture, mask: mask, dirty: [0, 0, width, height], canvas: null});
});

// Mask bytes (white, alpha the mask) for a rectangle of an erasable texture.
EM_JS(void, scrub_canvas_mask_upload, (double id, const uint8_t* rgba, int x, int y, int w, int h), {
    const m = Module.scrubWeb.masked.get(id);
    if (!m) return;
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4).slice();
    m.mask.ctx2.putImageData(new ImageData(bytes, w, h), x, y);
    if (!m.dirty) {
        m.dirty = [x, y, w, h];
    } else {
        const x0 = Math.min(m.dirty[0], x), y0 = Math.min(m.dirty[1], y);
        const x1 = Math.max(m.dirty[0] + m.dirty[2], x + w), y1 = Math.max(m.dirty[1] + m.dirty[3], y + h);
        m.dirty = [x0, y0, x1 - x0, y1 - y0];
    }
});

EM_JS(void, scrub_canvas_free, (double id), {
    const W = Module.scrubWeb;
    W.textures.delete(id);
    W.vectors.delete(id);
    W.masked.delete(id);
    const r = W.sharp.get(id);
    if (r) {
        W.sharpBytes -= r.width * r.height * 4;
        W.sharp.delete(id);
    }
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
    const sharp = W.sharpSource(id, w, sw);
    if (sharp) {
        source = sharp;
        const kx = sharp.width / sharp.baseWidth, ky = sharp.height / sharp.baseHeight;
        sx *= kx;
        sw *= kx;
        sy *= ky;
        sh *= ky;
    } else if (W.vectors.has(id) || W.masked.has(id)) {
        W.incomplete = true;  // its picture is not in yet: the next frame draws again
        return;
    }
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

// FNV-1a over what a frame draws.
struct Signature {
    uint64_t value = 14695981039346656037ull;
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) value = (value ^ p[i]) * 1099511628211ull;
    }
    void Add(uint64_t v) { Bytes(&v, sizeof v); }
    void Add(int x, int y, int w, int h) {
        const int v[4] = {x, y, w, h};
        Bytes(v, sizeof v);
    }
    void Add(const Rect& r) {
        const float v[4] = {r.x, r.y, r.w, r.h};
        Bytes(v, sizeof v);
    }
    void Add(const std::string& text) {
        Add(text.size());
        Bytes(text.data(), text.size());
    }
};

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
    const bool fresh = it == _textures.end();
    if (fresh)
        it = _textures.emplace(texture->id(), Entry{texture, texture->width(), texture->height()}).first;
    Entry& entry = it->second;
    // A picture of the page's while its pixels are as rasterised (also one
    // that arrived after it was first drawn clear). Asked before anything
    // marks the texture: a mark moves its version on, and a picture whose
    // version moved is no longer as rasterised.
    const std::string picture = entry.masked ? std::string() : WebContent::PictureOf(*texture);
    if (fresh && picture.empty()) texture->MarkAllDirty();
    if (!picture.empty()) {
        if (!entry.vector) {
            _sent = true;
            scrub_canvas_free(static_cast<double>(texture->id()));
            scrub_canvas_vector(static_cast<double>(texture->id()), picture.c_str(), texture->width(),
                                texture->height());
            entry.vector = true;
        }
        texture->TakeDirty();
        return true;
    }
    if (entry.vector) {
        // Written to since it was rasterised: its own pixels from now on.
        _sent = true;
        scrub_canvas_free(static_cast<double>(texture->id()));
        entry.vector = false;
        texture->MarkAllDirty();
    }
    RectInt dirty = texture->TakeDirty();
    // Whole rows: one typed-array view of the pixels, no repacking here.
    if (!dirty.Empty()) {
        _sent = true;
        scrub_canvas_upload(static_cast<double>(texture->id()), texture->width(), texture->height(),
                            texture->data(), dirty.y, dirty.h);
    }
    return true;
}

bool WebCanvas::PrepareMasked(const std::shared_ptr<Texture>& texture,
                              const std::shared_ptr<Texture>& picture) {
    if (!texture) return false;
    auto it = _textures.find(texture->id());
    if (!picture || picture->width() != texture->width() || picture->height() != texture->height() ||
        WebContent::PictureOf(*picture).empty()) {
        if (it != _textures.end() && it->second.masked) {
            // Its picture is no longer the page's: its own pixels from now on.
            _sent = true;
            scrub_canvas_free(static_cast<double>(texture->id()));
            it->second.masked = false;
            texture->MarkAllDirty();
        }
        return false;
    }
    if (it == _textures.end()) {
        it = _textures.emplace(texture->id(), Entry{texture, texture->width(), texture->height()}).first;
        it->second.masked = true;
        _sent = true;
        scrub_canvas_masked(static_cast<double>(texture->id()), static_cast<double>(picture->id()),
                            texture->width(), texture->height());
        texture->MarkAllDirty();
    }
    if (!it->second.masked || !Prepare(picture)) return false;
    const RectInt dirty = texture->TakeDirty();
    if (dirty.Empty()) return true;
    // The mask is what the texture's alpha kept of the picture's.
    _maskRows.resize(static_cast<size_t>(dirty.w) * dirty.h * 4);
    uint8_t* out = _maskRows.data();
    for (int y = dirty.y; y < dirty.y + dirty.h; ++y) {
        const uint8_t* masked = texture->PixelAt(dirty.x, y);
        const uint8_t* whole = picture->PixelAt(dirty.x, y);
        for (int x = 0; x < dirty.w; ++x, masked += 4, whole += 4, out += 4) {
            out[0] = out[1] = out[2] = 255;
            out[3] = whole[3] == 0
                         ? 255
                         : static_cast<uint8_t>(std::min(255, (masked[3] * 255 + whole[3] / 2) / whole[3]));
        }
    }
    _sent = true;
    scrub_canvas_mask_upload(static_cast<double>(texture->id()), _maskRows.data(), dirty.x, dirty.y, dirty.w,
                             dirty.h);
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
    // First what each item needs sent (changed pixels, masks), and the frame's
    // signature: a frame like the last one, with nothing sent and the canvas as
    // it was, is not drawn again. Most screens stand still most of the time,
    // and on a phone a redraw of the whole canvas at ratio 3 is most of a frame.
    _sent = false;
    _drawable.assign(list.items().size(), 0);
    Signature sig;
    sig.Add(ToByte(background.r) | ToByte(background.g) << 8 | ToByte(background.b) << 16);
    size_t index = 0;
    for (const DrawItem& item : list.items()) {
        const size_t i = index++;
        const bool world = item.space == DrawItem::Space::World;
        Rect screen = world ? WorldToScreenRect(camera, item.dest) : item.dest;
        std::optional<Rect> clip = item.clip;
        if (clip && world) clip = WorldToScreenRect(camera, *clip);
        if (clip && (clip->w <= 0 || clip->h <= 0)) continue;
        if (ToByte(item.color.a) == 0) continue;
        if (item.kind == DrawItem::Kind::Quad) {
            if (screen.xMax() < 0 || screen.x > Screen::width || screen.yMax() < 0 ||
                screen.y > Screen::height)
                continue;
            if (item.texture && (item.source.Empty() ||
                                 !(PrepareMasked(item.texture, item.unmasked) || Prepare(item.texture))))
                continue;
        } else if (item.text.empty() || item.fontSize <= 0) {
            continue;
        }
        _drawable[i] = 1;
        sig.Add(i);
        sig.Add(static_cast<uint64_t>(item.kind));
        sig.Add(item.texture ? item.texture->id() : 0);
        sig.Add(item.unmasked ? item.unmasked->id() : 0);
        sig.Add(item.source.x, item.source.y, item.source.w, item.source.h);
        sig.Add(screen);
        if (clip) sig.Add(*clip);
        sig.Add(ToByte(item.color.r) | ToByte(item.color.g) << 8 | ToByte(item.color.b) << 16 |
                static_cast<uint64_t>(ToByte(item.color.a)) << 24 | uint64_t{item.flipX} << 32 |
                uint64_t{item.flipY} << 33 | uint64_t{item.bold} << 34 | uint64_t{clip.has_value()} << 35);
        if (item.kind == DrawItem::Kind::Text) {
            sig.Add(static_cast<uint64_t>(item.fontSize) | static_cast<uint64_t>(item.align) << 32);
            sig.Add(item.text);
        }
    }
    const bool same = _drawnOnce && !_sent && sig.value == _lastSignature && scrub_canvas_current();
    _lastSignature = sig.value;
    _drawnOnce = true;
    if (same) {
        Sweep();
        return;
    }
    ++_framesDrawn;

    scrub_canvas_begin(ToByte(background.r), ToByte(background.g), ToByte(background.b));
    _clipOn = false;
    index = 0;
    for (const DrawItem& item : list.items()) {
        if (!_drawable[index++]) continue;
        const bool world = item.space == DrawItem::Space::World;
        Rect screen = world ? WorldToScreenRect(camera, item.dest) : item.dest;
        std::optional<Rect> clip = item.clip;
        if (clip && world) clip = WorldToScreenRect(camera, *clip);
        const Color& c = item.color;
        const int r = ToByte(c.r), g = ToByte(c.g), b = ToByte(c.b), a = ToByte(c.a);
        const Rect dest = TopLeft(screen);
        SetClip(clip ? std::optional<Rect>(TopLeft(*clip)) : std::nullopt);
        if (item.kind == DrawItem::Kind::Quad) {
            if (!item.texture) {
                scrub_canvas_fill(dest.x, dest.y, dest.w, dest.h, r, g, b, a);
            } else {
                scrub_canvas_image(static_cast<double>(item.texture->id()), item.source.x, item.source.y,
                                   item.source.w, item.source.h, dest.x, dest.y, dest.w, dest.h, r, g, b, a,
                                   item.flipX, item.flipY);
            }
        } else {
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
