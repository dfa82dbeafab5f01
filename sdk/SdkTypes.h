// The SDK stand-ins' per-frame systems, from one explicit list (see
// engine/register/EngineTypes.h for how a module registers).
#pragma once

namespace sdk {

// Registers the engine's types first. Safe to call again.
void RegisterSdkTypes();

}  // namespace sdk
