/*
 * Plays a list of script steps against the running program, a little in each call of frame(). The
 * current step either completes through _next, ends the run through _fail, or stays put and is
 * tried again on the next call, its waiting time measured from its first try. Controls are looked
 * up in the scene tree afresh on every try, and input goes in as events pushed to the SDL queue,
 * so a step is reported done when its events are queued, not when the program has handled them.
 * The step index, the step's start time, the drag progress and the finished flag carry the state
 * from call to call.
 */
#include "engine/app/driver.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>

#include "engine/app/application.h"
#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "engine/render/window.h"
#include "engine/scene/canvas_layer.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/ui_root.h"

namespace {

// Most texts a failure report lists, and most bytes of each; a crowded screen or a long
// chat log is cut there.
constexpr size_t MAX_LISTED_TEXTS = 200;
constexpr size_t MAX_LISTED_BYTES = 300;

// The text cut to MAX_LISTED_BYTES on a character boundary, marked when cut.
std::string listed(const std::string& text) {
    if (text.size() <= MAX_LISTED_BYTES) return text;
    size_t n = MAX_LISTED_BYTES;
    // text[n] is the first byte that would be dropped. While it is a UTF-8 continuation byte
    // (10xxxxxx) the cut would split a character, so it moves left: with a two-byte character at
    // bytes 299 and 300, n goes from 300 to 299 and the whole character is left out.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n) + "…";
}

// The text a control shows as written in code and as drawn; both empty for none.
struct Shown {
    // Both forms are kept because _look accepts a match on either, so a script may name the text
    // in the code or its translation; reports use the drawn one.
    std::string written;
    std::string drawn;
};

Shown shown_of(const Control* c) {
    if (const auto* field = dynamic_cast<const LineEdit*>(c)) {
        // A person sees the mask of a hidden field, never its text; an empty field shows
        // its placeholder.
        if (!field->text().empty()) return {field->display_text(), field->display_text()};
        // The placeholder goes through tr() for the drawn form, while typed content above is
        // returned untranslated in both forms.
        return {field->placeholder(), field->tr(field->placeholder())};
    }
    std::string own = c->text_for_search();
    if (own.empty()) return {};
    std::string drawn = c->tr(own);
    return {std::move(own), std::move(drawn)};
}

// Visits the shown controls in tree order (hidden items and layers and their subtrees left out).
void walk(Node* n, const std::function<void(Control*)>& visit) {
    for (const auto& child : n->children()) {
        Node* k = child.get();
        // Skipping with continue leaves out the visit and the descent, so a visible child of a
        // hidden item is not reached. Nodes that are neither items nor layers are still descended
        // into.
        if (auto* item = dynamic_cast<CanvasItem*>(k); item && !item->is_visible()) continue;
        if (auto* layer = dynamic_cast<CanvasLayer*>(k); layer && !layer->is_visible()) continue;
        if (auto* c = dynamic_cast<Control*>(k)) visit(c);
        walk(k, visit);
    }
}

// Half the size is the centre in the control's own coordinates; the transform then carries it to
// the screen, so scaling or moving by parents is taken into account.
Vec2 centre_of(const Control* c) {
    return c->screen_transform().xform(c->size() * 0.5f);
}

// Whether a person can see the control: it has an area, and its centre lies on the screen and
// inside every control above it that clips its children.
bool on_screen(const Control* c) {
    if (c->size().x <= 0.0f || c->size().y <= 0.0f) return false;
    const Vec2 p = centre_of(c);
    const Vec2 screen = UiRoot::instance().screen_size();
    // The right and bottom edges are outside: on a screen 1280 wide, x = 1279.5 passes and x =
    // 1280 does not.
    if (p.x < 0 || p.y < 0 || p.x >= screen.x || p.y >= screen.y) return false;
    // Just the centre is tested against each clipping ancestor, so a row scrolled half out of a
    // list counts as shown as long as its middle is still within the list.
    for (const Control* up = c->parent_control(); up; up = up->parent_control()) {
        if (up->clips_contents() && !up->screen_rect().has_point(p)) return false;
    }
    return true;
}

// A node counts as inside itself, which lets a direct hit on the control pass in _look. A null
// node is inside nothing.
bool inside(const Node* n, const Node* ancestor) {
    for (; n; n = n->parent()) {
        if (n == ancestor) return true;
    }
    return false;
}

// "Button "Entrar"", "ColorRect named Dim".
std::string describe_control(const Control* c) {
    std::string out(c->theme_kinds().count > 0 ? c->theme_kinds().kinds[0] : "Control");
    if (const Shown s = shown_of(c); !s.drawn.empty())
        return out + " " + DriveScript::quote(s.drawn);
    return out + " named " + DriveScript::quote(c->name());
}

int sdl_key_of(Key key) {
    const auto code = static_cast<int32_t>(key);
    // Codes 33 to 126 pass through unchanged, since SDL's keycodes for printable characters are
    // the character codes. DEL is kept out of this test so that it reaches its own case below,
    // whatever its value; a key the switch does not list becomes SDLK_UNKNOWN.
    if (code > 32 && code < 127 && key != Key::DEL) return code;
    switch (key) {
        case Key::BACKSPACE:
            return SDLK_BACKSPACE;
        case Key::TAB:
            return SDLK_TAB;
        case Key::ENTER:
            return SDLK_RETURN;
        case Key::ESCAPE:
            return SDLK_ESCAPE;
        case Key::SPACE:
            return SDLK_SPACE;
        case Key::DEL:
            return SDLK_DELETE;
        case Key::LEFT:
            return SDLK_LEFT;
        case Key::RIGHT:
            return SDLK_RIGHT;
        case Key::UP:
            return SDLK_UP;
        case Key::DOWN:
            return SDLK_DOWN;
        case Key::HOME:
            return SDLK_HOME;
        case Key::END:
            return SDLK_END;
        case Key::PAGE_UP:
            return SDLK_PAGEUP;
        case Key::PAGE_DOWN:
            return SDLK_PAGEDOWN;
        case Key::KP_ENTER:
            return SDLK_KP_ENTER;
        default:
            return SDLK_UNKNOWN;
    }
}

// Each modifier maps to its left-hand key, matching the left-hand keycodes that _key presses. Bits
// add up: ctrl and shift together give KMOD_LSHIFT | KMOD_LCTRL.
uint16_t sdl_mods_of(int mods) {
    uint16_t m = KMOD_NONE;
    if (mods & InputEvent::MOD_SHIFT) m |= KMOD_LSHIFT;
    if (mods & InputEvent::MOD_CTRL) m |= KMOD_LCTRL;
    if (mods & InputEvent::MOD_ALT) m |= KMOD_LALT;
    if (mods & InputEvent::MOD_META) m |= KMOD_LGUI;
    return m;
}

}  // namespace

