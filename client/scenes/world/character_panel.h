#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class Label;
class ProgressBar;
class Tween;
class VBoxContainer;

// The character sheet: name, zone, level, profession, health, experience and the combat
// summary; the five attributes, over which the player spreads the unspent points and saves them
// in one "SET_ATTRS"; the combat and the 13 trade skills with their bars, kept current by the
// skill pushes; and the way to the abilities panel. Every figure is the server's: the sheet adds
// only the points not yet saved. Made by the world screen's side panels, docked over the game
// area ("game") or full screen. Main thread only.
class CharacterPanel : public Control, public ScreenPanel {
  public:
    struct Attr {
        std::string_view key;
        std::string_view name;
        std::string_view description;
    };
    static constexpr std::array<Attr, 5> ATTRS{{
        {"str", "Força", "dano de corpo a corpo, arco e besta"},
        {"vit", "Vitalidade", "vida"},
        {"def", "Defesa", "defesa (vale também contra tiro)"},
        {"spd", "Agilidade", "cadência e recarga de arma de fogo, arco e besta; movimento"},
        {"int", "Inteligência", "treino dos skills e sorte"},
    }};
    struct Work {
        std::string_view id;
        std::string_view name;
    };
    static constexpr std::array<Work, 13> WORK{{
        {"workshop", "Workshop"},
        {"mecanica", "Oficina"},
        {"artesanato", "Ateliê"},
        {"quimica", "Laboratório"},
        {"culinaria", "Cozinha"},
        {"medicina", "Enfermaria"},
        {"agricultura", "Fazenda"},
        {"armas_de_fogo", "Arsenal"},
        {"primeiros_socorros", "Corpo de Bombeiros"},
        {"defesa", "Delegacia"},
        {"mineracao", "Mineração"},
        {"corte_madeira", "Corte de Madeira"},
        {"pesca", "Pesca"},
    }};
    static constexpr Color LIGHT_RED = Color::from_rgba8(0xf0, 0x90, 0x88);
    static constexpr Color LIGHT_BLUE = Color::from_rgba8(0x88, 0xb8, 0xf0);
    // Pending points on one attribute never pass this (a hostile "free" cannot overflow).
    static constexpr int64_t MAX_POINTS = 1000000;

    // Builds the sheet into parent (filling it) for side ("game": the docked arrangement) and
    // returns it.
    static CharacterPanel* open(Control* parent, const std::string& side = "");

    Signal<> closed;
    Signal<> abilities_requested;

    // Emits closed and frees the sheet (once).
    bool _on_close() override;
    Signal<>* closed_signal() override { return &closed; }

    // ---- Rules of the sheet, open to tests ------------------------------------------------

    // The "SET_ATTRS" map: the profile's base values (its current values when it has none)
    // with the pending points added; every attribute the profile names is sent, one it lacks
    // only when it got points.
    static Json save_body(const Json& profile, const std::map<std::string, int64_t>& pending);
    // The zone's name from the world table; an unknown id in words with capitals, "" as "—".
    static std::string zone_name(const std::string& zone_id);

    // Opens the bestiary, titles or rankings of that footer button over the sheet, as its
    // child; null for another text.
    Control* open_record(const std::string& button);

    // Adds points to the attribute (while enough are left) and redraws.
    void add_points(const std::string& key, int64_t step);
    void undo();
    void save();
    int64_t points_left() const;
    const std::map<std::string, int64_t>& pending() const { return _pending; }
    // Redraws both columns from the profile, stats and character record.
    void rebuild();

    // ---- What is shown (tests read it) ---------------------------------------------------

    struct AttrLine {
        Label* value = nullptr;
        Button* plus = nullptr;
        Button* plus5 = nullptr;
        Label* base = nullptr;
        Label* title = nullptr;  // null without a title bonus
    };
    const AttrLine& attr_line(std::string_view key) const;
    struct SkillRow {
        Label* title = nullptr;
        Label* level = nullptr;
        ProgressBar* bar = nullptr;
        Label* count = nullptr;
    };
    // The shown row of a combat skill or trade skill, or null.
    const SkillRow* combat_row(const std::string& id) const;
    const SkillRow* trade_row(const std::string& id) const;
    Label* points_label() const { return _points; }
    Label* summary_label() const { return _summary; }
    Button* save_button() const { return _save; }
    Button* undo_button() const { return _undo; }
    Button* abilities_button() const { return _abilities; }
    const std::string& side() const { return _side; }

  private:
    void _build();
    void _build_left(VBoxContainer* col);
    void _build_right(VBoxContainer* col);
    SkillRow _skill_row(VBoxContainer* col, const std::string& title, const Json& progress,
                        const std::string& tooltip);
    void _on_skills(const Json& body);

    std::string _side;
    bool _closing = false;
    std::map<std::string, int64_t> _pending;
    Control* _body = nullptr;
    VBoxContainer* _page = nullptr;
    Label* _points = nullptr;
    Label* _summary = nullptr;
    Button* _save = nullptr;
    Button* _undo = nullptr;
    Button* _abilities = nullptr;
    std::map<std::string, AttrLine> _attrs;
    std::map<std::string, SkillRow> _combat;
    std::map<std::string, SkillRow> _trade;
};
