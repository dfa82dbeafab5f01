// Drives the widget sandbox scene: counts Play clicks (label, a particle
// burst and a short "Clicked" toast), shows the slider's value, flips the
// dimmed button, loops the progress bar fill with a tween and fills the
// scroll view with icon buttons made from a template.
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

    static void Describe(engine::TypeInfo<SandboxController>& t);

    void Start() override;
    void OnPlayClicked();
    void OnToggleClicked();
    void OnIconClicked(const std::string& name);
    void HideToast();

    int clicks() const { return _clicks; }

  private:
    void LoopBar();
    void ShowSliderValue(float value);
    int _clicks = 0;
};
