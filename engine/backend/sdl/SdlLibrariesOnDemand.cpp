// SDL_mixer's and SDL_ttf's functions as the SDL back-end uses them, loaded
// with their libraries on first use (see LazyLibrary): a silent headless run
// never opens the mixer, and one that draws no frame renders no text.
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include "engine/device/LazyLibrary.h"

namespace {
// Each list names one library twice: the versioned runtime name, then the plain name that
// development packages usually install.
engine::LazyLibrary g_mixer({"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"});
engine::LazyLibrary g_ttf({"libSDL2_ttf-2.0.so.0", "libSDL2_ttf.so"});

// Sets SDL's error text and hands the value back, so that it fits as a single expression in the
// last argument of LAZY_FORWARD. TTF_GetError reads the same text as SDL_GetError, so SdlTextCache
// can log it after a failed TTF_Init.
template <class T>
T Failed(T value, const char* what) {
    SDL_SetError("%s is not available", what);
    return value;
}
}  // namespace

extern "C" {

// The last argument is the result when the library cannot be had, and its type must suit the
// function: void() is an expression of type void, for functions that return nothing. Failed is
// used where a caller starts a library or loads something and may ask for the reason; the others
// give a plain 0, -1 or null. TTF_WasInit gives 0, which leads SdlTextCache::ok on to TTF_Init and
// its error.
LAZY_FORWARD(g_mixer, int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
             (frequency, format, channels, chunksize), Failed(-1, "SDL_mixer"))
LAZY_FORWARD(g_mixer, int, Mix_AllocateChannels, (int count), (count), 0)
LAZY_FORWARD(g_mixer, Mix_Chunk*, Mix_LoadWAV_RW, (SDL_RWops * src, int freesrc), (src, freesrc),
             Failed<Mix_Chunk*>(nullptr, "SDL_mixer"))
LAZY_FORWARD(g_mixer, void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk), void())
LAZY_FORWARD(g_mixer, int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops),
             (channel, chunk, loops), -1)
LAZY_FORWARD(g_mixer, int, Mix_PlayChannelTimed, (int channel, Mix_Chunk* chunk, int loops, int ticks),
             (channel, chunk, loops, ticks), -1)
LAZY_FORWARD(g_mixer, int, Mix_Volume, (int channel, int volume), (channel, volume), 0)
LAZY_FORWARD(g_mixer, int, Mix_HaltChannel, (int channel), (channel), 0)
LAZY_FORWARD(g_mixer, void, Mix_Pause, (int channel), (channel), void())
LAZY_FORWARD(g_mixer, void, Mix_Resume, (int channel), (channel), void())
LAZY_FORWARD(g_mixer, void, Mix_CloseAudio, (void), (), void())

LAZY_FORWARD(g_ttf, int, TTF_Init, (void), (), Failed(-1, "SDL_ttf"))
LAZY_FORWARD(g_ttf, int, TTF_WasInit, (void), (), 0)
LAZY_FORWARD(g_ttf, void, TTF_Quit, (void), (), void())
LAZY_FORWARD(g_ttf, TTF_Font*, TTF_OpenFont, (const char* file, int size), (file, size),
             Failed<TTF_Font*>(nullptr, "SDL_ttf"))
LAZY_FORWARD(g_ttf, void, TTF_CloseFont, (TTF_Font * font), (font), void())
LAZY_FORWARD(g_ttf, void, TTF_SetFontWrappedAlign, (TTF_Font * font, int align), (font, align), void())
LAZY_FORWARD(g_ttf, SDL_Surface*, TTF_RenderUTF8_Blended, (TTF_Font * font, const char* text, SDL_Color fg),
             (font, text, fg), nullptr)
LAZY_FORWARD(g_ttf, SDL_Surface*, TTF_RenderUTF8_Blended_Wrapped,
             (TTF_Font * font, const char* text, SDL_Color fg, Uint32 wrap), (font, text, fg, wrap), nullptr)

}  // extern "C"
