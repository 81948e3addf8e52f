#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/input_event.h"

// A drive script: the user actions that `veldrun --drive FILE` plays against the real
// program, one step a line. Blank lines and lines starting with "#" are skipped; texts are
// written in double quotes (\" \\ \n \t inside), times in milliseconds or with "ms" or "s":
//
//   wait "Entrar" [10s]          until a control showing that text is on screen
//   wait name:login_panel [2000] the same for a control's node name
//   click "Entrar" [10s]         waits until it can be clicked, then clicks its centre
//   type "texto"                 types into the field that holds the keyboard
//   key enter | ctrl+a | tab     presses and releases a key (ctrl+, shift+, alt+ in front)
//   sleep 500                    lets that much time pass
//   screenshot shot.png          saves the screen as PNG
//   expect "Texto"               fails unless it is on screen now
//   quit                         ends the program (exit code 0)
//
// Parsing is pure: no window, no tree.
class DriveScript {
  public:
    // Scripts larger than this are refused (a script is a short list of steps).
    static constexpr size_t MAX_BYTES = 1 << 20;
    // The time a wait or a click gives its control when the script names none.
    static constexpr int64_t DEFAULT_TIMEOUT_MS = 5000;
    // Longest time a step may name (one hour).
    static constexpr int64_t MAX_MS = 3600 * 1000;

    enum class Kind { WAIT, CLICK, TYPE, KEY, SLEEP, SCREENSHOT, EXPECT, QUIT };

    struct Step {
        Kind kind = Kind::QUIT;
        // Line number in the file (from 1).
        int line = 0;
        // WAIT, CLICK, EXPECT: what to look for; by node name when by_name, else by text.
        std::string target;
        bool by_name = false;
        // TYPE: the text; SCREENSHOT: the file.
        std::string text;
        // KEY: the key and its InputEvent::MOD_* bits.
        Key key = Key::NONE;
        int mods = 0;
        // WAIT, CLICK: the time-out; SLEEP: the pause.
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
};
