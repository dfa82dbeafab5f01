/*
 * Carries pointer and focus events from the page into the engine's input. Browser listeners push
 * each event as three numbers (kind, x, y) onto a queue in the page, and Pump drains that queue
 * into the world's InputState in the order the events happened. The constructor creates the queue,
 * so it has to run before the first Pump. One pointer is followed at a time: further fingers are
 * ignored until it is released or cancelled.
 */
#include "engine/backend/web/WebInput.h"

#include <emscripten.h>

#include "engine/core/Input.h"
#include "engine/core/World.h"

// clang-format off
EM_JS(void, scrub_input_install, (), {
    const W = Module.scrubWeb || (Module.scrubWeb = {});
    const canvas = Module.canvas || document.getElementById('canvas');
    W.events = [];
    // The page scrolls and zooms with no finger of ours.
    canvas.style.touchAction = 'none';
    let active = null;
    const logical = (e) => {
        const box = canvas.getBoundingClientRect();
        const w = box.width || 540, h = box.height || 960;
        return [(e.clientX - box.left) * 540 / w, (e.clientY - box.top) * 960 / h];
    };
    const wake = () => {
        if (W.audio && W.audio.state === 'suspended') W.audio.resume();
        W.gesture = true;
    };
    canvas.addEventListener('pointerdown', (e) => {
        wake();
        if (active !== null) return;
        if (e.pointerType === 'mouse' ? e.button !== 0 : !e.isPrimary) return;
        active = e.pointerId;
        try { canvas.setPointerCapture(e.pointerId); } catch (err) {}
        const p = logical(e);
        W.events.push(0, p[0], p[1]);
        e.preventDefault();
    });
    canvas.addEventListener('pointermove', (e) => {
        if (e.pointerId !== active) return;
        const p = logical(e);
        W.events.push(1, p[0], p[1]);
        e.preventDefault();
    });
    const release = (e) => {
        wake();
        if (e.pointerId !== active) return;
        active = null;
        const p = logical(e);
        W.events.push(2, p[0], p[1]);
    };
    canvas.addEventListener('pointerup', release);
    canvas.addEventListener('pointercancel', release);
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    document.addEventListener('visibilitychange', () => W.events.push(3, document.hidden ? 0 : 1, 0));
    window.addEventListener('blur', () => W.events.push(3, 0, 0));
    window.addEventListener('focus', () => W.events.push(3, document.hidden ? 0 : 1, 0));
});

// Moves up to `max` queued events (kind, x, y) into `out`; returns how many.
EM_JS(int, scrub_input_take, (float* out, int max), {
    const events = Module.scrubWeb.events;
    const n = Math.min(max, events.length / 3);
    HEAPF32.set(events.splice(0, n * 3), out >> 2);
    return n;
});
// clang-format on

namespace engine {

namespace {
// These values are the first number of each triple pushed by the page's listeners, so both sides
// must change together.
enum Kind { kDown = 0, kMove = 1, kUp = 2, kFocus = 3 };
}  // namespace

WebInput::WebInput() {
    scrub_input_install();
}

void WebInput::HandleFocus(World& world, bool focused) {
    // Leaving the page can raise both a blur and a visibility change; only a real change of state
    // is passed on to the world.
    if (focused == _focused) return;
    _focused = focused;
    world.SetApplicationActive(focused);
}

void WebInput::Pump(World& world) {
    InputState& input = world.input();
    float events[3 * 64];
    int n = 0;
    // Reads until the page has none left: 150 queued events come as 64, 64 and 22, then 0 ends the
    // loop.
    while ((n = scrub_input_take(events, 64)) > 0) {
        for (int i = 0; i < n; ++i) {
            const float* e = events + 3 * i;
            const int kind = static_cast<int>(e[0]);
            if (kind == kFocus) {
                // For a focus event x is the flag, 1 for active and 0 for not, and y is unused, so
                // it must not reach the position code below.
                HandleFocus(world, e[1] != 0);
                continue;
            }
            // The page has already scaled to 540 x 960 from the top left: in a box 270 wide
            // starting at 10, a pointer at 145 gives 135 * 540 / 270 = 270, the middle.
            const Vec2 p = Screen::FromTopLeft(e[1], e[2]);
            if (kind == kDown) input.QueueDown(p);
            if (kind == kMove) input.QueueMove(p);
            // A cancelled pointer arrives as this kind too, so a press the browser takes over
            // still ends.
            if (kind == kUp) input.QueueUp(p);
        }
    }
}

}  // namespace engine
