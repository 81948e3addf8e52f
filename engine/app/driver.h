#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/drive_script.h"
#include "engine/core/vec2.h"

class Application;
class Control;

// Plays a drive script against the running program as a person would: it looks at the shown
// controls to find where a text is, and acts only through the window's event queue (pointer
// motion and buttons at a control's centre, key presses, typed text), so every action takes
// the same road through the input layer as a real one. Owned by the Application, which calls
// frame() once per frame before reading the window's events.
//
// Each step writes one line of what it did. The first failing step writes what it waited for
// and the texts on screen, saves a screenshot and ends the program with exit code 1; the end
// of the script (or "quit") ends it with 0.
class Driver {
  public:
    // `failure_shot` is where the screen is saved when a step fails; `out` takes the lines.
    Driver(Application& app, std::vector<DriveScript::Step> steps, std::string failure_shot,
           std::FILE* out = stdout);

    // Runs the current step for this frame: checks what it waits for, or acts.
    void frame();
    // The program ends while steps are left: reports the step it was at as failed.
    void program_ended();
    // Whether the script is done (every step played, "quit", or a failure).
    bool finished() const { return _finished; }
    // Whether a step failed (the program then exits with code 1).
    bool failed() const { return _failed; }

    // Every shown text on screen, in tree order, as drawn (translated; a hidden field's text
    // as its mask characters; an empty field's placeholder).
    static std::vector<std::string> visible_texts();

  private:
    // What looking for a target found.
    struct Sight {
        Control* control = nullptr;
        // When the control cannot be used yet: why ("covered by ...", "disabled").
        std::string obstacle;
    };

    Sight _look(const std::string& target, bool by_name, bool to_click) const;
    // The logical point of a place (a shown control's centre, or the point, plus the offset);
    // false while its control is not shown.
    bool _point_of(const DriveScript::Place& place, Vec2& out) const;
    void _next(const std::string& what);
    void _fail(const std::string& why);
    void _say(const std::string& line);
    // A press and a release; twice, both pairs in the same frame.
    void _click(Vec2 logical_point, bool twice = false);
    // One pointer event at a logical point: a motion (with the primary button held or not),
    // or a press or release of the primary button.
    void _motion(Vec2 logical_point, bool held);
    void _button(Vec2 logical_point, bool down, int clicks = 1);
    // A drag step already pressed: the next move, or the release after the last one.
    void _drag_frame(const DriveScript::Step& step);
    void _type(const std::string& text);
    void _key(const DriveScript::Step& step);
    // Asks the window to close, as its close button does.
    void _close_window();

    Application& _app;
    std::vector<DriveScript::Step> _steps;
    std::string _failure_shot;
    std::FILE* _out = stdout;
    size_t _index = 0;
    int64_t _step_started_ms = -1;
    bool _finished = false;
    bool _failed = false;
    Vec2 _pointer;  // window pixels
    // The drag in progress: moves made so far (-1: none), and its two ends in logical pixels.
    int _drag_moves = -1;
    Vec2 _drag_from;
    Vec2 _drag_to;
};
