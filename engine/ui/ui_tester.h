#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/input_event.h"

class Control;
class Node;

// Drives the interface from tests without a window: finds controls by name or by the text
// they show, and clicks, types, presses keys and drags through UiRoot exactly as the platform
// layer would. Every operation lays the interface out first.
class UiTester {
  public:
    // The first control (depth first) with that node name, under root (the tree's root when
    // nullptr).
    static Control* find_by_name(std::string_view name, Node* root = nullptr);
    // The first shown control whose text (as written or as translated) is text.
    static Control* find_by_text(std::string_view text, Node* root = nullptr);
    static std::vector<Control*> find_all_by_text(std::string_view text, Node* root = nullptr);
    // Every shown control's text, depth first (for failure messages).
    static std::vector<std::string> texts(Node* root = nullptr);

    // Moves the pointer to the centre of the control and presses and releases the button.
    // Returns false (and clicks nothing) when the control is hidden, or when another control
    // covers its centre.
    static bool click(Control* c, MouseButton button = MouseButton::LEFT);
    // The same at a screen point.
    static void click_at(Vec2 point, MouseButton button = MouseButton::LEFT);
    // Moves the pointer to a screen point (over the control's centre for hover()).
    static void move_to(Vec2 point);
    static void hover(Control* c);
    // Clicks the field to give it the keyboard (unless it has it) and types the text.
    static bool type_text(Control* field, std::string_view text);
    // A key press and release (to whoever holds the keyboard).
    static void press_key(Key key, int mods = 0);
    // Presses at one point, moves to the other in steps, releases there.
    static void drag(Vec2 from, Vec2 to, int steps = 4);
    static void drag(Control* from, Control* to, int steps = 4);
    // The centre of the control on the screen.
    static Vec2 centre(const Control* c);
};
