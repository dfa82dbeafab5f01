/*
 * Keeps the music, sound and vibration switches in step with an audio mixer and the stored
 * preferences, and gates the game's short sounds and haptics. Creation publishes the instance, the
 * first frame turns stored numbers into fields, mixer levels and the vibration flag, and later
 * changes arrive through the state operations. Sound requests pass a test of the source's
 * effective volume, while haptic requests pass a test of the private flag.
 */
#include "gamesetting/Runtime/GameSfxController.h"

#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "sdk/haptics/HapticsLibrary.h"

namespace {

using HapticTypes = sdk::haptics::HapticsLibrary::HapticTypes;

// These numbers equal Pause and UnPause, and ChangeGameVibrationState relies on that by storing
// the state's own number. Changing one side means changing the other.
constexpr int kStoredOff = 1;
constexpr int kStoredOn = 2;

// The enumeration is an int32_t underneath, so a caller can pass a number such as 0 or 3 that
// names no state.
bool Known(GameSfxController::GameSfxState state) {
    return state == GameSfxController::GameSfxState::Pause ||
           state == GameSfxController::GameSfxState::UnPause;
}

[[noreturn]] void RejectState(GameSfxController::GameSfxState state) {
    throw engine::ArgumentOutOfRangeError("state", std::to_string(static_cast<int32_t>(state)));
}

}  // namespace

// The three state fields are registered, yet Start overwrites whatever they held with the stored
// preferences.
void GameSfxController::Describe(engine::TypeInfo<GameSfxController>& t) {
    t.Field("audioMixer", &GameSfxController::audioMixer);
    t.Field("gameSoundSfx", &GameSfxController::gameSoundSfx);
    t.Field("gameMusicSfx", &GameSfxController::gameMusicSfx);
    t.Field("gameVibration", &GameSfxController::gameVibration);
    t.Field("soundSource", &GameSfxController::soundSource);
    t.Field("clickSound", &GameSfxController::clickSound);
    t.Field("pickSound", &GameSfxController::pickSound);
    t.Field("successSound", &GameSfxController::successSound);
    t.Field("unlockSound", &GameSfxController::unlockSound);
    t.Operation("ChangeGameSoundWithCustomValue", &GameSfxController::ChangeGameSoundWithCustomValue);
    t.Operation("ChangeGameMusicWithCustomValue", &GameSfxController::ChangeGameMusicWithCustomValue);
    t.Operation("SelectionVibration", &GameSfxController::SelectionVibration);
    t.Operation("SuccessVibration", &GameSfxController::SuccessVibration);
    t.Operation("WarningVibration", &GameSfxController::WarningVibration);
    t.Operation("FailureVibration", &GameSfxController::FailureVibration);
    t.Operation("RigidVibration", &GameSfxController::RigidVibration);
    t.Operation("SoftVibration", &GameSfxController::SoftVibration);
    t.Operation("LightVibration", &GameSfxController::LightVibration);
    t.Operation("MediumVibration", &GameSfxController::MediumVibration);
    t.Operation("HeavyVibration", &GameSfxController::HeavyVibration);
    t.Operation("ClickSound", &GameSfxController::ClickSound);
    t.Operation("PickSound", &GameSfxController::PickSound);
    t.Operation("SuccessSound", &GameSfxController::SuccessSound);
    t.Operation("UnlockSound", &GameSfxController::UnlockSound);
}

void GameSfxController::Awake() {
    // No test for an existing controller: the newest one takes over.
    Instance = engine::Ref<GameSfxController>(this);
    engine::DontDestroyOnLoad(gameObject());
    // Without an authored mixer, the one the audio sources listen to.
    if (!audioMixer) audioMixer = engine::Audio::MainMixer(engine::World::Current());
}

void GameSfxController::Start() {
    // Every button and slider of every scene clicks through the controller
    // that is registered at that moment, so two controllers click once.
    engine::Ref<GameSfxController> self(this);
    // The callback holds a checked reference instead of a bare this pointer. The returned id is
    // kept for OnDestroy, with 0 meaning that no listener was added.
    _controlListener = engine::EventSystem::ControlUsed(world()).AddListener([self] {
        if (self && Instance.Get() == self.Get()) self->ClickSound();
    });

    // Only a stored 1 takes the off branch: the mixer goes to -80 dB and the field to Pause. A
    // stored 2, or any other number, gives 0 dB and UnPause. Reading back does not write the
    // preference.
    if (engine::PlayerPrefs::GetInt(MusicKey) == kStoredOff) {
        SetMixer(MusicKey, OffVolume);
        engine::Log::Info("Music Paused");
        gameMusicSfx = GameSfxState::Pause;
    } else {
        SetMixer(MusicKey, OnVolume);
        gameMusicSfx = GameSfxState::UnPause;
    }

    if (engine::PlayerPrefs::GetInt(SoundKey) == kStoredOff) {
        SetMixer(SoundKey, OffVolume);
        gameSoundSfx = GameSfxState::Pause;
    } else {
        SetMixer(SoundKey, OnVolume);
        gameSoundSfx = GameSfxState::UnPause;
    }

    // Vibration has no mixer parameter, so the private flag does the muting, and the public field
    // only mirrors it for the panel.
    if (engine::PlayerPrefs::GetInt(VibrationKey) == kStoredOff) {
        _vibrationStatus = false;
        gameVibration = GameSfxState::Pause;
    } else {
        _vibrationStatus = true;
        gameVibration = GameSfxState::UnPause;
    }
}

