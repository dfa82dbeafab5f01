/*
 * Formats a vector with two decimals per coordinate and turns mangled C++ type names into readable
 * ones.
 */
#include "engine/core/Math.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/core/Ref.h"

namespace engine {

std::string ToString(Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}

std::string DemangledTypeName(const char* mangled) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

}  // namespace engine