// Nothing is played until frame() is called. The output stream must stay open as long as frame()
// or program_ended() may still report, and an empty failure_shot means that a failure saves no
// picture.
Driver::Driver(Application& app, std::vector<DriveScript::Step> steps, std::string failure_shot,
               std::FILE* out)
    : _app(app), _steps(std::move(steps)), _failure_shot(std::move(failure_shot)), _out(out) {}

std::vector<std::string> Driver::visible_texts() {
    // Positions and sizes are read right after this, so a pending layout has to be applied first.
    // The result is in tree order and keeps duplicates.
    UiRoot::instance().update_layout();
    std::vector<std::string> out;
    walk(SceneTree::instance().root(), [&out](Control* c) {
        if (!on_screen(c)) return;
        if (Shown s = shown_of(c); !s.drawn.empty()) out.push_back(std::move(s.drawn));
    });
    return out;
}

// Returns the control when the step may go ahead. With no control, an empty obstacle means that
// nothing matching is on screen, and a filled one says why a match could not be clicked; frame()
// words its failure from that difference.
Driver::Sight Driver::_look(const std::string& target, bool by_name, bool to_click) const {
    UiRoot& ui = UiRoot::instance();
    ui.update_layout();
    // All matches are collected, not just the first, so that a click can pass over a covered or
    // disabled one and use another with the same text.
    std::vector<Control*> seen;
    walk(SceneTree::instance().root(), [&](Control* c) {
        if (!on_screen(c)) return;
        if (by_name) {
            if (c->name() == target) seen.push_back(c);
        } else if (const Shown s = shown_of(c); s.written == target || s.drawn == target) {
            seen.push_back(c);
        }
    });
    if (seen.empty()) return {};
    // When the control need not be clickable, the first match in tree order is enough, even if
    // something covers it.
    if (!to_click) return {seen.front(), {}};

    // The pointer at the centre must land on the control or on something inside it; failing
    // that, on a control above it that takes the pointer for it (a label on a button).
    Sight blocked{nullptr, {}};
    // The direct pass runs over every match before the looser one begins, so a later match that
    // takes the pointer itself wins over an earlier one that is merely part of what was hit.
    for (const bool own_hit : {true, false}) {
        for (Control* c : seen) {
            const Control* top = ui.control_at(centre_of(c));
            const bool reached = top && (own_hit ? inside(top, c) : inside(c, top));
            if (!reached) {
                // The first obstacle met is kept for the report, but "disabled" below replaces it,
                // because then a match was reached and just could not be used.
                if (blocked.obstacle.empty()) {
                    blocked.obstacle = top ? "covered by " + describe_control(top)
                                           : "it does not take the pointer";
                }
                continue;
            }
            if (const auto* b = dynamic_cast<const Button*>(c); b && b->is_disabled()) {
                blocked.obstacle = "disabled";
                continue;
            }
            return {c, {}};
        }
    }
    return blocked;
}

