#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Label;
class ScrollDropdown;
class VBoxContainer;

// The server's leaderboards: the all-time character levels and four boards of the current
// season (one calendar month). Each pick of a board asks "ranking" again; the server computes
// every place and score. Several calls can be out at once when the player switches quickly:
// only the reply of the newest load draws. Opened by the character sheet as its own child, so
// it closes with the sheet. Main thread only.
class RankingPanel : public Control, public ScreenPanel {
  public:
    struct Board {
        std::string_view stat;
        std::string_view label;
    };
    static constexpr std::array<Board, 5> BOARDS{{
        {"level", "Nível"},
        {"xp", "XP da temporada"},
        {"boss", "Chefes derrotados"},
        {"elite", "Elites derrotados"},
        {"pvp", "Jogadores derrotados (PvP)"},
    }};
    static constexpr std::array<Color, 3> MEDALS{{
        Color::from_rgba8(0xff, 0xd2, 0x4a),
        Color::from_rgba8(0xd8, 0xdc, 0xe4),
        Color::from_rgba8(0xd0, 0x90, 0x5a),
    }};
    static constexpr std::array<std::string_view, 12> MONTHS{
        {"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto", "setembro",
         "outubro", "novembro", "dezembro"}};
    // A board longer than this shows its first rows.
    // Width of the drop-down, room for its longest text.
    static constexpr float PICKER_W = 200.0f;
    static constexpr size_t MAX_ROWS = 200;
    static constexpr size_t MAX_NAME_BYTES = 48;

    static RankingPanel* open(Control* parent);

    Signal<> closed;
    Signal<>* closed_signal() override { return &closed; }
    // Emits closed and frees the screen (once).
    bool _on_close() override;

    // ---- Rules, open to tests --------------------------------------------------------------

    // "março de 2026" for "2026-3"; a text without exactly one "-" as it stands.
    static std::string season_name(std::string_view season);
    // The place's colour: a medal for 1 to 3, muted otherwise.
    static Color place_color(int64_t pos);
    // Digits in groups of three from the right, "." between them: 1234567 as "1.234.567".
    static std::string grouped(int64_t value);

    // ---- Controls --------------------------------------------------------------------------

    // Makes the board of that index the selected one and loads it (also when it is already).
    void pick(int64_t index);
    // Takes the reply of the load numbered `load`; an older load's reply changes nothing.
    void _on_reply(int64_t load, const Json& reply);

    const std::string& stat() const { return _stat; }
    Label* info_label() const { return _info; }
    VBoxContainer* list() const { return _list; }
    ScrollDropdown* board_picker() const { return _board; }
    int64_t load_number() const { return _loads; }

  private:
    void _build_frame();
    void _load();
    void _empty();
    Task<void> _fetch(int64_t load, std::string stat);
    void _line(const Json& row);

    std::string _stat = "level";
    int64_t _loads = 0;
    bool _closing = false;
    Label* _info = nullptr;
    ScrollDropdown* _board = nullptr;
    VBoxContainer* _list = nullptr;
};
