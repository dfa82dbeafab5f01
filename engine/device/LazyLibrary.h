// A shared library opened the first time one of its functions is called
// instead of at program start: libraries that pull in dozens of others
// (libcurl with its TLS and directory stacks, SDL_mixer with its codecs)
// cost every run their loading time, even the runs that never fetch or
// play a sound. Our own definitions of the few functions we call forward to
// the library's (see LAZY_FORWARD); a library or function that cannot be
// found makes the call fail the way the library reports failures, with one
// error line.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace engine {

class LazyLibrary {
  public:
    // The file names to try, in order ("libcurl.so.4", "libcurl.so").
    explicit LazyLibrary(std::vector<std::string> names) : _names(std::move(names)) {}
    // The address of `symbol`, or null (logged once per library).
    void* Symbol(const char* symbol);

  private:
    std::vector<std::string> _names;
    std::once_flag _once;
    void* _handle = nullptr;
};

}  // namespace engine

// Defines `ret name params` calling the library's own `name` with `args`,
// or returning `fallback` when it cannot be found.
#define LAZY_FORWARD(library, ret, name, params, args, fallback)                   \
    ret name params {                                                              \
        using Fn = ret(*) params; /* NOLINT(bugprone-macro-parentheses): a type */ \
        static Fn real = reinterpret_cast<Fn>((library).Symbol(#name));            \
        if (!real) return fallback;                                                \
        return real args;                                                          \
    }
