// SIGTERM and SIGINT end a run as closing the window does, but promptly
// whatever the run is waiting on: the handler only notes the signal, the
// frame loop sees it at its next frame, cancels the network transfers in
// flight, lets the frame finish (so no store is cut off mid-write) and
// returns. A second signal of the same kind takes its default action, so a
// run that stopped looking still dies.
#pragma once

class QuitSignals {
  public:
    // Before anything that installs handlers of its own (SDL only does so
    // where the handler is still the default).
    static void Install();
    // The signal that asked to quit, or 0.
    static int Received();
    // "SIGTERM" or "SIGINT".
    static const char* Name(int signal);
};
