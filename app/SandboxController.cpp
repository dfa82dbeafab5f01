#include "app/SandboxController.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

void SandboxController::Describe(engine::TypeInfo<SandboxController>& t) {
    t.Field("clickLabel", &SandboxController::clickLabel);
    t.Field("sliderLabel", &SandboxController::sliderLabel);
    t.Field("slider", &SandboxController::slider);
    t.Field("bar", &SandboxController::bar);
    t.Field("burst", &SandboxController::burst);
    t.Field("dimmedButton", &SandboxController::dimmedButton);
    t.Field("toast", &SandboxController::toast);
    t.Field("iconRow", &SandboxController::iconRow);
    t.Field("iconTemplate", &SandboxController::iconTemplate);
    t.Field("icons", &SandboxController::icons);
    t.Field("iconSpacing", &SandboxController::iconSpacing);
    t.Operation("OnPlayClicked", &SandboxController::OnPlayClicked);
    t.Operation("OnToggleClicked", &SandboxController::OnToggleClicked);
    t.Operation("OnIconClicked", &SandboxController::OnIconClicked);
    t.Operation("HideToast", &SandboxController::HideToast);
}

void SandboxController::Start() {
    if (slider) {
        slider->onValueChanged.AddListener([this](float v) { ShowSliderValue(v); });
        ShowSliderValue(slider->value());
    }
    LoopBar();
    if (iconTemplate && iconRow) {
        float x = 0;
        for (size_t i = 0; i < icons.size(); ++i) {
            engine::GameObject* g = gameObject()->world().Instantiate(*iconTemplate, iconRow->gameObject());
            if (!g) break;
            g->name = "Icon" + std::to_string(i);
            g->transform.localPosition = {x, 0, 0};
            x += iconSpacing;
            if (auto* face = g->transform.Find("Face"); face && face->GetComponent<engine::Image>())
                face->GetComponent<engine::Image>()->sprite = icons[i];
            if (auto* b = g->GetComponent<engine::Button>()) {
                std::string name = icons[i] ? icons[i]->name() : g->name;
                b->onClick.AddListener([this, name] { OnIconClicked(name); });
            }
        }
        iconRow->sizeDelta.x = std::max(x, 0.0f);
    }
}

void SandboxController::LoopBar() {
    if (!bar) return;
    bar->fillAmount = 0;
    engine::Tween::Fill(bar.Get(), 1, 2.5f).SetEase(engine::Ease::Linear).OnComplete([this] { LoopBar(); });
}

void SandboxController::ShowSliderValue(float value) {
    if (sliderLabel) sliderLabel->text = "Volume: " + std::to_string(static_cast<int>(std::lround(value)));
}

void SandboxController::OnPlayClicked() {
    ++_clicks;
    engine::Log::Info("Sandbox: Play clicked " + std::to_string(_clicks));
    if (clickLabel) clickLabel->text = "Clicks: " + std::to_string(_clicks);
    if (burst) burst->Play();
    if (engine::GameObject* t = toast.Get()) {
        t->SetActive(true);
        CancelInvoke("HideToast");
        Invoke("HideToast", 1.0);
    }
}

void SandboxController::HideToast() {
    if (engine::GameObject* t = toast.Get()) t->SetActive(false);
}

void SandboxController::OnToggleClicked() {
    if (!dimmedButton) return;
    dimmedButton->interactable = !dimmedButton->interactable;
    engine::Log::Info(std::string("Sandbox: second button ") + (dimmedButton->interactable ? "on" : "off"));
}

void SandboxController::OnIconClicked(const std::string& name) {
    engine::Log::Info("Sandbox: icon " + name);
}

ENGINE_REGISTER_COMPONENT(SandboxController)