// On false, out is left untouched. A fixed point needs no lookup and so succeeds at once; the
// offset is added to either sort of place.
bool Driver::_point_of(const DriveScript::Place& place, Vec2& out) const {
    Vec2 p = place.point;
    if (!place.at) {
        const Sight s = _look(place.target, place.by_name, false);
        if (!s.control) return false;
        p = centre_of(s.control);
    }
    out = place.has_offset ? p + place.offset : p;
    return true;
}

void Driver::_say(const std::string& line) {
    std::fputs(("drive: " + line + "\n").c_str(), _out);
    // Flushed line by line, so that the log shows how far the script got even if the program then
    // crashes or hangs.
    std::fflush(_out);
}

void Driver::_next(const std::string& what) {
    const DriveScript::Step& step = _steps[_index];
    _say("line " + std::to_string(step.line) + ": " + what);
    ++_index;
    // A negative start tells frame() to start the clock anew on the next step's first try, so
    // waiting time does not carry over.
    _step_started_ms = -1;
}

void Driver::_fail(const std::string& why) {
    const DriveScript::Step& step = _steps[_index];
    // A text typed into a field may be a password: only its length is written.
    const std::string what = step.kind == DriveScript::Kind::TYPE
                                 ? "type (" + std::to_string(step.text.size()) + " bytes)"
                                 : DriveScript::describe(step);
    _say("line " + std::to_string(step.line) + ": FAILED " + what + ": " + why);
    const std::vector<std::string> texts = visible_texts();
    _say("on screen, " + std::to_string(texts.size()) + " texts:");
    // The count above is the full number; at most 200 texts are written out, so 230 texts give 200
    // lines and "... and 30 more".
    for (size_t i = 0; i < texts.size() && i < MAX_LISTED_TEXTS; ++i)
        _say("  " + DriveScript::quote(listed(texts[i])));
    if (texts.size() > MAX_LISTED_TEXTS)
        _say("  ... and " + std::to_string(texts.size() - MAX_LISTED_TEXTS) + " more");
    if (!_failure_shot.empty()) {
        if (_app.save_screenshot(_failure_shot)) {
            _say("screenshot of the failure: " + _failure_shot);
        } else {
            _say("the screenshot of the failure could not be saved to " + _failure_shot);
        }
    }
    // _finished stops further frames and also keeps program_ended() from reporting a second
    // failure while the program shuts down. _index stays on the failed step.
    _failed = true;
    _finished = true;
    Application::quit(1);
}

