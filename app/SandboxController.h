// Drives the widget sandbox scene: counts Play clicks (label, a particle
// burst and a short "Clicked" toast), shows the slider's value, flips the
// dimmed button, loops the progress bar fill with a tween and fills the
// scroll view with icon buttons made from a template.
//
// Its ads page (the Ads button) holds the ad widgets that no shipped scene
// uses, each live against the running ads start-up: the mediation and the
// primary medium rectangles (switched on and off with their widgets'
// objects), a rewarded unlock button, the store-page update button, the
// tracking-consent request (nothing to ask on this platform) and a native
// ad view (nothing is served into it). The ads start-up runs from the
// page's first opening on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Prefab.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class SandboxController : public engine::Component {
  public:
    engine::Ref<engine::Text> clickLabel;
    engine::Ref<engine::Text> sliderLabel;
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Image> bar;
    engine::Ref<engine::ParticleSystem> burst;
    engine::Ref<engine::Button> dimmedButton;
    engine::Ref<engine::GameObject> toast;
    engine::Ref<engine::RectTransform> iconRow;
    std::shared_ptr<engine::Prefab> iconTemplate;
    std::vector<std::shared_ptr<engine::Sprite>> icons;
    float iconSpacing = 120;
    // --- the ads page
    // The ads facade and the services it starts from, switched on when the
    // page first opens, so the rest of the sandbox runs without ads.
    std::vector<engine::Ref<engine::GameObject>> adsServices;
    engine::Ref<engine::GameObject> adsPage;
    engine::Ref<engine::GameObject> mrecWidget;
    engine::Ref<engine::GameObject> rectWidget;
    engine::Ref<engine::GameObject> unlockButton;
    engine::Ref<engine::Text> adsStatus;

    static void Describe(engine::TypeInfo<SandboxController>& t);

    void Start() override;
    void OnPlayClicked();
    void OnToggleClicked();
    void OnIconClicked(const std::string& name);
    void HideToast();
    void ShowAdsPage();
    void HideAdsPage();
    void ToggleMRec();
    void ToggleRectBanner();
    void OnUpdateAsked();
    void OnAttAsked();
    void Update() override;

    int clicks() const { return _clicks; }

  private:
    void LoopBar();
    void ShowSliderValue(float value);
    // The status line of the ads page, and the log.
    void Say(const std::string& line);
    // Switches a widget's object and says which way.
    void Toggle(const engine::Ref<engine::GameObject>& widget, const char* what);
    int _clicks = 0;
    bool _unlockSeen = false;
};
