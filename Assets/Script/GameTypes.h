// Every component type and per-frame system the game's scenes and
// templates name: the engine's, the SDK stand-ins', the packages' and the
// game's own, registered from explicit lists, lowest module first. Each
// front-end calls this once at start-up (see engine/register/EngineTypes.h
// for how to add a type or a system).
#pragma once

// Safe to call again: only the first call registers.
void RegisterGameTypes();
