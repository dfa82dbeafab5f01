/*
 * Runs opacity and fill changes through Tween::Float, giving it the image plus a getter and a
 * setter for the one number.
 */
#include "engine/ui/ImageTween.h"

#include "engine/core/Errors.h"
#include "engine/ui/Image.h"

namespace engine {

TweenHandle ImageTween::Fade(Image* image, float to, float duration) {
    // Checked up front because the lambdas below dereference the raw pointer.
    if (!image) throw NullReferenceError("Tween.Fade on a missing Image");
    return Tween::Float(
        image, [image] { return image->color.a; }, [image](float v) { image->color.a = v; }, to, duration);
}

TweenHandle ImageTween::Fill(Image* image, float to, float duration) {
    if (!image) throw NullReferenceError("Tween.Fill on a missing Image");
    return Tween::Float(
        image, [image] { return image->fillAmount; }, [image](float v) { image->fillAmount = v; }, to,
        duration);
}

}  // namespace engine