void GameSfxController::OnDestroy() {
    // A controller destroyed before its first frame still has id 0 and has nothing to remove.
    if (_controlListener) engine::EventSystem::ControlUsed(world()).RemoveListener(_controlListener);
}

void GameSfxController::ChangeGameMusicState(GameSfxState state) {
    // The test has to come first, since the comparison below would treat an unknown number such as
    // 3 as off and store it that way.
    if (!Known(state)) RejectState(state);
    bool on = state == GameSfxState::UnPause;
    SetMixer(MusicKey, on ? OnVolume : OffVolume);
    engine::PlayerPrefs::SetInt(MusicKey, on ? kStoredOn : kStoredOff);
}

void GameSfxController::ChangeGameSoundState(GameSfxState state) {
    if (!Known(state)) RejectState(state);
    bool on = state == GameSfxState::UnPause;
    SetMixer(SoundKey, on ? OnVolume : OffVolume);
    engine::PlayerPrefs::SetInt(SoundKey, on ? kStoredOn : kStoredOff);
}

void GameSfxController::ChangeGameVibrationState(GameSfxState state) {
    if (!Known(state)) RejectState(state);
    _vibrationStatus = state == GameSfxState::UnPause;
    // Writes 1 for Pause and 2 for UnPause, the same numbers that kStoredOff and kStoredOn give
    // the other two switches.
    engine::PlayerPrefs::SetInt(VibrationKey, static_cast<int32_t>(state));
}

// The level lasts until the next write to the same parameter: a later switch change replaces -20
// with 0 or -80. Because the unit is dB, passing 0 means the full on level and not silence.
void GameSfxController::ChangeGameSoundWithCustomValue(float range) {
    SetMixer(SoundKey, range);
}

void GameSfxController::ChangeGameMusicWithCustomValue(float range) {
    SetMixer(MusicKey, range);
}

void GameSfxController::SetMixer(const char* parameter, float value) {
    // A mixer without the parameter refuses the write; the game carries on.
    if (audioMixer) audioMixer->SetFloat(parameter, value);
}

namespace {
// The flag comes in as an argument because a free function cannot reach the private member.
void Play(bool enabled, HapticTypes type) {
    if (enabled) sdk::haptics::HapticsLibrary::Haptic(type);
}
}  // namespace

// This and the haptic operations below test _vibrationStatus and not gameVibration. The panel
// writes that field itself, while the flag changes only in Start and in ChangeGameVibrationState.
void GameSfxController::SelectionVibration() {
    Play(_vibrationStatus, HapticTypes::Selection);
}
void GameSfxController::SuccessVibration() {
    Play(_vibrationStatus, HapticTypes::Success);
}
void GameSfxController::WarningVibration() {
    Play(_vibrationStatus, HapticTypes::Warning);
}
void GameSfxController::FailureVibration() {
    Play(_vibrationStatus, HapticTypes::Failure);
}
void GameSfxController::RigidVibration() {
    Play(_vibrationStatus, HapticTypes::RigidImpact);
}
void GameSfxController::SoftVibration() {
    Play(_vibrationStatus, HapticTypes::SoftImpact);
}
void GameSfxController::LightVibration() {
    Play(_vibrationStatus, HapticTypes::LightImpact);
}
void GameSfxController::MediumVibration() {
    Play(_vibrationStatus, HapticTypes::MediumImpact);
}
void GameSfxController::HeavyVibration() {
    Play(_vibrationStatus, HapticTypes::HeavyImpact);
}

// Asks the source instead of gameSoundSfx, so a level set through ChangeGameSoundWithCustomValue
// counts too. The switch silences sounds here only if the mixer turns -80 dB into exactly 0; the
// plain conversion, 10^(-80/20), gives 0.0001 and would pass the test.
bool GameSfxController::SoundAudible() const {
    return soundSource && soundSource->EffectiveVolume() > 0;
}

void GameSfxController::PlaySound(const std::shared_ptr<engine::AudioClip>& clip) {
    // SoundAudible has already checked soundSource, which is what allows the dereference after it.
    if (clip && SoundAudible()) soundSource->PlayOneShot(clip);
}

// The listener added in Start calls this for each control used, so a button does not need to
// request its own click.
void GameSfxController::ClickSound() {
    PlaySound(clickSound);
}
void GameSfxController::PickSound() {
    PlaySound(pickSound);
}
void GameSfxController::SuccessSound() {
    PlaySound(successSound);
}
void GameSfxController::UnlockSound() {
    PlaySound(unlockSound);
}
