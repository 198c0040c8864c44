/*
 * Turns SDL events into calls on buttons, sliders, scroll views and the focused field, or into
 * signals for the scene. Events are queued by handle or polled from SDL, then applied in order
 * when the engine runs the pump. The target of a press is found once, when the pointer goes down,
 * and kept in press_ until it comes up. Components can disappear in between, so pointers kept
 * across events are paired with a lifetime watch.
 */
#include "platform/Input.h"

#include <cmath>

#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Global.h"
#include "platform/Graphic.h"
#include "platform/InputField.h"
#include "platform/ScrollRect.h"
#include "platform/Slider.h"

#include <SDL.h>
#include <cmath>

#include <stdexcept>

namespace amorelle {
namespace {

constexpr Global<Input> currentInput{};

} // namespace

Input::Input(Engine& engine) : engine_(engine) {
    if (!currentInput.attach(*this)) throw std::logic_error("only one input may run at a time");
    engine_.setInputPump([this] { pump(); });
}

Input::~Input() {
    // The pump captures this object, so the engine must drop it before the object goes away.
    engine_.setInputPump({});
    currentInput.detach(*this);
}

Input& Input::current() {
    return currentInput.require("no input is running");
}

bool Input::exists() {
    return currentInput.get() != nullptr;
}

void Input::handle(const SDL_Event& event) {
    queued_.push_back(event);
}

void Input::pump() {
    if (readsSdlEvents_) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) queued_.push_back(event);
    }
    // The batch is moved out first, so an event queued by a listener waits for the next pump and
    // cannot disturb the loop.
    std::vector<SDL_Event> events = std::move(queued_);
    queued_.clear();
    for (const SDL_Event& event : events) apply(event);
}

