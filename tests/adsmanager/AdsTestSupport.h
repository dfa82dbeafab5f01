// Shared pieces of the ads facade tests: a throw-away content folder with a
// two-scene build, scripted network adapters that follow the binding rule
// (they answer only while the facade's field for the format names their
// network), and stand-ins for the two network adapters' extra operations.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "adsmanager/Runtime/AdmobRectBanner.h"
#include "adsmanager/Runtime/AdsManager.h"
#include "adsmanager/Runtime/IAdsProvider.h"
#include "adsmanager/Runtime/MRecBanner.h"
#include "engine/backend/test/TestWorld.h"
#include "engine/data/Prefab.h"
#include "engine/device/Network.h"
#include "sdk/remoteconfig/RemoteConfig.h"
#include "tests/adsmanager/FakeAdsProvider.h"

namespace adstest {

class TempContent {
  public:
    TempContent() {
        std::string pattern = (std::filesystem::temp_directory_path() / "scrub-h6-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        _path = pattern;
    }
    ~TempContent() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    const std::filesystem::path& path() const { return _path; }
    void Write(const std::string& rel, const std::string& text) const {
        auto file = _path / rel;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

  private:
    std::filesystem::path _path;
};

// A world over a content folder holding build.json (splash + main, or the
// splash alone), the two panel templates and a main scene with a marker.
class AdsWorld {
  public:
    explicit AdsWorld(int sceneCount = 2);
    ~AdsWorld();

    engine::test::TestWorld& tw() { return *_tw; }
    // A facade object built from authored fields, as a scene file would.
    AdsManager* MakeFacade(const nlohmann::json& fields, const std::string& name = "AdsManager");
    bool MainSceneLoaded() { return (*_tw)->Find("/MainMarker") != nullptr; }
    // A configuration object whose activated values are `values` (fetched
    // from a template file of this content folder).
    std::shared_ptr<sdk::remoteconfig::RemoteConfig> Config(const std::map<std::string, std::string>& values);

  private:
    TempContent _content;
    std::unique_ptr<engine::test::TestWorld> _tw;
    int _configs = 0;
};

// Stands in for the primary network adapter's extra operations.
struct FakePrimaryAdapter : engine::Component {
    int loadAdsPlacements = 0;
    int showRect = 0;
    int hideRect = 0;
    enum class Throw { Nothing, NullReference, Other } throwOnRect = Throw::Nothing;
    static void Describe(engine::TypeInfo<FakePrimaryAdapter>& t);
    void LoadAdsPlacements() { ++loadAdsPlacements; }
    void ShowRectBanner();
    void HideRectBanner();
};

// Present on the facade's object in place of the mediation adapter.
struct FakeMediationAdapter : engine::Component {
    static void Describe(engine::TypeInfo<FakeMediationAdapter>&) {}
};

// Network adapters as components, as the facade's start-up creates them by
// registered type name ("ScriptedPrimaryAdapter", "ScriptedMediationAdapter").
struct ScriptedPrimaryAdapter : engine::Component, FakeAdsProvider {
    ScriptedPrimaryAdapter() : FakeAdsProvider(AdsManager::NetworkType::Admob) {}
    static void Describe(engine::TypeInfo<ScriptedPrimaryAdapter>&) {}
};
struct ScriptedMediationAdapter : engine::Component, FakeAdsProvider {
    ScriptedMediationAdapter() : FakeAdsProvider(AdsManager::NetworkType::Applovin, false) {}
    static void Describe(engine::TypeInfo<ScriptedMediationAdapter>&) {}
};

// Records the mediation SDK's rectangle calls while alive.
class MediationRectRecorder {
  public:
    MediationRectRecorder();
    ~MediationRectRecorder();
    std::vector<std::string> calls;
};

}  // namespace adstest
