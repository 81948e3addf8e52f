#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vec2.h"
#include "engine/ui/input_event.h"

// A drive script: the user actions that `veldrun --drive FILE` plays against the real
// program, one step a line. Blank lines and lines starting with "#" are skipped; texts are
// written in double quotes (\" \\ \n \t inside), times in milliseconds or with "ms" or "s":
//
//   wait "Entrar" [10s]          until a control showing that text is on screen
//   wait name:login_panel [2000] the same for a control's node name
//   wait-gone "Carregando" [10s] until no control shows that text any more
//   click "Entrar" [10s]         waits until it can be clicked, then clicks its centre
//   click "Nara" +0,+30 [10s]    waits until it is shown, clicks that far from its centre
//   click at 320,200             clicks that point of the logical screen
//   double-click "Faca" [10s]    like click, but clicks twice in one frame, so that the pair
//                                is a double click however slowly frames come
//   drag "Faca" at 40,300 [10s]  presses on one end, moves past the drag threshold in steps,
//                                releases on the other; each end a text, name:NODE or
//                                at X,Y, with an optional +DX,+DY
//   type "texto"                 types into the field that holds the keyboard
//   key enter | ctrl+a | shift+1 presses and releases a key (ctrl+, shift+, alt+, meta+ in
//                                front, pressed before it and released after it)
//   sleep 500                    lets that much time pass
//   screenshot shot.png          saves the screen as PNG
//   expect "Texto"               fails unless it is on screen now
//   quit                         closes the window as a person would (exit code 0)
//
// Points and offsets are in logical screen pixels. Parsing is pure: no window, no tree.
class DriveScript {
  public:
    // Scripts larger than this are refused (a script is a short list of steps).
    static constexpr size_t MAX_BYTES = 1 << 20;
    // The time a wait or a click gives its control when the script names none.
    static constexpr int64_t DEFAULT_TIMEOUT_MS = 5000;
    // Longest time a step may name (one hour).
    static constexpr int64_t MAX_MS = 3600 * 1000;

    // Largest coordinate or offset a step may name, in logical pixels.
    static constexpr int MAX_COORD = 100000;
    // Pointer moves between the press and the release of a drag, one a frame.
    static constexpr int DRAG_MOVES = 8;

    enum class Kind { WAIT, WAIT_GONE, CLICK, DRAG, TYPE, KEY, SLEEP, SCREENSHOT, EXPECT, QUIT };

    // Where a pointer step acts: a control found by text or node name, or a point; then moved
    // by the offset.
    struct Place {
        std::string target;
        bool by_name = false;
        bool at = false;  // a point of the screen, not a control
        Vec2 point;
        bool has_offset = false;
        Vec2 offset;
    };

    struct Step {
        Kind kind = Kind::QUIT;
        // Line number in the file (from 1).
        int line = 0;
        // WAIT, WAIT_GONE, CLICK, EXPECT, and the start of a DRAG: what to look for; by node
        // name when by_name, else by text (`target`), or the point when `at`; then moved by
        // the offset.
        std::string target;
        bool by_name = false;
        bool at = false;
        Vec2 point;
        bool has_offset = false;
        Vec2 offset;
        // CLICK: twice in one frame (a double click).
        bool twice = false;
        // DRAG: where it ends.
        Place to;
        // TYPE: the text; SCREENSHOT: the file.
        std::string text;
        // KEY: the key and its InputEvent::MOD_* bits.
        Key key = Key::NONE;
        int mods = 0;
        // WAIT, WAIT_GONE, CLICK, DRAG: the time-out; SLEEP: the pause.
        int64_t ms = 0;
    };

    struct Result {
        std::vector<Step> steps;
        // Empty when the script is sound; else "line N: what is wrong".
        std::string error;
        bool ok() const { return error.empty(); }
    };

    // Reads a whole script; on the first bad line the steps are dropped and the error says why.
    static Result parse(std::string_view text);
    // The step as it would be written in a script (the "what it did" of the driver's lines).
    static std::string describe(const Step& step);
    // A text in the script's quoting, control characters escaped, so it stays on one line.
    static std::string quote(std::string_view text);
    // The key's script name ("enter", "ctrl+a").
    static std::string key_name(Key key, int mods);
    // The start of a pointer step as a place.
    static Place place_of(const Step& step);
    // A place as it would be written in a script ("\"Faca\" +0,+20", "at 10,20").
    static std::string describe_place(const Place& place);
};
