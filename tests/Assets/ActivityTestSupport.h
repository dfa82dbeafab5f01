// Shared set-up for the activity tests: the game-wide objects every activity
// reaches (game state, sound and haptics controller), a recording audio
// backend, and small helpers for pictures, sounds and vibration counts.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "Assets/Script/GameManager.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/haptics/Haptics.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "gamesetting/Runtime/GameSfxController.h"

namespace activity_test {

inline int MediumVibrations() {
    auto requests = engine::Haptics::Requests();
    return static_cast<int>(std::count(requests.begin(), requests.end(), engine::HapticPreset::MediumImpact));
}

inline std::shared_ptr<engine::Sprite> MakeSprite(const std::string& name, int w = 8, int h = 6) {
    return engine::Sprite::FromTexture(std::make_shared<engine::Texture>(w, h), name);
}

inline constexpr const char* kClick = "sounds/click.wav";
inline constexpr const char* kPick = "sounds/pick.wav";
inline constexpr const char* kSuccess = "sounds/success.wav";
inline constexpr const char* kUnlock = "sounds/unlock.wav";

// A test world in gameplay with vibration on and sound recorded.
class ActivityWorld {
  public:
    ActivityWorld() {
        engine::Audio::SetBackend(audio);
        engine::GameObject* game = tw->CreateGameObject("GameManager");
        game->AddComponent<GameManager>()->gameState = GameState::Gameplay;
        auto* sfx = tw->CreateGameObject("GameSfx")->AddComponent<GameSfxController>();
        // Its short sounds as shipped, through a source in the "Sound" group.
        auto* sound = tw->CreateGameObject("Sound", sfx->gameObject())->AddComponent<engine::AudioSource>();
        sound->playOnAwake = false;
        sound->outputAudioMixerGroup = "Sound";
        sfx->soundSource = sound;
        sfx->clickSound = Clip(kClick);
        sfx->pickSound = Clip(kPick);
        sfx->successSound = Clip(kSuccess);
        sfx->unlockSound = Clip(kUnlock);
        // The controller reads the stored switches on its first frame.
        tw.Frame();
        engine::Haptics::ClearRequests();
    }
    ~ActivityWorld() { engine::Audio::SetBackend(nullptr); }

    std::shared_ptr<engine::AudioClip> Clip(const std::string& path) {
        return engine::AudioClip::Silence(path, 0.2);
    }
    int Plays(const std::string& path) const { return audio->PlayCount(path); }

    engine::test::TestWorld tw;
    std::shared_ptr<engine::RecordingAudioBackend> audio = std::make_shared<engine::RecordingAudioBackend>();
};

}  // namespace activity_test
