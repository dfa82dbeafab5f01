/*
 * Turns a label into one screen-space draw item, with its rect and scale resolved afresh at each
 * collection. Labels with nothing visible to draw add no item.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {

Text::Text() {
    raycastTarget = false;
    color = {0.1f, 0.1f, 0.12f, 1};
}

void Text::Describe(TypeInfo<Text>& t) {
    t.Base<Graphic>();
    t.Field("text", &Text::text);
    t.Field("fontSize", &Text::fontSize);
    t.Field("alignment", &Text::alignment);
    t.Field("bold", &Text::bold);
    t.Operation("SetText", &Text::SetText);
}

void Text::CollectDraws(RenderList& list) {
    if (text.empty() || color.a <= 0 || fontSize <= 0) return;
    Vec2 scale;
    Rect r = RectTransform::ScreenRectOf(gameObject(), &scale);
    // Text grows and shrinks with its rect (scale tweens on popups).
    int size = static_cast<int>(std::lround(static_cast<float>(fontSize) * scale.y));
    if (r.w <= 0 || r.h <= 0 || size <= 0) return;
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.space = DrawItem::Space::Screen;
    item.dest = r;
    item.color = color;
    item.text = text;
    item.fontSize = size;
    item.bold = bold;
    item.align = alignment;
    item.sourceObject = gameObject();
    list.Add(std::move(item));
}

}  // namespace engine
