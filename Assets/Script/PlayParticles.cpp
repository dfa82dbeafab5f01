/*
 * Gives a medium vibration and plays the particle system held by UiManager, from Start.
 */
#include "Assets/Script/PlayParticles.h"

#include "Assets/Script/UiManager.h"
#include "engine/render/ParticleSystem.h"
#include "gamesetting/Runtime/GameSfxController.h"

void PlayParticles::Start() {
    GameSfxController::Instance->MediumVibration();
    UiManager::Instance->activityCompleteParticles->Play();
}
