/*
 * Runs a scene of sample widgets: handlers update labels, objects and the log, while Start fills
 * the icon row and sets off the repeating bar. Describe registers the fields and handlers under
 * string names. The ads half hinges on ShowAdsPage, which switches on the services before the
 * page; from then on Update watches the unlock button until it has reported it once. References
 * are tested before use, so a scene may leave widgets out.
 */
#include "app/SandboxController.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/ImageTween.h"

// The names are plain strings: renaming a member here does not rename them, and OnPlayClicked
// passes "HideToast" as a string as well.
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
    t.Field("adsServices", &SandboxController::adsServices);
    t.Field("adsPage", &SandboxController::adsPage);
    t.Field("mrecWidget", &SandboxController::mrecWidget);
    t.Field("rectWidget", &SandboxController::rectWidget);
    t.Field("unlockButton", &SandboxController::unlockButton);
    t.Field("adsStatus", &SandboxController::adsStatus);
    t.Operation("ShowAdsPage", &SandboxController::ShowAdsPage);
    t.Operation("HideAdsPage", &SandboxController::HideAdsPage);
    t.Operation("ToggleMRec", &SandboxController::ToggleMRec);
    t.Operation("ToggleRectBanner", &SandboxController::ToggleRectBanner);
    t.Operation("OnUpdateAsked", &SandboxController::OnUpdateAsked);
    t.Operation("OnAttAsked", &SandboxController::OnAttAsked);
    t.Operation("OnPlayClicked", &SandboxController::OnPlayClicked);
    t.Operation("OnToggleClicked", &SandboxController::OnToggleClicked);
    t.Operation("OnIconClicked", &SandboxController::OnIconClicked);
    t.Operation("HideToast", &SandboxController::HideToast);
}

void SandboxController::Start() {
    if (slider) {
        slider->onValueChanged.AddListener([this](float v) { ShowSliderValue(v); });
        // The listener reports only later changes, so the label gets its first text here.
        ShowSliderValue(slider->value());
    }
    LoopBar();
    if (iconTemplate && iconRow) {
        // x is both the next icon's position and the row's width so far: three icons 120 apart sit
        // at 0, 120 and 240, and the row becomes 360 wide.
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
                // An icon without a sprite goes by its object's name, such as "Icon2". The
                // listener captures the string by value because it outlives this loop pass.
                std::string name = icons[i] ? icons[i]->name() : g->name;
                b->onClick.AddListener([this, name] { OnIconClicked(name); });
            }
        }
        // Set after the loop, so that it covers just the icons made if Instantiate gave out early;
        // a negative spacing yields width 0.
        iconRow->sizeDelta.x = std::max(x, 0.0f);
    }
}

// Each finished fill calls this again, which resets the bar to empty and starts a new tween, so
// the loop goes on without help from Update.
void SandboxController::LoopBar() {
    if (!bar) return;
    bar->fillAmount = 0;
    engine::ImageTween::Fill(bar.Get(), 1, 2.5f).SetEase(engine::Ease::Linear).OnComplete([this] {
        LoopBar();
    });
}

void SandboxController::ShowSliderValue(float value) {
    // Rounds to the nearest whole number, halves away from zero: 49.5 shows as "Volume: 50".
    if (sliderLabel) sliderLabel->text = "Volume: " + std::to_string(static_cast<int>(std::lround(value)));
}

void SandboxController::OnPlayClicked() {
    ++_clicks;
    engine::Log::Info("Sandbox: Play clicked " + std::to_string(_clicks));
    if (clickLabel) clickLabel->text = "Clicks: " + std::to_string(_clicks);
    if (burst) burst->Play();
    if (engine::GameObject* t = toast.Get()) {
        t->SetActive(true);
        // Drops the hide still pending from an earlier click, so the delay starts anew: clicks at
        // 0 and 0.6 hide the toast at 1.6, not at 1.0.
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

void SandboxController::Say(const std::string& line) {
    engine::Log::Info("Sandbox: " + line);
    if (adsStatus) adsStatus->text = line;
}

// Without a page nothing starts, not even the services. On a later opening they are already
// active, so started stays false and the shorter line is shown. HideAdsPage leaves them running.
void SandboxController::ShowAdsPage() {
    if (!adsPage) return;
    bool started = false;
    for (const auto& service : adsServices)
        if (service && !service->activeSelf()) {
            service->SetActive(true);
            started = true;
        }
    adsPage->SetActive(true);
    Say(started ? "ads page shown; the ads start now" : "ads page shown");
}

void SandboxController::HideAdsPage() {
    // The widgets go with the page: their rectangles hide as they are disabled.
    if (adsPage) adsPage->SetActive(false);
    engine::Log::Info("Sandbox: ads page hidden");
}

void SandboxController::Toggle(const engine::Ref<engine::GameObject>& widget, const char* what) {
    if (!widget) return;
    // Reads the object's own flag, not its state in the hierarchy, so the switch is right even
    // under a hidden parent.
    const bool on = !widget->activeSelf();
    widget->SetActive(on);
    Say(std::string(what) + (on ? " on" : " off"));
}

void SandboxController::ToggleMRec() {
    Toggle(mrecWidget, "MRec widget");
}

void SandboxController::ToggleRectBanner() {
    Toggle(rectWidget, "rect banner widget");
}

void SandboxController::OnUpdateAsked() {
    Say("update button: the store page opens");
}

void SandboxController::OnAttAsked() {
    Say("tracking consent asked: nothing to ask on this platform");
}

void SandboxController::Update() {
    // The rewarded button hides itself once its reward unlocked the item.
    if (_unlockSeen || !unlockButton || !adsPage || !adsPage->activeInHierarchy()) return;
    // Hiding the page leaves the button's own flag set, so a cleared flag means the button itself
    // was switched off. A button already off when the page first opens is reported too.
    if (unlockButton->activeSelf()) return;
    _unlockSeen = true;
    Say("rewarded item unlocked for good");
}
