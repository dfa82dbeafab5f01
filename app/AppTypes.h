// The desktop front-end's component types (its sandbox scene's) on top of
// the game's; see engine/register/EngineTypes.h for how a module registers.
#pragma once

// Registers the game's types first. Safe to call again.
void RegisterAppTypes();
