// The component types of the remote-config package, from one explicit list (see
// engine/register/EngineTypes.h for how a module registers).
#pragma once

// Registers the SDK stand-ins' (and so the engine's) types first. Safe to call again.
void RegisterRemoteConfigTypes();
