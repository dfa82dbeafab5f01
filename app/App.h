// One run of the game on the SDL front-end: sets up the device layer from the
// options, loads the build and scene 0, and runs frames until the window
// closes, --seconds of game time have passed or the autoplay bot is done.
#pragma once

#include <memory>
#include <string>

#include "app/AppOptions.h"

class App {
  public:
    explicit App(AppOptions options) : _options(std::move(options)) {}
    // The process exit status: 0 for a normal end.
    int Run();
    // --check-content: lists every problem of the content; 1 if there is any.
    static int CheckContent(const AppOptions& options);

  private:
    struct Session;
    // Devices, world, display and the run's helpers; null (the reason logged) when one cannot be had.
    std::unique_ptr<Session> SetUp();
    // Frames until the window closes, a signal, the bot is done, a scene fails or the time is up: the exit
    // status, with the reason the run ended.
    int Loop(Session& run, std::string* reason);
    // The run report, the last screenshot and the contact sheet.
    void Finish(Session& run, const std::string& reason);

    AppOptions _options;
};
