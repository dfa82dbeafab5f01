/*
 * Turns the page's downloaded pictures and sounds into sprites and clips for the asset store.
 * Install registers Picture and Sound as sources; Picture only checks the listing and hands back a
 * deferred sprite, whose loader, Rasterise, later copies pixels out of the page. Two tables are
 * shared: Pending holds textures whose picture was still on its way, which Poll fills in, and
 * Rasterised maps a texture id to the path and version it was painted with, which PictureOf
 * checks. Both hold weak pointers, so neither keeps a texture alive.
 */
#include "engine/backend/web/WebContent.h"

#include <emscripten.h>

#include <filesystem>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

// clang-format off
// 0: not listed; 1: on its way; 2: ready; 3: failed. Sizes as listed.
EM_JS(int, scrub_content_picture, (const char* path, int* width, int* height), {
    const C = Module.scrubWeb && Module.scrubWeb.content;
    const f = C && C.files.get(UTF8ToString(path));
    if (!f || f.kind !== 'picture') return 0;
    HEAP32[width >> 2] = f.width;
    HEAP32[height >> 2] = f.height;
    return f.state === 'ready' ? 2 : f.state === 'failed' ? 3 : 1;
});

// Rasterises a ready picture at width x height into `out` (RGBA, unpremultiplied).
EM_JS(int, scrub_content_rasterise, (const char* path, int width, int height, uint8_t* out), {
    const W = Module.scrubWeb, f = W.content.files.get(UTF8ToString(path));
    if (!f || !f.image) return 0;
    const c = W.rasterCanvas || (W.rasterCanvas = document.createElement('canvas'));
    if (c.width !== width || c.height !== height) {
        // Setting a canvas's size reallocates and clears it, so it is done only on a change; at an
        // unchanged size the last picture is still there, hence the clearRect below.
        c.width = width;
        c.height = height;
    }
    const ctx = W.rasterCtx || (W.rasterCtx = c.getContext('2d', {willReadFrequently: true}));
    ctx.clearRect(0, 0, width, height);
    ctx.drawImage(f.image, 0, 0, width, height);
    HEAPU8.set(ctx.getImageData(0, 0, width, height).data, out);
    return 1;
});

// Seconds of a listed sound, or -1.
EM_JS(double, scrub_content_sound, (const char* path), {
    const C = Module.scrubWeb && Module.scrubWeb.content;
    const f = C && C.files.get(UTF8ToString(path));
    return f && f.kind === 'sound' && f.state !== 'failed' ? f.seconds : -1;
});

EM_JS(int, scrub_content_boot_ready, (), {
    const C = Module.scrubWeb && Module.scrubWeb.content;
    return !C || C.bootDone ? 1 : 0;
});

EM_JS(void, scrub_content_release, (), {
    const C = Module.scrubWeb && Module.scrubWeb.content;
    if (C) C.release();
});
// clang-format on

