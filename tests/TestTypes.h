// Test-only component types register themselves when the test program
// starts. The modules' own types never do: they come from their explicit
// lists (engine/register/EngineTypes.h), which tests/TestMain.cpp runs.
#pragma once

#include "engine/data/TypeRegistry.h"

#define SCRUB_TEST_CONCAT_INNER(a, b) a##b
#define SCRUB_TEST_CONCAT(a, b) SCRUB_TEST_CONCAT_INNER(a, b)
// Registers a test's component type under a name (default: its C++ name).
#define TEST_REGISTER_COMPONENT_NAMED(Type, Name)                               \
    namespace {                                                                 \
    [[maybe_unused]] const bool SCRUB_TEST_CONCAT(test_registered_, __LINE__) = \
        ::engine::TypeRegistry::Global().RegisterComponent<Type>(Name);         \
    }
#define TEST_REGISTER_COMPONENT(Type) TEST_REGISTER_COMPONENT_NAMED(Type, #Type)
