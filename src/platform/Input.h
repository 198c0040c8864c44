#pragma once

#include "platform/DrawList.h"
#include "platform/Lifetime.h"
#include "platform/Math.h"
#include "platform/Signal.h"

#include <vector>

union SDL_Event;

namespace amorelle {

class Button;
class Engine;
class InputField;
class ScrollRect;
class Slider;

// Pointer and key input, applied in the frame's input phase. A press goes to the top-most raycast target
// under it (searched in drawing order from the top), and to the button or field it belongs to; a drag
// that moves far enough goes to the scroll view around it instead. Desktop keys stand for the phone's
// gestures: Space or Enter taps, 1 to 9 pick an option, Esc goes back; scenes listen to the signals.
class Input {
public:
    // A pointer that moves this far in canvas pixels is dragging, not pressing.
    static constexpr float dragThreshold = 12;
    // Canvas pixels one notch of the mouse wheel scrolls.
    static constexpr float wheelStep = 80;
    // An upward move at least this long in canvas pixels, and mostly upward, is a swipe.
    static constexpr float swipeDistance = 160;

    explicit Input(Engine& engine);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    static Input& current();
    static bool exists();

    // Queues an event for the next input phase.
    void handle(const SDL_Event& event);
    // A played window has the input phase read SDL's own event queue as well.
    void setReadsSdlEvents(bool reads) { readsSdlEvents_ = reads; }

    Signal<> tap;
    Signal<int> option;
    Signal<> back;
    // A finger drawn up the screen, not over a scroll view; the press under it is cancelled.
    Signal<> swipeUp;

    // What a press at a canvas point of this frame reaches: the slider, button or field nearest the
    // top-most target (its own or a parent's, up to its canvas), and the scroll view around it. The
    // top-most target takes the press even when nothing of it reacts, as a veil over a story must.
    struct PressTarget {
        Button* button = nullptr;
        InputField* field = nullptr;
        ScrollRect* scroll = nullptr;
        Slider* slider = nullptr;
    };
    static PressTarget pressTargetIn(const DrawList& frame, Vec2 canvas);

    InputField* focusedField() const { return focused_; }
    // Gives the keyboard to a field (nullptr: to nobody); the field that had it ends its edit.
    void setFocusedField(InputField* field);

private:
    struct Target : PressTarget {
        Lifetime::Watch buttonLife, fieldLife, scrollLife, sliderLife;
    };
    struct Press {
        bool active = false;
        bool dragging = false;
        Vec2 start, last;
        Target target;
    };

    void pump();
    void apply(const SDL_Event& event);
    void pointerDown(Vec2 screen);
    void pointerMove(Vec2 screen);
    void pointerUp(Vec2 screen);
    void wheel(float notches);
    void key(int keycode, bool repeat);
    Target targetAt(Vec2 canvas);

    Engine& engine_;
    std::vector<SDL_Event> queued_;
    DrawList hits_;
    Press press_;
    Vec2 pointer_;
    InputField* focused_ = nullptr;
    Lifetime::Watch focusedLife_;
    bool readsSdlEvents_ = false;
};

} // namespace amorelle
