// The overlay layer: views that SDK stand-ins own (ad banners, 300 x 250
// boxes, full-screen cards, the consent form, a debugger), drawn above every
// game canvas and fed pointer input before the game sees it.
//
// Invariants:
// - Views are never scene objects: a scene load cannot take one away and the
//   game's object queries never find one. The stand-in that creates a view
//   owns it (shared_ptr); the overlay holds it weakly, so dropping the last
//   owner removes it from screen and input at once.
// - While a visible full-screen view (card, form, debugger) is up, every
//   pointer event goes to the topmost one and the game gets none. Banners and
//   boxes take only gestures that start on them; a gesture that starts
//   elsewhere stays the game's until it ends.
// - A control fires when a press that began on it is released on it, as a
//   button does, so the autoplay bot and a person press controls alike.
//
// Usage: auto view = Overlay::Of(world).Create(OverlayView::Kind::FullScreen,
// "Ad_Interstitial"); fill rect, background, texts and controls; keep `view`
// alive as long as it should show. RenderList::Collect appends the overlay.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderList.h"

namespace engine {

class World;
class InputState;

struct OverlayText {
    std::string text;
    Rect rect;  // screen pixels, origin bottom-left
    int fontSize = 18;
    bool bold = false;
    Color color{1, 1, 1, 1};
    DrawItem::Align align = DrawItem::Align::MiddleCenter;
};

struct OverlayControl {
    std::string id;  // "close", "countdown", "click", "consent", ...
    std::string label;
    Rect rect;
    Color color{0.2f, 0.45f, 0.85f, 1};
    bool enabled = true;  // a disabled control is shown but cannot be pressed
    std::function<void()> onPress;
};

class OverlayView {
  public:
    enum class Kind { Banner, Box, FullScreen, Form, Debugger };

    OverlayView(Kind kind, std::string name) : kind(kind), name(std::move(name)) {}

    const Kind kind;
    std::string name;  // names screenshots ("Ad_Banner", "ConsentForm")
    Rect rect;
    bool visible = true;
    Color background{0.1f, 0.1f, 0.12f, 1};
    std::vector<OverlayText> texts;
    std::vector<OverlayControl> controls;

    // True for the kinds that take every pointer event while visible.
    bool CapturesAll() const { return kind != Kind::Banner && kind != Kind::Box; }
    OverlayControl* FindControl(const std::string& id);
    const OverlayControl* FindControl(const std::string& id) const;
};

class Overlay {
  public:
    static Overlay& Of(World& world);

    std::shared_ptr<OverlayView> Create(OverlayView::Kind kind, std::string name);

    // Live views in drawing order: banners and boxes, then full-screen kinds,
    // each group in creation order.
    std::vector<std::shared_ptr<OverlayView>> Views();
    std::vector<std::shared_ptr<OverlayView>> VisibleViews();
    // The topmost visible view that captures all input, or null.
    std::shared_ptr<OverlayView> TopCapturing();
    std::shared_ptr<OverlayView> FindVisible(const std::string& name);

    // Takes this frame's pointer from `input` where a view claims it (runs
    // after the latch, before any game input system).
    void FilterInput(InputState& input);
    void CollectDraws(RenderList& list);

  private:
    std::shared_ptr<OverlayView> HitView(Vec2 p);

    std::vector<std::weak_ptr<OverlayView>> _views;
    bool _gestureOwned = false;             // the running press belongs to the overlay
    std::weak_ptr<OverlayView> _pressView;  // where that press began
    std::string _pressControl;              // and on which control, if any
};

}  // namespace engine
