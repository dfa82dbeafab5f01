// Text to CPU pixels through SDL2_ttf, for pictures made outside a frame
// (the contact sheet of a run). Opens its own font and SDL_ttf reference.
#pragma once

#include <optional>
#include <string>

#include "engine/device/Png.h"

namespace engine {

class SdlTextRaster {
  public:
    SdlTextRaster();
    ~SdlTextRaster();
    SdlTextRaster(const SdlTextRaster&) = delete;
    SdlTextRaster& operator=(const SdlTextRaster&) = delete;

    // One line in white on transparent RGBA; nothing when no font is available.
    std::optional<Pixels> Render(const std::string& text, int pixelSize);

  private:
    struct Fonts;
    bool _ttfStarted = false;
    Fonts* _fonts = nullptr;
};

}  // namespace engine