void Input::apply(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
            pointerDown({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
        break;
    case SDL_MOUSEMOTION:
        pointerMove({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
            pointerUp({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
        break;
    case SDL_MOUSEWHEEL:
        wheel(event.wheel.preciseY != 0 ? event.wheel.preciseY : static_cast<float>(event.wheel.y));
        break;
    case SDL_KEYDOWN:
        key(event.key.keysym.sym, event.key.repeat != 0);
        break;
    case SDL_TEXTINPUT:
        if (focused_ && focusedLife_.alive()) focused_->insert(event.text.text);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            engine_.setApplicationFocus(true);
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            engine_.setApplicationFocus(false);
        else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            Canvas::setScreenSize(
                {static_cast<float>(event.window.data1), static_cast<float>(event.window.data2)});
        break;
    case SDL_QUIT:
        engine_.requestQuit();
        break;
    default:
        break;
    }
}

Input::PressTarget Input::pressTargetIn(const DrawList& frame, Vec2 canvas) {
    const UiElement* hit = frame.pressTargetAt(canvas);
    PressTarget target;
    for (const GameObject* at = hit ? hit->object : nullptr; at; at = at->parent()) {
        // The nearest object with a control wins, and on one object a slider comes before a button
        // and a button before a field. The scroll view is searched for separately, so a button
        // inside a list yields both.
        if (!target.button && !target.field && !target.slider) {
            target.slider = liveOn<Slider>(*at);
            target.button = target.slider ? nullptr : liveOn<Button>(*at);
            target.field = target.slider || target.button ? nullptr : liveOn<InputField>(*at);
        }
        if (!target.scroll) target.scroll = liveOn<ScrollRect>(*at);
        // Tested last, so components on the canvas object itself still count.
        if (at->getComponent<Canvas>()) break;
    }
    return target;
}

Input::Target Input::targetAt(Vec2 canvas) {
    hits_.collect(engine_);
    Target target;
    static_cast<PressTarget&>(target) = pressTargetIn(hits_, canvas);
    if (target.button) target.buttonLife = target.button->lifetime();
    if (target.field) target.fieldLife = target.field->lifetime();
    if (target.scroll) target.scrollLife = target.scroll->lifetime();
    if (target.slider) target.sliderLife = target.slider->lifetime();
    return target;
}

void Input::pointerDown(Vec2 screen) {
    pointer_ = screen;
    const Vec2 canvas = Canvas::screenToCanvas(screen);
    press_ = Press{true, false, canvas, canvas, targetAt(canvas)};
    // Pressing anything but the focused field ends its edit, and does so before the button is
    // pressed, so edit listeners run first.
    if (focused_ && focusedLife_.alive() && focused_ != press_.target.field) focused_->endEdit();
    if (press_.target.button && press_.target.button->interactable()) press_.target.button->press();
    if (press_.target.slider) press_.target.slider->pointAt(canvas);
}

void Input::pointerMove(Vec2 screen) {
    pointer_ = screen;
    if (!press_.active) return;
    const Vec2 canvas = Canvas::screenToCanvas(screen);
    // A slider keeps the finger however it moves.
    if (press_.target.slider) {
        if (press_.target.sliderLife.alive()) press_.target.slider->pointAt(canvas);
        press_.last = canvas;
        return;
    }
    const Vec2 moved = canvas - press_.start;
    ScrollRect* scroll = press_.target.scrollLife.alive() ? press_.target.scroll : nullptr;
    // Squares are compared to save a root: 9 across and 8 up gives 145, past 12 * 12 = 144, and
    // starts a drag. Without a live scroll view there is no dragging.
    if (!press_.dragging && scroll &&
        moved.x * moved.x + moved.y * moved.y >= dragThreshold * dragThreshold) {
        press_.dragging = true;
        if (press_.target.buttonLife.alive() && press_.target.button) press_.target.button->cancelPress();
        scroll->beginDrag();
        // Going back to the start makes the first step cover the whole way: from 100 through 107
        // to 114 it scrolls by 14, not 7, and the content stays under the finger.
        press_.last = press_.start;
    }
    if (press_.dragging && scroll) scroll->dragBy(canvas.y - press_.last.y);
    press_.last = canvas;
}

void Input::pointerUp(Vec2 screen) {
    // Applies the final position first, so a quick flick without motion events can still become a
    // drag.
    pointerMove(screen);
    if (!press_.active) return;
    const Press finished = press_;
    // Cleared before any listener runs, so they find no press in progress.
    press_ = Press{};
    const Vec2 canvas = Canvas::screenToCanvas(screen);
    if (finished.target.slider) {
        if (finished.target.sliderLife.alive()) finished.target.slider->release();
        return;
    }
    if (finished.dragging) {
        if (finished.target.scrollLife.alive()) finished.target.scroll->endDrag();
        return;
    }
    const Vec2 moved = canvas - finished.start;
    // Canvas y grows upwards. A move of 170 up and 60 across is a swipe; 170 up and 180 across is
    // not, and goes on to the button or field.
    if (!finished.target.scroll && moved.y >= swipeDistance && std::abs(moved.x) < moved.y) {
        if (finished.target.button && finished.target.buttonLife.alive())
            finished.target.button->cancelPress();
        swipeUp.emit();
        return;
    }
    if (finished.target.button && finished.target.buttonLife.alive()) {
        // The button is placed anew because it may have moved since the press. The clip matters
        // too: a release over a part hidden by clipping does not count as on the button.
        const std::optional<UiElement> placed = DrawList::place(finished.target.button->gameObject());
        finished.target.button->release(placed && placed->rect.contains(canvas) &&
                                        placed->clip.contains(canvas));
    } else if (finished.target.field && finished.target.fieldLife.alive()) {
        // Focus comes on release, not on press, so a drag that starts on a field can scroll the
        // list.
        finished.target.field->focus();
    }
}

void Input::wheel(float notches) {
    const Target target = targetAt(Canvas::screenToCanvas(pointer_));
    if (target.scroll) target.scroll->scrollBy(notches * wheelStep);
}

void Input::key(int keycode, bool repeat) {
    // A focused field takes all keys, so typing a space or a digit does not also tap or pick an
    // option. Only Backspace acts on repeats.
    if (focused_ && focusedLife_.alive()) {
        if (keycode == SDLK_BACKSPACE)
            focused_->deleteBackward();
        else if (!repeat && (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER || keycode == SDLK_ESCAPE))
            focused_->endEdit();
        return;
    }
    if (repeat) return;
    // Digit key codes are consecutive, so the 7 key gives 6 + 1 = option 7, on the keypad as well.
    if (keycode == SDLK_SPACE || keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER)
        tap.emit();
    else if (keycode >= SDLK_1 && keycode <= SDLK_9)
        option.emit(keycode - SDLK_1 + 1);
    else if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9)
        option.emit(keycode - SDLK_KP_1 + 1);
    else if (keycode == SDLK_ESCAPE || keycode == SDLK_AC_BACK)
        back.emit();
}

void Input::setFocusedField(InputField* field) {
    InputField* previous = focusedLife_.alive() ? focused_ : nullptr;
    if (previous == field) return;
    // The new field is stored before the old one ends its edit. Otherwise the old field would
    // still find itself focused here and call back to clear the focus.
    focused_ = field;
    focusedLife_ = field ? field->lifetime() : Lifetime::Watch{};
    if (previous && previous->focused()) previous->endEdit();
    // Without SDL's video part, as in a headless run, text input is left alone.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (field)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
}

} // namespace amorelle
