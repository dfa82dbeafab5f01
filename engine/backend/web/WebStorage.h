// The data folder of the page: IndexedDB through emscripten's IDBFS, mounted
// at /data. Mount starts reading the stored copy; the game starts only once
// it is in (ready()), so the level and the switches survive a reload. Every
// file written, renamed or removed under /data marks the folder changed
// (the settings store's commits, the analytics events, the house-ad cache);
// Flush, called after each frame, writes a changed folder back, one sync at
// a time. The page sees window.scrubbly.flushed count the finished syncs and
// can read a file with scrubbly.readFile(path).
#pragma once

#include <string>

namespace engine {

class WebStorage {
  public:
    static constexpr const char* kMount = "/data";

    // Starts loading; `fresh` empties the folder first (a clean start).
    static void Mount(bool fresh);
    // True once the stored copy is in /data (or failed to load, logged).
    static bool ready();
    // Writes /data back to IndexedDB when something changed since the last sync.
    static void Flush();
};

}  // namespace engine
