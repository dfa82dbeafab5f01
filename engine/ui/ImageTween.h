// Tweens of an Image's opacity and fill amount: the widgets' own tweens, kept
// beside them so the tween library knows no widget. Like every tween they
// belong to the image and end with it.
#pragma once

#include "engine/tween/Tween.h"

namespace engine {

class Image;

class ImageTween {
  public:
    // Throws NullReferenceError on a missing image.
    static TweenHandle Fade(Image* image, float to, float duration);
    static TweenHandle Fill(Image* image, float to, float duration);
};

}  // namespace engine
