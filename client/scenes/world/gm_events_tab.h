#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/vbox_container.h"

class Button;
class Label;

// The game master's events and city tools: zone events started on the spot, and a box with the
// city the server picks for the game master (its tier, prosperity, coffer and works) with the
// changes a test needs. The box shows the latest successful reply; a refused change keeps it
// and says why in a red notice. What an event or a change does is the server's.
// Main thread only.
class GmEventsTab : public VBoxContainer {
  public:
    struct Event {
        std::string_view text;
        std::string_view kind;
        int minutes;  // 0: none sent
    };
    static constexpr std::array<Event, 5> EVENTS{{{"Invasão (5 min)", "invasion", 5},
                                                  {"Invasão curta (1 min)", "invasion", 1},
                                                  {"Mosquitos em mim", "mosquitos", 0},
                                                  {"Raid ×3 (10 min)", "raid", 10},
                                                  {"Raid curta (1 min)", "raid", 1}}};
    static constexpr std::string_view WARNING =
        "Vale para todos os jogadores desta cidade. Restaurar volta tudo como estava antes do "
        "primeiro gatilho.";
    static constexpr int64_t PROSPERITY_STEP = 50000;
    static constexpr int64_t TREASURY_STEP = 1000;
    static constexpr size_t MAX_PROJECTS = 50;

    struct Host {
        std::function<void(const std::string& text, Color color)> output;
        bool sandbox = false;
    };

    // After every successful city change (not after "get").
    Signal<> city_changed;

    // Builds the tab and asks for the city once.
    void build(Host host);
    // Sends "gm_city" with the request ("a" and its keys).
    void city_action(Json request);
    void stop() { _closing = true; }

    // The line of a city state; the status text of a project (both translated).
    static std::string city_line(const Json& state);
    static std::string project_status(const Json& project);

    // ---- What the tab shows (tests) ---------------------------------------------------------
    Control* city_box() const { return _box; }
    std::string line_text() const;
    Button* city_button(const std::string& name) const;

  protected:
    void exit_tree() override;

  private:
    Task<void> _event(Event e);
    Task<void> _city(Json request);
    void _fill_box(const Json& state);
    void _box_error(const std::string& error);
    void _clear_box();

    Host _host;
    bool _closing = false;
    VBoxContainer* _box = nullptr;
};
