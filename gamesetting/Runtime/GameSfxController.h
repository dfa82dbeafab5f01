// The player's three switches (music, sound effects, vibration) and the
// game's touch feedback. The switches live in PlayerPrefs ("Music", "Sound",
// "Vibration": 1 off, 2 on, anything else counts as on) and are read back on
// the first frame; the audio ones go to the mixer parameters of the same
// names (0 dB on, -80 dB off). Vibration starts suppressed until that read,
// so a request made earlier is silent.
//
// The state operations never write the public state fields: the settings
// panel writes the field and then calls the operation with the same value.
//
// The short sounds of the game go through soundSource (routed to the mixer's
// "Sound" group): a click for every control the player uses, and the pick,
// success and unlock sounds the screens and activities ask for. With the
// sound switched off none is started at all, so nothing waits at volume 0 to
// be heard when the switch comes back on.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
class AudioClip;
class AudioMixer;
class AudioSource;
}  // namespace engine

class GameSfxController : public engine::Component {
  public:
    enum class GameSfxState : int32_t { Pause = 1, UnPause = 2 };

    static constexpr float OnVolume = 0.0f;     // dB
    static constexpr float OffVolume = -80.0f;  // dB, the mixer's silence

    // Must expose the float parameters "Music" and "Sound" (dB).
    std::shared_ptr<engine::AudioMixer> audioMixer;
    static constexpr const char* MusicKey = "Music";
    static constexpr const char* SoundKey = "Sound";
    static constexpr const char* VibrationKey = "Vibration";

    // Plays the short sounds; its group should be the one "Sound" drives.
    engine::Ref<engine::AudioSource> soundSource;
    std::shared_ptr<engine::AudioClip> clickSound;
    std::shared_ptr<engine::AudioClip> pickSound;
    std::shared_ptr<engine::AudioClip> successSound;
    std::shared_ptr<engine::AudioClip> unlockSound;

  private:
    bool _vibrationStatus = false;

  public:
    GameSfxState gameSoundSfx = GameSfxState::Pause;
    GameSfxState gameMusicSfx = GameSfxState::Pause;
    GameSfxState gameVibration = GameSfxState::Pause;

    // The most recently created controller; a second one takes over.
    static inline engine::Ref<GameSfxController> Instance;

    // Apply and store one switch. A value outside GameSfxState throws
    // engine::ArgumentOutOfRangeError naming "state"; nothing changes then.
    void ChangeGameMusicState(GameSfxState state);
    void ChangeGameSoundState(GameSfxState state);
    void ChangeGameVibrationState(GameSfxState state);

    // Straight to the mixer parameter, in dB; nothing is stored.
    void ChangeGameSoundWithCustomValue(float range);
    void ChangeGameMusicWithCustomValue(float range);

    // One haptic preset each, unless vibration is off.
    void SelectionVibration();
    void SuccessVibration();
    void WarningVibration();
    void FailureVibration();
    void RigidVibration();
    void SoftVibration();
    void LightVibration();
    void MediumVibration();
    void HeavyVibration();

    // One short sound each, unless the sound is off (or no clip is set).
    void ClickSound();
    void PickSound();
    void SuccessSound();
    void UnlockSound();
    // Whether soundSource would be heard now: the switch on, the group not silent.
    bool SoundAudible() const;

    bool vibrationStatus() const { return _vibrationStatus; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Describe(engine::TypeInfo<GameSfxController>& t);

  private:
    void SetMixer(const char* parameter, float value);
    void PlaySound(const std::shared_ptr<engine::AudioClip>& clip);

    uint64_t _controlListener = 0;
};

ENGINE_ENUM_NAMES(GameSfxController::GameSfxState, {"Pause", 1}, {"UnPause", 2});
