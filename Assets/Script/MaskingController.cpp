#include "Assets/Script/MaskingController.h"

#include "Assets/Script/DragController.h"
#include "Assets/Script/UiManager.h"
#include "engine/core/Errors.h"
#include "engine/erase/ErasableSprite.h"
#include "engine/render/Sprite.h"

void MaskingController::Describe(engine::TypeInfo<MaskingController>& t) {
    t.Field("maskingType", &MaskingController::maskingType);
    t.Field("eraseMinValue", &MaskingController::eraseMinValue);
    t.Field("restoreMaxValue", &MaskingController::restoreMaxValue);
    t.Field("processIcon", &MaskingController::processIcon);
    t.Field("maskingScratchCard", &MaskingController::maskingScratchCard);
    t.Field("onComplete", &MaskingController::onComplete);
    t.Operation("CheckMaskingCompletedOrNot", &MaskingController::CheckMaskingCompletedOrNot);
}

void MaskingController::Start() {
    _dragController = GetComponent<DragController>();
    _uiManager = UiManager::Instance;
    SetDefaultCheckingValue();
    // The tool may outlive this component; the listeners check it is still here.
    engine::Ref<MaskingController> self(this);
    _dragController->mouseDown.AddListener([self] {
        if (self) self->MouseDown();
    });
    _dragController->mouseUp.AddListener([self] {
        if (self) self->MouseUp();
    });
    _uiManager->SetProcessIcon(processIcon);
    _uiManager->EnableProgressLoadingBar();
}

void MaskingController::SetDefaultCheckingValue() {
    for (size_t i = 0; i < maskingScratchCard.size(); ++i) _progressCheck.push_back(false);
}

void MaskingController::MouseDown() {
    InvokeRepeating("CheckMaskingCompletedOrNot", kPollInterval, kPollInterval);
}

void MaskingController::MouseUp() {
    CancelInvoke("CheckMaskingCompletedOrNot");
    // One more look once the finger is up: short dabs can finish the picture
    // between two polls and would otherwise never complete. Due now, it runs
    // after this frame's updates, so the brush's last stamp is counted.
    Invoke("CheckMaskingCompletedOrNot", 0.0);
}

float MaskingController::FirstProgress() const {
    // Erase and Restore need at least one picture; the authored data gives it.
    if (maskingScratchCard.empty())
        throw engine::IndexOutOfRangeError("MaskingController on '" + gameObject()->Path() +
                                           "' has no picture in maskingScratchCard");
    return maskingScratchCard[0]->progress();
}

void MaskingController::CheckMaskingCompletedOrNot() {
    switch (maskingType) {
        case MaskingType::Erase:
            ProgressChecker(eraseMinValue, 1.0f);
            _uiManager->SetProgress(FirstProgress());
            break;
        case MaskingType::Restore:
            ProgressChecker(0.0f, restoreMaxValue);
            _uiManager->SetProgress(1.0f - FirstProgress());
            break;
        case MaskingType::None:
            break;
    }
    CompletionCheck();
}

void MaskingController::ProgressChecker(float minValue, float maxValue) {
    for (size_t i = 0; i < maskingScratchCard.size(); ++i) {
        float p = maskingScratchCard[i]->progress();
        // Once inside the range a picture stays done.
        if (minValue <= p && p <= maxValue && !_progressCheck[i]) _progressCheck[i] = true;
    }
}

void MaskingController::CompletionCheck() {
    size_t done = 0;
    for (bool flag : _progressCheck)
        if (flag) ++done;
    if (done != maskingScratchCard.size()) return;

    _dragController->isDragDone = false;
    onComplete.Invoke();
    for (auto& card : maskingScratchCard) {
        if (!card || !card->hasRenderer()) continue;
        if (maskingType == MaskingType::Erase) {
            card->FillMask({1, 1, 1, 1});
        } else if (maskingType == MaskingType::Restore) {
            card->FillMask({0, 0, 0, 0});
        } else {
            continue;
        }
        card->maskChanged = true;
    }
    _uiManager->DisableProgressLoadingBar();
    CancelInvoke("CheckMaskingCompletedOrNot");
}
