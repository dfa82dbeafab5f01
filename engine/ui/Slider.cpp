/*
 * Keeps one clamped value and mirrors it in the anchors of the fill and handle. Pointer input runs
 * from SetFromScreenX through SetNormalizedValue to SetValue, which stores the value and updates
 * the visuals before it tells the listeners, so they find the slider already up to date. The
 * setters do not look at interactable; that is left to the caller.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Slider::ValueChangedEvent::Invoke(float value) const {
    _listeners.EmitThrough([value](const Signal<float>::Slot& l) {
        if (l.fn) World::Guard("Slider.onValueChanged listener", [&] { l.fn(value); });
    });
    authored.Invoke();
}

void Slider::Describe(TypeInfo<Slider>& t) {
    t.Field("minValue", &Slider::minValue);
    t.Field("maxValue", &Slider::maxValue);
    t.Field("wholeNumbers", &Slider::wholeNumbers);
    t.Field("interactable", &Slider::interactable);
    t.Field("value", &Slider::_value);
    t.Field("fillRect", &Slider::fillRect);
    t.Field("handleRect", &Slider::handleRect);
    t.Field("onPointerDown", &Slider::onPointerDown);
    FieldDesc changed;
    changed.name = "onValueChanged";
    // Data fills only the authored event; listeners connected from code are untouched.
    changed.read = [](void* object, const nlohmann::json& value, LoadContext& ctx) {
        FieldCodec<Event>::Read(value, static_cast<Slider*>(object)->onValueChanged.authored, ctx);
    };
    t.desc().fields.push_back(std::move(changed));
    t.Operation("SetValue", &Slider::SetValue);
    t.Operation("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
}

void Slider::Awake() {
    // Fits the loaded value to the range without notifying listeners.
    Clamp(_value);
    UpdateVisuals();
}

void Slider::Clamp(float& v) const {
    // std::clamp needs its bounds in order, so a reversed range is sorted here.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
}

void Slider::SetValue(float v) {
    Clamp(v);
    if (v == _value) return;
    _value = v;
    UpdateVisuals();
    onValueChanged.Invoke(_value);
}

void Slider::SetValueWithoutNotify(float v) {
    Clamp(v);
    _value = v;
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    // Reversed ranges work too: from 10 to 0, the value 8 gives -2 / -10 = 0.2.
    return std::clamp((_value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(Lerp(minValue, maxValue, std::clamp(t, 0.0f, 1.0f)));
}

void Slider::SetFromScreenX(float screenX) {
    Rect track = RectTransform::ScreenRectOf(gameObject());
    if (track.w <= 0) return;
    // On a track starting at x 50 and 200 wide, x 100 gives 0.25; points past the ends clamp to 0
    // or 1.
    SetNormalizedValue((screenX - track.x) / track.w);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin.x = 0;
        fill->anchorMax.x = t;
    }
    if (RectTransform* handle = handleRect.Get()) handle->anchorMin.x = handle->anchorMax.x = t;
}

}  // namespace engine
