// One run of the game on the SDL front-end: sets up the device layer from the
// options, loads the build and scene 0, and runs frames until the window
// closes, --seconds of game time have passed or the autoplay bot is done.
#pragma once

#include "app/AppOptions.h"

class App {
  public:
    explicit App(AppOptions options) : _options(std::move(options)) {}
    // The process exit status: 0 for a normal end.
    int Run();
    // --check-content: lists every problem of the content; 1 if there is any.
    static int CheckContent(const AppOptions& options);

  private:
    AppOptions _options;
};
