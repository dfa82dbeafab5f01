// The pictures and sounds the page downloads itself (content.js, linked in
// front of scrubbly.js), handed to the asset store as the sources of
// pictures and sounds: "pictures/x.png" is the page's decoded x.svg,
// rasterised here at the picture's own size when first drawn (or read), and
// "sounds/x.wav" a clip whose sound WebAudio plays from the page's decoded
// x.mp3. A path the page does
// not list is read from the packed content folder as before; a listed one
// that has not arrived is drawn clear at its size until it does (Poll), one
// that failed is logged and gets its placeholder.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class Texture;

class WebContent {
  public:
    // Registers the sources.
    static void Install();
    // Lets the page fetch past the first group (once the first frame is up).
    static void Release();
    // Fills in the pictures that arrived since they were asked for; once a frame.
    static void Poll();
    // Pictures asked for that have not arrived yet (shown clear meanwhile).
    static bool waiting();
    // True once the first group's pictures have arrived or failed (and
    // when the page has no content list at all): the first frame can show them.
    static bool bootReady();
    // The page's picture a texture was rasterised from ("pictures/x.png"),
    // or empty (also once its pixels were written to since).
    static std::string PictureOf(const Texture& texture);
};

}  // namespace engine
