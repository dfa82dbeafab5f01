// The order of the per-frame systems within each phase of World::Step,
// lowest first. One table for every module, engine and game alike, so the
// order is chosen here and never left to how the program happens to link.
// A new system takes a free slot of its phase in this table.
#pragma once

namespace engine::SystemOrder {

// Overlay: the SDKs' overlay sees the pointer before anything of the game.
inline constexpr int kOverlay = 10;

// Input: the widgets judge a press (and publish whether they took it) before
// the colliders under them hear it.
inline constexpr int kUiEvents = 10;
inline constexpr int kColliderPointer = 20;

// PostUpdate.
inline constexpr int kPhysics = 10;
inline constexpr int kAdStandInTimers = 20;

// LateUpdate.
inline constexpr int kAudio = 10;
inline constexpr int kRemoteConfigListener = 20;
inline constexpr int kActivitySounds = 30;
inline constexpr int kRowLayout = 40;

// EndOfFrame.
inline constexpr int kVisibility = 10;

}  // namespace engine::SystemOrder
