// The page's pointer and focus events for the engine. The mouse's left button
// and the first finger (pointer events, so a pen too) become the world's
// primary pointer: page coordinates go through the canvas's bounding box to
// logical pixels (origin bottom-left, held inside the screen); a pointer
// captured on press keeps reporting when the finger leaves the canvas.
// Hiding the page (another tab, the phone's home button) and the window
// losing focus become SetApplicationFocus and SetApplicationPause, in a
// phone's order. The browser queues events between frames; Pump hands them to
// the world at the start of the next one. The first press or release also
// resumes the page's audio, which browsers start only after a gesture.
#pragma once

namespace engine {

class World;

class WebInput {
  public:
    // Listens on the page's canvas; one instance per page.
    WebInput();
    void Pump(World& world);
    bool focused() const { return _focused; }

  private:
    void HandleFocus(World& world, bool focused);
    bool _focused = true;
};

}  // namespace engine
