// A horizontal value picker over its rect (the track): pressing or dragging
// on it sets the value from the pointer's x. The fill rect stretches from the
// left to the value, the handle rect sits at the value. Setting the value
// clamps it to [minValue, maxValue] (rounded with wholeNumbers) and, when it
// changes, tells onValueChanged: code listeners get the new value, then the
// authored (parameterless) listeners run. onPointerDown runs at every press
// on the slider, interactable or not: switch-like sliders (not interactable)
// flip themselves from it.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/data/Event.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

class RectTransform;

class Slider : public Component {
  public:
    class ValueChangedEvent {
      public:
        using ListenerId = Signal<float>::Id;
        ListenerId AddListener(std::function<void(float)> fn) { return _listeners.Connect(std::move(fn)); }
        void RemoveListener(ListenerId id) { _listeners.Disconnect(id); }
        // Code listeners only; authored ones stay.
        void RemoveAllListeners() { _listeners.Clear(); }
        void Invoke(float value) const;
        Event authored;

      private:
        Signal<float> _listeners;
    };

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    ValueChangedEvent onValueChanged;
    Event onPointerDown;

    static void Describe(TypeInfo<Slider>& t);

    float value() const { return _value; }
    void SetValue(float v);
    // Sets without telling the listeners.
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);
    // Sets the value from a screen x over the track.
    void SetFromScreenX(float screenX);

    void Awake() override;

  private:
    void Clamp(float& v) const;
    void UpdateVisuals();
    float _value = 0;
};

}  // namespace engine
