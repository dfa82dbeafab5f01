// The erase / restore activity on a tool. While the finger is down it polls
// the pictures' progress ten times a second, and once more when it lifts; a
// picture whose progress has once been inside the target range stays done.
// The first picture drives the screens' progress bar. When every picture is
// done: the tool is locked, onComplete is raised, every mask is completed at
// once and the bar hidden.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Event.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
class ErasableSprite;
class Sprite;
}  // namespace engine

class UiManager;
class DragController;

class MaskingController : public engine::Component {
  public:
    enum class MaskingType : int32_t { None = 0, Erase = 1, Restore = 2 };

    MaskingType maskingType = MaskingType::None;
    float eraseMinValue = 0.97f;
    float restoreMaxValue = 0.1f;
    std::shared_ptr<engine::Sprite> processIcon;
    std::vector<engine::Ref<engine::ErasableSprite>> maskingScratchCard;
    engine::Event onComplete;

    static constexpr double kPollInterval = 0.1;

    static void Describe(engine::TypeInfo<MaskingController>& t);

    void Start() override;

    const std::vector<bool>& progressCheck() const { return _progressCheck; }

  private:
    void SetDefaultCheckingValue();
    void MouseDown();
    void MouseUp();
    void CheckMaskingCompletedOrNot();
    void ProgressChecker(float minValue, float maxValue);
    void CompletionCheck();
    float FirstProgress() const;

    engine::Ref<UiManager> _uiManager;
    engine::Ref<DragController> _dragController;
    std::vector<bool> _progressCheck;
};

ENGINE_ENUM_NAMES(MaskingController::MaskingType, {"None", 0}, {"Erase", 1}, {"Restore", 2})