// To be called when the program stops. Steps still left mean that it ended too early, which is a
// failure; if all were done and just the closing frame had not come yet, the run ends quietly.
void Driver::program_ended() {
    if (_finished) return;
    if (_index < _steps.size()) {
        _fail("the program ended first");
    } else {
        _finished = true;
    }
}

void Driver::_motion(Vec2 logical, bool held) {
    // SDL mouse events carry window coordinates, so logical points are divided by the factor that
    // leads the other way: with a factor of 0.5, logical 320 becomes window 640.
    const float to_logical = _app.window_to_logical();
    const int x = static_cast<int>(std::lround(logical.x / to_logical));
    const int y = static_cast<int>(std::lround(logical.y / to_logical));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(_app.window()->sdl_window());
    // The held button has to be in the state mask of a drag's moves, or they would look like plain
    // hovering.
    motion.motion.state = held ? SDL_BUTTON_LMASK : 0;
    motion.motion.x = x;
    motion.motion.y = y;
    motion.motion.xrel = x - static_cast<int>(std::lround(_pointer.x));
    motion.motion.yrel = y - static_cast<int>(std::lround(_pointer.y));
    SDL_PushEvent(&motion);
    // Kept in window coordinates and already rounded, so the relative moves add up exactly to the
    // distance travelled: from 100 to 140 gives xrel 40.
    _pointer = Vec2{static_cast<float>(x), static_cast<float>(y)};
}

void Driver::_button(Vec2 logical, bool down, int clicks) {
    const float to_logical = _app.window_to_logical();
    SDL_Event button{};
    button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    button.button.windowID = SDL_GetWindowID(_app.window()->sdl_window());
    button.button.button = SDL_BUTTON_LEFT;
    button.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    button.button.clicks = static_cast<Uint8>(clicks);
    // Same conversion and rounding as in _motion, so a press lands on the very pixel that the
    // pointer was moved to.
    button.button.x = static_cast<int>(std::lround(logical.x / to_logical));
    button.button.y = static_cast<int>(std::lround(logical.y / to_logical));
    SDL_PushEvent(&button);
}

void Driver::_click(Vec2 logical, bool twice) {
    // The move comes first so that the pointer is over the target before the press. The queue
    // keeps the order, and the second pair carries a click count of 2, which marks it as a double
    // click without regard to timing.
    _motion(logical, false);
    _button(logical, true, 1);
    _button(logical, false, 1);
    if (!twice) return;
    _button(logical, true, 2);
    _button(logical, false, 2);
}

void Driver::_drag_frame(const DriveScript::Step& step) {
    if (_drag_moves < DriveScript::DRAG_MOVES) {
        ++_drag_moves;
        // The fraction runs from 1/8 to 8/8, so a drag from x = 0 to x = 80 moves to 10, 20 and so
        // on up to 80. The last move lands on the end point, and the release follows on the next
        // call.
        const float f = static_cast<float>(_drag_moves) / DriveScript::DRAG_MOVES;
        _motion(_drag_from + (_drag_to - _drag_from) * f, true);
        return;
    }
    _button(_drag_to, false);
    // Back to "no drag under way", so that a following drag step looks up its own ends instead of
    // going on with this one.
    _drag_moves = -1;
    _next(DriveScript::describe(step) + ": dragged from " +
          std::to_string(std::lround(_drag_from.x)) + "," +
          std::to_string(std::lround(_drag_from.y)) + " to " +
          std::to_string(std::lround(_drag_to.x)) + "," + std::to_string(std::lround(_drag_to.y)));
}

void Driver::_close_window() {
    SDL_Event ev{};
    // The request goes through the event queue, behind any input already pushed.
    ev.type = SDL_QUIT;
    SDL_PushEvent(&ev);
}

