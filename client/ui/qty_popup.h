#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/ui/control.h"

class Label;
class Slider;

// The modal quantity chooser for one item over a panel: the item's icon, name and count, a
// slider with "−", "+", "Metade" and "Tudo", and "OK". It starts at the maximum, never leaves
// 1..maximum and reports the choice through `chosen`; its "X" closes it without a choice.
// Its second door, `actions`, shows an item action sheet: one button per action.
class QtyPopup : public Control {
  public:
    using OnOk = std::function<void(int64_t)>;
    // One button of an action sheet: a Portuguese text, what it does, and optionally the name
    // of a button icon of the interface kit.
    struct Action {
        std::string text;
        std::function<void()> run;
        std::string icon;
    };

    // Adds a chooser for at most max(1, max_qty) of the item to `parent`, covering it, with
    // `chosen` connected to on_ok; the title is shown as given. nullptr without a parent.
    static QtyPopup* ask(Node* parent, std::string item_id, int64_t max_qty, std::string title,
                         OnOk on_ok);
    // Shows the action sheet of an item over `parent` and returns it; a button frees the
    // sheet first and then runs its action; the "X" only frees it. nullptr without a parent.
    static Control* actions(Node* parent, std::string item_id, int64_t qty,
                            std::vector<Action> buttons);

    int64_t value() const { return _value; }
    int64_t max_qty() const { return _max; }
    // Sets the value clamped to 1..maximum, writes the count and moves the slider only when it
    // differs (without its signal).
    void set_value(int64_t v);
    // Emits `chosen` with the value, then closes.
    void confirm();
    // Closes without a choice.
    void cancel();
    bool closed() const { return _closed; }

    Slider* slider() const { return _slider; }
    Label* count() const { return _count; }

    // The quantity the user chose.
    Signal<int64_t> chosen;

  private:
    void _build(const std::string& item_id, std::string title);

    int64_t _value = 1;
    int64_t _max = 1;
    bool _closed = false;
    Slider* _slider = nullptr;
    Label* _count = nullptr;
};
