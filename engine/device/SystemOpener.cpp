/*
 * Starts xdg-open as a child process with the address as its argument and returns without waiting
 * for it. With no display the call does nothing, and a failed start ends in one log line.
 */
#include "engine/device/SystemOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {

namespace {

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (wayland && *wayland);
}

}  // namespace

void OpenWithSystem(const std::string& url) {
    if (!HasDisplay()) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    char program[] = "xdg-open";
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    // No shell is involved, so characters such as & or ; in the address reach xdg-open as they
    // are. Failure comes back as the return value, hence strerror(rc).
    const int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Log::Error(std::string("OpenURL: could not start xdg-open: ") + std::strerror(rc));
        return;
    }
    // Reap it off the main thread; xdg-open may linger while a browser starts.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace engine
