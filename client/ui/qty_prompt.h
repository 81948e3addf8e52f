#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/node.h"

// A compact modal quantity prompt over a parent: the item's icon and a title, "−", a slider,
// "+" and the count, then "Cancelar", "Tudo" and the caller's confirm button. It starts at
// the maximum, never leaves 1..maximum, reports the chosen number to the caller's function and
// removes itself however it closes; cancelling calls nothing.
class QtyPrompt : public Node {
  public:
    using OnOk = std::function<void(int64_t)>;

    // Adds a prompt to `parent` for at most max(1, max_qty) and returns it. `title` and
    // `ok_text` are shown as given; nothing without a parent.
    static QtyPrompt* ask(Node* parent, std::string title, std::string item_id, int64_t max_qty,
                          std::string ok_text, OnOk on_ok);

    int64_t value() const { return _value; }
    int64_t max_qty() const { return _max; }
    // Sets the value clamped to 1..maximum.
    void set_value(int64_t v);
    // One less or one more ("−", "+"), the maximum ("Tudo").
    void step(int64_t delta) { set_value(_value + delta); }
    void take_all() { set_value(_max); }
    // Calls the caller's function with the value, then closes.
    void confirm();
    // Closes without a choice ("Cancelar", a press outside the panel).
    void cancel();
    bool closed() const { return _closed; }

  private:
    int64_t _value = 1;
    int64_t _max = 1;
    OnOk _on_ok;
    bool _closed = false;
};
