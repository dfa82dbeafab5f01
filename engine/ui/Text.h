// A UI text label drawn inside its rect with DejaVu Sans (bold optional),
// wrapped at the rect's width, aligned by `alignment`. Not a raycast target
// unless authored so.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
  public:
    using Alignment = DrawItem::Align;

    std::string text;
    int fontSize = 24;
    Alignment alignment = Alignment::MiddleCenter;
    bool bold = false;

    Text();
    static void Describe(TypeInfo<Text>& t);

    void SetText(const std::string& value) { text = value; }
    void CollectDraws(RenderList& list) override;
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::DrawItem::Align, {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2},
                  {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6},
                  {"LowerCenter", 7}, {"LowerRight", 8})