void Driver::_type(const std::string& text) {
    const Uint32 window = SDL_GetWindowID(_app.window()->sdl_window());
    // One text event holds a few bytes: cut the text into parts that end on whole characters.
    constexpr size_t ROOM = sizeof(SDL_TextInputEvent::text) - 1;
    size_t at = 0;
    while (at < text.size()) {
        size_t n = std::min(ROOM, text.size() - at);
        // Moves the cut left while the byte after it continues a character. With SDL's 32-byte
        // buffer there is room for 31: twenty two-byte characters (40 bytes) would be split at 31,
        // so they go out as 30 and 10 bytes.
        size_t whole = n;
        while (whole > 0 && at + whole < text.size() &&
               (static_cast<unsigned char>(text[at + whole]) & 0xC0) == 0x80) {
            --whole;
        }
        // If no boundary was found, the bytes are not valid UTF-8; the uncut length is used then,
        // so that the loop still advances.
        if (whole > 0) n = whole;
        SDL_Event ev{};
        ev.type = SDL_TEXTINPUT;
        ev.text.windowID = window;
        std::memcpy(ev.text.text, text.data() + at, n);
        ev.text.text[n] = '\0';
        SDL_PushEvent(&ev);
        at += n;
    }
}

void Driver::_key(const DriveScript::Step& step) {
    const Uint32 window = SDL_GetWindowID(_app.window()->sdl_window());
    const uint16_t mods = sdl_mods_of(step.mods);
    auto push = [window](SDL_Keycode sym, bool down, uint16_t mod) {
        SDL_Event ev{};
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.windowID = window;
        ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.sym = sym;
        // The scancode is looked up from the current keyboard layout, so handlers that read
        // physical keys get a matching one.
        ev.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        ev.key.keysym.mod = mod;
        SDL_PushEvent(&ev);
    };
    // The modifiers go down first and come up last, as fingers press them, so that whatever
    // follows the modifier keys themselves sees them held.
    static constexpr std::pair<int, SDL_Keycode> MOD_KEYS[] = {
        {InputEvent::MOD_CTRL, SDLK_LCTRL},
        {InputEvent::MOD_SHIFT, SDLK_LSHIFT},
        {InputEvent::MOD_ALT, SDLK_LALT},
        {InputEvent::MOD_META, SDLK_LGUI},
    };
    // The modifiers down so far, as each event should show them. For ctrl+shift+a: ctrl down
    // (ctrl), shift down (ctrl and shift), a down and up (both), shift up (ctrl), ctrl up (none).
    uint16_t held = KMOD_NONE;
    for (const auto& [bit, sym] : MOD_KEYS) {
        if (!(step.mods & bit)) continue;
        held |= sdl_mods_of(bit);
        push(sym, true, held);
    }
    const auto sym = static_cast<SDL_Keycode>(sdl_key_of(step.key));
    push(sym, true, mods);
    push(sym, false, mods);
    for (auto it = std::rbegin(MOD_KEYS); it != std::rend(MOD_KEYS); ++it) {
        if (!(step.mods & it->first)) continue;
        // Cleared before the push, so the release event already shows the modifier as gone.
        held &= static_cast<uint16_t>(~sdl_mods_of(it->first));
        push(it->second, false, held);
    }
}