namespace engine {

namespace {

struct Drawn {
    std::weak_ptr<Texture> texture;
    std::string path;
    // The texture's version when its pixels were rasterised; a different version now means they
    // have changed, and PictureOf stops naming the path.
    uint64_t version = 0;
};
std::unordered_map<uint64_t, Drawn>& Rasterised() {
    static auto* table = new std::unordered_map<uint64_t, Drawn>();
    return *table;
}

void Remember(const std::shared_ptr<Texture>& texture, const std::string& path) {
    // The sweep drops only entries whose texture is gone, so with 256 live textures the table
    // grows past 256 and each further call sweeps again.
    auto& table = Rasterised();
    // Levels come and go; their pictures' entries go with them.
    if (table.size() >= 256)
        std::erase_if(table, [](const auto& entry) { return entry.second.texture.expired(); });
    table[texture->id()] = Drawn{texture, path, texture->version()};
}

struct Late {
    std::weak_ptr<Texture> texture;
    std::string path;
};
std::vector<Late>& Pending() {
    static auto* pending = new std::vector<Late>();
    return *pending;
}

std::shared_ptr<Texture> Rasterise(const std::string& path, int width, int height, std::string* error) {
    int w = 0, h = 0;
    const int state = scrub_content_picture(path.c_str(), &w, &h);
    auto texture = std::make_shared<Texture>(width, height);
    if (state == 1) {
        // Drawn clear at its own size until it arrives (Poll), so a scene can load on a slow link.
        Log::Error("WebContent: picture '" + path + "' has not arrived yet; it shows once it has");
        // Not entered through Remember yet, so PictureOf answers empty for this texture until Poll
        // has painted it.
        Pending().push_back({texture, path});
        return texture;
    }
    // The state is tested first, so the page is asked to paint only a ready picture; no longer
    // listed, failed or without an image all end as the same error.
    if (state != 2 || !scrub_content_rasterise(path.c_str(), width, height, texture->data())) {
        *error = "it did not download";
        return nullptr;
    }
    // Marked before Remember, which records the version: a version taken before a later change
    // would no longer match in PictureOf.
    texture->MarkAllDirty();
    Remember(texture, path);
    return texture;
}

std::shared_ptr<void> Picture(const std::string& path) {
    int width = 0, height = 0;
    const int state = scrub_content_picture(path.c_str(), &width, &height);
    if (state == 0) return nullptr;
    if (state == 3) {
        Log::Error("WebContent: picture '" + path + "' did not download; its placeholder stands in");
        return nullptr;
    }
    // Each side may be 1 to 4096. At 4096 x 4096 the RGBA pixels already take 64 MB.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        Log::Error("WebContent: picture '" + path + "' has an unusable size " + std::to_string(width) +
                   " x " + std::to_string(height));
        return nullptr;
    }
    // Rasterised on its first draw: a scene names many pictures it does not
    // show yet (the level list every finished picture), and a slow phone
    // would rasterise them all at the scene's load.
    return Sprite::Deferred(
        [path, width, height](std::string* error) { return Rasterise(path, width, height, error); }, width,
        height, std::filesystem::path(path).stem().string());
}

std::shared_ptr<void> Sound(const std::string& path) {
    // A sound still on its way already has its listed length and gets a clip; -1 stands for one
    // that is unlisted or failed.
    const double seconds = scrub_content_sound(path.c_str());
    if (seconds < 0) return nullptr;
    // The page's decoder runs at 48 kHz; only the length matters here.
    return AudioClip::HeldByBackend(path, seconds, 48000);
}

}  // namespace

void WebContent::Install() {
    AssetStore::RegisterSource(std::type_index(typeid(Sprite)), Picture);
    AssetStore::RegisterSource(std::type_index(typeid(AudioClip)), Sound);
}

void WebContent::Release() {
    scrub_content_release();
}

void WebContent::Poll() {
    auto& pending = Pending();
    std::erase_if(pending, [](const Late& late) {
        auto texture = late.texture.lock();
        if (!texture) return true;
        int width = 0, height = 0;
        const int state = scrub_content_picture(late.path.c_str(), &width, &height);
        if (state == 1) return false;
        // The page writes width x height x 4 bytes straight into the texture's buffer, so the
        // listed size must equal the texture's or the copy would not fit it.
        if (state == 2 && width == texture->width() && height == texture->height() &&
            scrub_content_rasterise(late.path.c_str(), width, height, texture->data())) {
            texture->MarkReplaced();
            Remember(texture, late.path);
        } else {
            Log::Error("WebContent: picture '" + late.path + "' did not download; it stays clear");
        }
        // Painted or given up, the entry leaves the list, so a failure is logged once and not on
        // each frame.
        return true;
    });
}

bool WebContent::waiting() {
    return !Pending().empty();
}

bool WebContent::bootReady() {
    return scrub_content_boot_ready() != 0;
}

std::string WebContent::PictureOf(const Texture& texture) {
    auto it = Rasterised().find(texture.id());
    if (it == Rasterised().end() || it->second.version != texture.version()) return {};
    return it->second.path;
}

}  // namespace engine
