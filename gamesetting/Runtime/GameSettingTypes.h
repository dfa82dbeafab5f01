// The component types of the game-setting package, from one explicit list (see
// engine/register/EngineTypes.h for how a module registers).
#pragma once

// Registers the SDK stand-ins' (and so the engine's) types first. Safe to call again.
void RegisterGameSettingTypes();
