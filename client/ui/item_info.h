#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/io/json.h"
#include "engine/ui/texture_rect.h"

class Control;
class Node;
class OverlayLayer;

// The one description of an item that the whole client shows: the item card (name, rarity,
// tier, kind, stat lines, requirement lines, bonus lines and notes) built from the shared item
// table, the rule tables and, for an owned item, its inventory row; the popup that shows the
// card over everything; and `Icon`, the control that every item icon is. A library of
// class-level operations; the card reads the profile when it is built and keeps no state.
class ItemInfo {
  public:
    ItemInfo() = delete;

    // Layer of the item popup.
    static constexpr int POPUP_LAYER = 90;
    // Kept free between the popup and the screen's edges, and between it and the icon.
    static constexpr float POPUP_GAP = 4.0f;
    // The card's width, and where its long lines wrap.
    static constexpr float WIDTH = 190.0f;
    static constexpr float WRAP_WIDTH = WIDTH - 16.0f;
    // The server's bonus lines shown at most on one card.
    static constexpr size_t MAX_BONUS_LINES = 40;

    // Rarity names (catalogue keys) and colours by grade 0..4.
    static constexpr std::array<std::string_view, 5> RARITY_NAMES{"Comum", "Incomum", "Raro",
                                                                  "Épico", "Lendário"};
    static constexpr std::array<Color, 5> RARITY_COLORS{
        Color::from_rgba8(0xe8, 0xe4, 0xdc), Color::from_rgba8(0x5f, 0xbf, 0x4a),
        Color::from_rgba8(0x5a, 0xa0, 0xe0), Color::from_rgba8(0xb0, 0x70, 0xe0),
        Color::from_rgba8(0xe0, 0xa9, 0x3a)};
    using Name = std::pair<std::string_view, std::string_view>;
    // Category id -> shown name (a catalogue key).
    static constexpr std::array<Name, 15> CATEGORY_NAMES{{
        {"weapon", "Arma"},
        {"armor", "Armadura"},
        {"tool", "Ferramenta"},
        {"ammo", "Munição"},
        {"food", "Comida"},
        {"consumable", "Consumível"},
        {"ingredient", "Ingrediente"},
        {"raw", "Matéria-prima"},
        {"refined", "Material refinado"},
        {"component", "Componente"},
        {"container", "Recipiente"},
        {"backpack", "Mochila"},
        {"furniture", "Móvel"},
        {"construction", "Construção"},
        {"quest", "Item de missão"},
    }};
    // Equipment slot id -> shown name (a catalogue key).
    static constexpr std::array<Name, 11> SLOT_NAMES{{
        {"cabeca", "Capacete"},
        {"rosto", "Máscara"},
        {"tronco", "Armadura"},
        {"colete", "Colete"},
        {"maos", "Luvas"},
        {"pes", "Botas"},
        {"escudo", "Mão esquerda"},
        {"luz", "Tocha"},
        {"mao", "Mão direita"},
        {"mochila", "Mochila"},
        {"municao", "Munição"},
    }};
    // Ammunition kind -> shown name (a catalogue key).
    static constexpr std::array<Name, 5> AMMO_KINDS{{
        {"flecha", "flechas"},
        {"dardo", "dardos"},
        {"pedra", "pedras de estilingue"},
        {"prego", "pregos"},
        {"celula", "células de energia"},
    }};
    // Attribute id -> short name (never translated).
    static constexpr std::array<Name, 5> ATTR_SHORT{{
        {"str", "Str"},
        {"vit", "Vit"},
        {"def", "Def"},
        {"spd", "Spd"},
        {"int", "Int"},
    }};
    // The colour of the magazine count while reloading.
    static constexpr Color RELOAD_COLOR = Color::from_rgba8(0xe0, 0x89, 0x3a);

    // One requirement line of an item: the text to show and whether the player meets it.
    struct EquipRequirement {
        std::string text;
        bool ok = true;
        bool operator==(const EquipRequirement&) const = default;
    };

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

    // The item card of an item (and the owned row it shows), a new panel not yet placed:
    // `actions` goes at its bottom, `corner` at the top right of its head.
    static std::unique_ptr<Control> card(const std::string& item_id,
                                         const Json& row = Json::object(),
                                         std::unique_ptr<Control> actions = nullptr,
                                         std::unique_ptr<Control> corner = nullptr);
    // Shows the card over everything beside `near` (a screen rectangle) and returns the layer
    // holding it; freeing the layer closes it. A press outside the card, or on any button of
    // `actions` or `corner` (after its own handler), closes it too. nullptr without a tree.
    static OverlayLayer* popup(Node* from, const std::string& item_id,
                               const Json& row = Json::object(), Rect2 near = {},
                               std::unique_ptr<Control> actions = nullptr,
                               std::unique_ptr<Control> corner = nullptr);
    // Where a popup of `size` opens beside an icon at `icon` on a screen of `screen`: right of
    // the icon, or left of it when it would leave the screen, kept POPUP_GAP inside.
    static Vec2 popup_position(Rect2 icon, Vec2 size, Vec2 screen);

    // The card's stat lines of the item (the row's own stats in place of the item's).
    static std::vector<std::string> lines(const std::string& item_id,
                                          const Json& row = Json::object());
    // The lines of what using or throwing an item does.
    static std::vector<std::string> effect_lines(const Json& effect);
    // The muted notes at the foot of the card: workshop tool, gathering, where found, use.
    static std::vector<std::string> notes(const std::string& item_id);
    // How an armour piece stands against gunfire.
    static std::vector<std::string> firearm_lines(const Json& entry, const Json& stats,
                                                  const Json& row);
    // What equipping the item asks of the player, measured against the current profile.
    static std::vector<EquipRequirement> requirements(const std::string& item_id,
                                                      int64_t rarity = 0);
    // The shown name of an ammunition kind: its translated kind name, else the item of that
    // id, else the kind itself.
    static std::string ammo_name(std::string_view kind);

    // The magazine count "mag/mag_max" of a stats record; "" without a magazine weapon.
    static std::string mag_text(const Json& stats);
    // The magazine count's colour: reloading, empty (red) or loaded (gold).
    static Color mag_color(const Json& stats);

    // The translated name of a category, a slot, a rarity (clamped); unknown ids unchanged.
    static std::string category_name(std::string_view id);
    static std::string slot_name(std::string_view id);
    static std::string rarity_name(int64_t rarity);
    // The rarity's colour, the grade clamped to 0..4.
    static Color rarity_color(int64_t rarity);
    // A real number in its shortest decimal form ("0.5", "2").
    static std::string short_number(double v);
};