void Driver::frame() {
    if (_finished) return;
    // A script without a quit step also ends by closing the window, one call after its last step.
    if (_index >= _steps.size()) {
        _say("end of the script");
        _finished = true;
        _close_window();
        return;
    }
    const DriveScript::Step& step = _steps[_index];
    const int64_t now = Clock::ticks_ms();
    // The clock starts at the first try, so waited is 0 there, and a step with a time-out of 0
    // still gets one look.
    if (_step_started_ms < 0) _step_started_ms = now;
    const int64_t waited = now - _step_started_ms;
    const std::string after = " (after " + std::to_string(waited) + " ms)";

    switch (step.kind) {
        case DriveScript::Kind::WAIT_GONE: {
            const Sight s = _look(step.target, step.by_name, false);
            // Success is tested before the time-out, so a control that disappears in the very last
            // frame still counts. One that was not shown to begin with passes at once.
            if (!s.control) {
                _next(DriveScript::describe(step) + ": gone" + after);
            } else if (waited >= step.ms) {
                _fail("still on screen after " + std::to_string(waited) + " ms");
            }
            break;
        }
        case DriveScript::Kind::WAIT:
        case DriveScript::Kind::EXPECT: {
            const Sight s = _look(step.target, step.by_name, false);
            if (s.control) {
                _next(DriveScript::describe(step) + ": shown" + after);
            } else if (step.kind == DriveScript::Kind::EXPECT) {
                // EXPECT shares the lookup with WAIT but gets a single try, whatever time has
                // passed.
                _fail("not on screen");
            } else if (waited >= step.ms) {
                _fail("not on screen after " + std::to_string(waited) + " ms");
            }
            break;
        }
        case DriveScript::Kind::CLICK: {
            if (step.at) {
                _click(step.point, step.twice);
                _next(DriveScript::describe(step) + ": clicked");
                break;
            }
            // With an offset the point lies beside the control (a figure under its name):
            // being shown is enough.
            const Sight s = _look(step.target, step.by_name, !step.has_offset);
            if (s.control) {
                // With a centre of 400,200 and an offset of +0,+30 the click goes to 400,230.
                const Vec2 p = centre_of(s.control) + (step.has_offset ? step.offset : Vec2{});
                _click(p, step.twice);
                _next(DriveScript::describe(step) + ": clicked " + describe_control(s.control) +
                      " at " + std::to_string(std::lround(p.x)) + "," +
                      std::to_string(std::lround(p.y)) + after);
            } else if (waited >= step.ms) {
                _fail((s.obstacle.empty() ? "not on screen" : "shown but " + s.obstacle) +
                      " after " + std::to_string(waited) + " ms");
            }
            break;
        }
        case DriveScript::Kind::DRAG: {
            // Once the button is down the ends are fixed: controls are not looked up again and the
            // time-out no longer applies, so the release is reached even if the dragged control
            // changes or vanishes.
            if (_drag_moves >= 0) {
                _drag_frame(step);
                break;
            }
            Vec2 from, to;
            // Both ends must be found in the same call before anything is pressed; otherwise the
            // button could be left held with nowhere to go.
            const bool from_ok = _point_of(DriveScript::place_of(step), from);
            const bool to_ok = _point_of(step.to, to);
            if (from_ok && to_ok) {
                _drag_from = from;
                _drag_to = to;
                // Zero marks the drag as started. This call just moves and presses; eight calls
                // with moves and one with the release follow, ten in all.
                _drag_moves = 0;
                _motion(from, false);
                _button(from, true);
            } else if (waited >= step.ms) {
                _fail(std::string(from_ok ? "its end " : "its start ") + "is not on screen after " +
                      std::to_string(waited) + " ms");
            }
            break;
        }
        case DriveScript::Kind::TYPE: {
            Control* field = UiRoot::instance().focused();
            // No waiting here: a script has to give a field the focus in an earlier step, such as
            // a click.
            if (!field || !UiRoot::instance().is_typing()) {
                _fail("no text field holds the keyboard");
                break;
            }
            _type(step.text);
            // What goes into a hidden field is not written out.
            const auto* line = dynamic_cast<const LineEdit*>(field);
            if (line && line->is_secret()) {
                _next("type (" + std::to_string(step.text.size()) + " bytes into a hidden field)");
            } else {
                _next(DriveScript::describe(step) + " into " + describe_control(field));
            }
            break;
        }
        case DriveScript::Kind::KEY:
            _key(step);
            _next(DriveScript::describe(step));
            break;
        case DriveScript::Kind::SLEEP:
            // Ends on the first frame at or past the time, so it may run slightly over: with
            // frames 16 ms apart, sleep 500 ends at 512.
            if (waited >= step.ms) _next(DriveScript::describe(step));
            break;
        case DriveScript::Kind::SCREENSHOT:
            if (_app.save_screenshot(step.text)) {
                _next(DriveScript::describe(step));
            } else {
                _fail("the screenshot could not be saved");
            }
            break;
        case DriveScript::Kind::QUIT:
            _next("quit");
            // Steps after a quit are not played, and with the flag set program_ended() does not
            // count them as a failure.
            _finished = true;
            _close_window();
            break;
    }
}
