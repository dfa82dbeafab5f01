/*
 * Holds the last caught signal number in one process-wide flag, written by the handler and polled
 * through Received.
 */
#include "app/QuitSignals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t g_received = 0;

void Note(int signal) {
    g_received = signal;
}

}  // namespace

void QuitSignals::Install() {
    struct sigaction action = {};
    action.sa_handler = Note;
    // The empty mask lets SIGINT interrupt the handler for SIGTERM, and the reverse.
    sigemptyset(&action.sa_mask);
    // Once only: a second signal ends the process at once.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int QuitSignals::Received() {
    return g_received;
}

const char* QuitSignals::Name(int signal) {
    return signal == SIGINT ? "SIGINT" : "SIGTERM";
}
