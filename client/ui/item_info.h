#pragma once

#include <memory>
#include <string>

#include "engine/core/rect2.h"
#include "engine/io/json.h"
#include "engine/ui/texture_rect.h"

class Control;
class OverlayLayer;

// The item card and the item icons of the client. Until the full card exists, the card shows
// the item's name.
class ItemInfo {
  public:
    ItemInfo() = delete;

    // Layer of the item popup.
    static constexpr int POPUP_LAYER = 90;
    // Kept free between the popup and the screen's edges, and between it and the icon.
    static constexpr float POPUP_GAP = 4.0f;

    // The item icon control that every item icon of the client is. Hovered, its tooltip shows
    // the item card of `item_id` and `row` (when its tooltip text is not empty); a release of
    // the primary button on it opens the item popup beside it (when `item_id` is set and
    // `tap_popup` holds). It takes the pointer and hands it on to the controls beneath.
    class Icon : public TextureRect {
      public:
        Icon();
        ~Icon() override;

        std::string item_id;
        // The InventoryEntry the card shows.
        Json row = Json::object();
        bool tap_popup = true;

        // The open popup's layer, or nullptr.
        OverlayLayer* popup() const;
        void open_popup();
        void close_popup();

      protected:
        void _gui_input(InputEvent& event) override;

      private:
        OverlayLayer* _popup = nullptr;
        std::weak_ptr<void> _popup_life;
    };

    // The item card of an item (and the owned row it shows).
    static std::unique_ptr<Control> card(const std::string& item_id, const Json& row);
    // Where a popup of `size` opens beside an icon at `icon` on a screen of `screen`: right of
    // the icon, or left of it when it would leave the screen, kept POPUP_GAP inside.
    static Vec2 popup_position(Rect2 icon, Vec2 size, Vec2 screen);
};
