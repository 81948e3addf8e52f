#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class Label;
class LineEdit;
class VBoxContainer;

// The full-screen screen of the player's city: tier, prosperity, treasury and the player's own
// share; the public works with what each still needs, with a donation button per material
// from the plain items in the bag; the largest contributors and the level ranking; and a
// donation of typed cash to the treasury. The server keeps the city and decides every
// donation; the panel draws each reply. One request with its bag refresh at a time. It has no
// close operation of its own: the frame's corner "X" emits `closed` and frees it. Main thread
// only.
class CityPanel : public Control, public ScreenPanel {
  public:
    // Most works, materials per work and ranked names one reply draws.
    static constexpr size_t MAX_PROJECTS = 40;
    static constexpr size_t MAX_MATERIALS = 20;
    static constexpr size_t MAX_RANKED = 50;
    static constexpr float ICON = 20.0f;
    static constexpr const char* NO_ANSWER = "O painel não respondeu.";

    // Creates the panel in parent and asks for the city at once; null without a parent.
    static CityPanel* open(Control* parent);

    // The status word of a work, untranslated ("materiais" reads "recebendo materiais"); any
    // other status as it comes.
    static std::string_view status_word(std::string_view status);
    // " (falta %dh %02dmin)" filled for s seconds left (hours past a day keep counting).
    static std::string time_left(int64_t s);
    // For every item id, the units of plain rows (rarity 0, no upgrade) lying in the bag, from
    // the "items" of an inventory reply.
    static std::map<std::string, int64_t, std::less<>> bag_counts(const Json& inventory);
    // The name the screen shows for a city id.
    static std::string city_name(const std::string& city_id);

    Signal<> closed;
    Signal<>* closed_signal() override { return &closed; }

    // "Doar ao cofre" with what the coin field holds.
    void donate_coins();
    // "Doar %d" of a material.
    void donate_items(const std::string& project_id, const std::string& item_id, int64_t qty);

    bool busy() const { return _busy; }
    Label* head_line() const { return _head; }
    Label* summary_line() const { return _summary; }
    LineEdit* coin_field() const { return _coins; }
    Button* coin_button() const { return _give_coins; }
    VBoxContainer* list() const { return _list; }
    // The bag counts in use; empty until an inventory reply succeeded.
    const std::map<std::string, int64_t, std::less<>>& bag() const { return _bag; }

  private:
    void _build();
    bool _gone() const;
    void _request(std::string id, Json body);
    Task<void> _call(std::string id, Json body);
    void _draw(const Json& reply);
    void _project(const Json& project);
    void _material(const Json& material, const std::string& project_id, bool locked);
    Label* _text(const std::string& text, float size, Color color, const char* name);

    std::map<std::string, int64_t, std::less<>> _bag;
    bool _bag_known = false;
    bool _busy = false;
    bool _closing = false;
    Label* _head = nullptr;
    Label* _summary = nullptr;
    LineEdit* _coins = nullptr;
    Button* _give_coins = nullptr;
    VBoxContainer* _list = nullptr;
};
