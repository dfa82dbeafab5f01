/*
 * Loads the library on the first symbol request, trying the names in order, and serves later
 * lookups from the kept handle.
 */
#include "engine/device/LazyLibrary.h"

#include <dlfcn.h>

#include "engine/core/Log.h"

namespace engine {

void* LazyLibrary::Symbol(const char* symbol) {
    // A failed load also completes the flag, so later calls return null without retrying or
    // logging again.
    std::call_once(_once, [this] {
        std::string errors;
        for (const std::string& name : _names) {
            _handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (_handle) return;
            errors += std::string(errors.empty() ? "" : "; ") + dlerror();
        }
        Log::Error("cannot load " + _names.front() + ": " + errors);
    });
    if (!_handle) return nullptr;
    void* address = dlsym(_handle, symbol);
    if (!address) Log::Error(std::string("no ") + symbol + " in " + _names.front());
    return address;
}

}  // namespace engine
