// scrubbly: the game on the SDL2 front-end. See AppOptions::Usage.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppOptions.h"
#include "app/AppTypes.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = AppOptions::Parse(args, &error);
    if (!options) {
        std::fprintf(stderr, "scrubbly: %s; try --help\n", error.c_str());
        return 2;
    }
    // Every type and system the scenes name, before any world exists.
    RegisterAppTypes();
    if (options->checkContent) {
        const int status = App::CheckContent(*options);
        std::fflush(nullptr);
        std::_Exit(status);
    }
    if (options->version) {
        std::puts(AppOptions::VersionLine().c_str());
        return 0;
    }
    if (options->help) {
        std::fputs(AppOptions::Usage().c_str(), stdout);
        return 0;
    }
    const int status = App(std::move(*options)).Run();
    // Everything the game keeps is on disk already: settings and analytics
    // are written through at each change and the log line by line. So the
    // process ends here, without joining the worker threads or tearing down
    // the world, the display and the libraries, which the OS undoes at once.
    std::fflush(nullptr);
    std::_Exit(status);
}
