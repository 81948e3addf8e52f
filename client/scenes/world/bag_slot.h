#pragma once
#include <functional>
#include <string>

#include "client/ui/tap_detect.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Label;
class TextureRect;

// One equipment slot of the doll, or one quick slot: the worn (or assigned) item's icon over a
// small caption. What it takes, what a drop, a tap and a double tap do and what a drag from it
// carries are set by the bag that places it. Main thread only.
class BagSlot : public Control {
  public:
    static constexpr float SLOT_W = 40.0f;
    static constexpr float SLOT_H = 50.0f;
    static constexpr float ICON = 32.0f;
    static constexpr float CAPTION_H = 9.0f;
    static constexpr float CAPTION_OVERHANG = 7.0f;

    BagSlot();

    std::string slot_id;
    std::string caption;
    std::string item_id;
    // Never filled by the bag: a slot's tooltip shows the card of its item id alone.
    Json row = Json::object();

    std::function<bool(const Json&)> accepts;
    std::function<void(const Json&)> on_drop;
    std::function<void()> on_tap;
    std::function<void()> on_direct;
    std::function<Json()> drag_data;
    TapDetect taps;

    // A slot of SLOT_W x SLOT_H with its icon over the caption strip; it starts empty.
    void setup(const std::string& id, const std::string& text);
    // A square of that side, with an icon 22 px narrower and 24 px lower (at least 8 each).
    void fit(float side);
    // A cell of its own size, with the icon `icon_less` smaller on each axis.
    void fit_size(Vec2 size, Vec2 icon_less);
    // Shows the item ("" for none) and writes the caption: red when broken, else the text
    // colour when filled and muted when empty.
    void show_item(const std::string& id, bool broken = false);
    // Writes the caption alone, keeping the item.
    void set_caption(const std::string& text);

    Label* caption_label() const { return _caption; }
    TextureRect* icon() const { return _icon; }
    bool broken() const { return _broken; }

    Json get_drag_data(Vec2 at) override;
    bool can_drop_data(Vec2 at, const Json& payload) override;
    void drop_data(Vec2 at, const Json& payload) override;

  protected:
    void _gui_input(InputEvent& event) override;

  private:
    void _recolour();

    TextureRect* _icon = nullptr;
    Label* _caption = nullptr;
    Label* _fallback = nullptr;
    bool _broken = false;
};
