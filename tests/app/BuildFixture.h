// The shipped build started in process on the test backend, for the tests
// that play it through pointer events: a scratch data folder and the start
// from the splash scene with a chosen stored level, the age dialog up.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "adsmanager/Runtime/ConsentManager.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/data/Prefab.h"
#include "engine/device/Device.h"
#include "engine/device/PlayerPrefs.h"
#include "gamesetting/Runtime/GameSfxController.h"

namespace buildtest {

class TempDir {
  public:
    explicit TempDir(const std::string& tag)
        : path(std::filesystem::temp_directory_path() /
               ("scrubbly-" + tag + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// Starts the shipped build on a test world, with the stored level index set.
inline void StartBuild(engine::test::TestWorld& tw, const std::filesystem::path& data, int storedLevel) {
    engine::Device::SetPersistentDataPath(data);
    engine::PlayerPrefs::DeleteAll();
    if (storedLevel) engine::PlayerPrefs::SetInt("Level", storedLevel);
    ASSERT_TRUE(tw->LoadBuild("build.json"));
    tw->LoadScene(0);
    tw.Frame();
    // The age dialog comes with the first remote-configuration notification,
    // which arrives on the wall clock: wait for it on the splash scene, as it
    // comes on a phone, rather than race ahead and have it open over the main
    // menu. It stays up, over the main menu too, until it is answered.
    ASSERT_TRUE(tw.RunUntil([&] { return tw->FindObjectOfType<ConsentManager>() != nullptr; }))
        << "no age dialog on the splash scene";
    // The sound controller normally comes with the splash scene; a build
    // without it still gets one so the game's feedback calls have a target.
    if (!GameSfxController::Instance) {
        auto prefab = tw->assets().Load<engine::Prefab>("templates/game_sfx_controller.json");
        engine::DontDestroyOnLoad(tw->Instantiate(*prefab));
    }
}

// For tests that play without ads: the age dialog is put away unanswered,
// so no network adapter starts in the run and nothing covers the game.
inline void PutAwayAgeDialog(engine::test::TestWorld& tw) {
    for (ConsentManager* consent : tw->FindObjectsOfType<ConsentManager>())
        if (consent->consentDialogue) consent->consentDialogue->SetActive(false);
}

}  // namespace buildtest
