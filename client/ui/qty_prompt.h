#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/ui/control.h"

class Button;
class Label;
class Slider;

// A compact modal quantity prompt over a parent: the item's icon and a title, "−", a slider,
// "+" and the count, then "Cancelar", "Tudo" and the caller's confirm button. It starts at
// the maximum, never leaves 1..maximum, reports the chosen number to the caller's function and
// removes itself however it closes; a press outside its panel or "Cancelar" calls nothing.
class QtyPrompt : public Control {
  public:
    using OnOk = std::function<void(int64_t)>;

    // Adds a prompt to `parent` for at most max(1, max_qty) and returns it. `title` and
    // `ok_text` are shown as given; nothing without a parent.
    static QtyPrompt* ask(Node* parent, std::string title, std::string item_id, int64_t max_qty,
                          std::string ok_text, OnOk on_ok);

    int64_t value() const { return _value; }
    int64_t max_qty() const { return _max; }
    // Sets the value clamped to 1..maximum, writes the count and moves the slider (without
    // its signal).
    void set_value(int64_t v);
    // Calls the caller's function with the value, then closes.
    void confirm();
    // Closes without a choice.
    void cancel();
    bool closed() const { return _closed; }

    Slider* slider() const { return _slider; }
    Label* count() const { return _count; }

  private:
    void _build(std::string title, const std::string& item_id, std::string ok_text);

    int64_t _value = 1;
    int64_t _max = 1;
    OnOk _on_ok;
    bool _closed = false;
    Slider* _slider = nullptr;
    Label* _count = nullptr;
};
