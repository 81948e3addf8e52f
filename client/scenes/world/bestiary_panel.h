#pragma once
#include <array>
#include <cstdint>
#include <map>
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

// What the player has learnt about every creature species of the shared table (training and
// event creatures aside): a silhouette for a species not sighted, then name, hit points,
// behaviour, drops, zones and drop chances in stages reached by kill counts. The server sends
// only sightings, kills, hit points and zones ("bestiary"); tiers, level bands, difficulty and
// drop lists come from the shared tables. Opened by the character sheet as its own child, so it
// closes with the sheet. Main thread only.
class BestiaryPanel : public Control, public ScreenPanel {
  public:
    struct Named {
        std::string_view id;
        std::string_view text;
    };
    static constexpr std::array<Named, 4> BEHAVIOR{{
        {"agressivo", "Ataca quem chega perto"},
        {"neutro", "Só ataca se for atacado"},
        {"arisco", "Foge de quem chega perto"},
        {"parado", "Não se mexe"},
    }};
    static constexpr std::array<Named, 6> TIER_FILTERS{{
        {"", "Todos os tiers"},
        {"1", "Tier 1"},
        {"2", "Tier 2"},
        {"3", "Tier 3"},
        {"4", "Tier 4"},
        {"5", "Tier 5"},
    }};
    static constexpr std::array<Named, 3> SORTS{{
        {"tier", "Por tier"},
        {"level", "Por level"},
        {"difficulty", "Por dificuldade"},
    }};
    struct Grade {
        std::string_view name;
        double below;
    };
    static constexpr std::array<Grade, 4> DIFFICULTY{{
        {"Fácil", 0.6},
        {"Média", 0.95},
        {"Difícil", 1.2},
        {"Muito difícil", 99.0},
    }};
    static constexpr std::string_view GROUP = "Para grupo";
    struct GradeColor {
        std::string_view name;
        Color color;
    };
    static constexpr std::array<GradeColor, 5> DIFFICULTY_COLOR{{
        {"Fácil", Color::from_rgba8(0x8f, 0xd0, 0x6a)},
        {"Média", Color::from_rgba8(0xe8, 0xd0, 0x70)},
        {"Difícil", Color::from_rgba8(0xe8, 0x9a, 0x3a)},
        {"Muito difícil", Color::from_rgba8(0xe8, 0x5a, 0x4a)},
        {"Para grupo", Color::from_rgba8(0xc8, 0x90, 0xe8)},
    }};
    static constexpr Color VIOLET = Color::from_rgba8(0xc8, 0x90, 0xe8);
    // Drops at least this likely (percent) show from the first stage on.
    static constexpr double COMMON_CHANCE = 25.0;
    // Width of each drop-down, room for its longest text.
    static constexpr float PICKER_W = 140.0f;
    // Bounds on what a hostile table or reply can make the panel build.
    static constexpr size_t MAX_SPECIES = 1000;
    static constexpr size_t MAX_DROPS = 40;
    static constexpr size_t MAX_ZONES = 40;

    static BestiaryPanel* open(Control* parent);

    // Emitted by the frame's corner button, which then frees the panel.
    Signal<> closed;
    Signal<>* closed_signal() override { return &closed; }

    // ---- Rules, open to tests --------------------------------------------------------------

    using Counts = std::array<int64_t, 3>;
    static bool is_boss(const Json& species);
    // "boss" for the tier "boss", else the whole-number tier written out (1 by default).
    static std::string tier_key(const Json& species);
    // "Chefe" for the tier "boss", else "T" and the tier.
    static std::string tier_label(const Json& species);
    // The kills that reach stages 1, 2 and 3 for the species' tier. A tier the table lacks (or
    // whose counts are no list) needs one kill; a short list's missing counts are reached with
    // the stage before them.
    static Counts stage_counts(const Json& species);
    static int stage(int64_t kills, const Counts& counts, bool gm);
    static double power(const Json& species);
    // The grade's name ("Para grupo" for a boss) and its rank (0 to 4).
    static std::string_view difficulty(const Json& species);
    static int difficulty_rank(std::string_view grade);
    static Color difficulty_color(std::string_view grade);
    // Lowest and highest level over the habitat zones that have a map, [0, 0] for none.
    static std::array<int64_t, 2> level_band(const Json& species);
    // "" for the band [0, 0].
    static std::string level_text(const std::array<int64_t, 2>& band);
    static std::string hp_text(const Json& pair);
    static std::string behavior_text(std::string_view behavior);
    // The drop line of a sighted species at stage 1 or more.
    static std::string drops_text(const Json& species, int stage, const Counts& counts);
    // A chance as the table writes it: 25 as "25", 24.9 as "24.9".
    static std::string chance_text(double chance);

    // ---- Controls (the drive road and tests use them) ------------------------------------

    void set_tab(const std::string& tab);
    void set_filter(const std::string& filter);
    void set_sort(const std::string& sort);
    // Takes the reply of the load numbered `load`; an older load's reply changes nothing.
    void _on_reply(int64_t load, const Json& reply);

    const std::string& tab() const { return _tab; }
    const std::string& filter() const { return _filter; }
    const std::string& sort() const { return _sort; }
    Label* title_label() const { return _title; }
    VBoxContainer* list() const { return _list; }
    ScrollDropdown* filter_picker() const { return _filter_pick; }
    ScrollDropdown* sort_picker() const { return _sort_pick; }
    // Ids of the species shown, in order.
    const std::vector<std::string>& shown() const { return _shown; }
    // The text lines of one shown entry, in order ("" lines left out).
    std::vector<std::string> entry_lines(const std::string& id) const;
    int64_t load_number() const { return _loads; }

  private:
    void _build_frame();
    void _load();
    Task<void> _fetch(int64_t load);
    void _rebuild();
    void _entry(const Json& species);

    std::string _tab = "creatures";
    std::string _filter;
    std::string _sort = "tier";
    bool _gm = false;
    std::string _error;
    std::map<std::string, int64_t> _kills;
    std::map<std::string, Json> _hp;
    std::map<std::string, std::vector<std::string>> _zones;
    std::vector<Json> _species;
    std::vector<std::string> _shown;
    int64_t _loads = 0;

    Label* _title = nullptr;
    Button* _creatures_tab = nullptr;
    Button* _bosses_tab = nullptr;
    ScrollDropdown* _filter_pick = nullptr;
    ScrollDropdown* _sort_pick = nullptr;
    VBoxContainer* _list = nullptr;
};
