#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class Label;
class ScrollDropdown;
class VBoxContainer;

// Every title the player can earn and which are earned: one per goal of the NPCs' production
// missions, grouped by NPC and mission family, and one per act of the main story. All of it
// comes from "titles_get"; the screen groups, counts and filters what the server sends and
// explains each title in a dialog. Opened by the character sheet as its own child, so it closes
// with the sheet. Main thread only.
class TitlesPanel : public Control, public ScreenPanel {
  public:
    struct AttrColor {
        std::string_view key;
        Color color;
    };
    static constexpr std::array<AttrColor, 5> ATTR_COLORS{{
        {"str", Color::from_rgba8(0xe0, 0x70, 0x4a)},
        {"spd", Color::from_rgba8(0x5f, 0xbf, 0x4a)},
        {"int", Color::from_rgba8(0x5a, 0xa0, 0xe0)},
        {"def", Color::from_rgba8(0xc8, 0xb4, 0x8a)},
        {"vit", Color::from_rgba8(0xe0, 0x5a, 0x7a)},
    }};
    // The order of the summary's bonuses.
    static constexpr std::array<std::string_view, 5> SUMMARY_ORDER{
        {"str", "spd", "int", "def", "vit"}};
    static constexpr std::string_view STORY_GROUP = "historia";
    // From this window width (logical pixels) the grids have 3 columns, else 2.
    static constexpr float WIDE = 620.0f;
    static constexpr float DIALOG_MIN_WIDTH = 320.0f;
    // Bounds on what a hostile reply can make the screen build.
    // Width of the drop-down, room for its longest text.
    static constexpr float PICKER_W = 200.0f;
    static constexpr size_t MAX_TITLES = 2000;
    static constexpr size_t MAX_GROUPS = 100;
    static constexpr size_t MAX_SHOWN_BYTES = 80;

    static TitlesPanel* open(Control* parent);

    Signal<> closed;
    Signal<>* closed_signal() override { return &closed; }
    bool _on_close() override;

    // ---- Rules, open to tests --------------------------------------------------------------

    // The green summary: earned of all, the bonuses above 0 and the sandbox remark.
    static std::string summary_text(const Json& reply);
    // 3 from WIDE logical pixels on, else 2.
    static int columns_for(float window_width);
    // The colour of an attribute key; `fallback` for a key the table lacks.
    static Color attr_color(std::string_view key, Color fallback);
    // The reward of a title card: "Título" for bonus 0, else "+%d %s".
    static std::string reward_text(const Json& title);

    // ---- Controls --------------------------------------------------------------------------

    // Sets the filter ("" all, "historia" the story, else a group id) and rebuilds.
    void set_filter(const std::string& filter);
    void _on_reply(const Json& reply);
    // Opens the dialog of a title or of a story title over the screen.
    Control* open_title_dialog(const Json& title);
    Control* open_story_dialog(const Json& story);

    const std::string& filter() const { return _filter; }
    // The filter ids offered, in order (empty until a good reply).
    const std::vector<std::string>& filter_ids() const { return _filter_ids; }
    ScrollDropdown* filter_picker() const { return _filter_pick; }
    Label* summary_label() const { return _summary; }
    VBoxContainer* list() const { return _list; }
    // The heading texts of the blocks shown, in order ("História" for the story block).
    const std::vector<std::string>& blocks() const { return _blocks; }
    int columns() const { return _columns; }

  private:
    void _build_frame();
    Task<void> _fetch();
    void _rebuild();
    void _heading(const std::string& text, const std::string& attr, Color attr_color,
                  int64_t earned, int64_t all);
    Button* _card(Control* grid, const std::string& item, const std::string& title, bool earned,
                  const std::string& reward, Color reward_color, const std::string& state);
    VBoxContainer* _dialog(const std::string& title, Control** out);

    Json _reply = Json::object();
    std::string _filter;
    std::vector<std::string> _filter_ids;
    std::vector<std::string> _blocks;
    int _columns = 2;
    bool _closing = false;
    Control* _head = nullptr;
    ScrollDropdown* _filter_pick = nullptr;
    Label* _summary = nullptr;
    VBoxContainer* _list = nullptr;
};
