#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class TextureRect;
class VBoxContainer;
struct InputEvent;

// The quest journal: every quest the server reports for the character ("quest_log"), listed
// under the server's group headings, and the chosen quest's detail with its objective,
// progress, reward and place. From the detail the player follows a quest (QuestTrack) or asks
// to be led there (`gps_requested`, after which the journal closes). It loads once per
// opening. Escape and the corner "X" close it; it frees itself. Main thread only.
class QuestLogPanel : public Control, public ScreenPanel {
  public:
    // The most quests of one reply the journal lists; the rest is cut.
    static constexpr size_t MAX_QUESTS = 200;
    // The most bytes of one server text shown.
    static constexpr size_t MAX_TEXT = 600;
    static constexpr float LIST_W = 120.0f;

    // The journal over the whole parent, or over its "left" or "right" half.
    static QuestLogPanel* open(Node* parent, std::string_view side = "");

    // Whether the quest has a counter that reached its goal.
    static bool _complete(const Json& quest);
    // The title to show: a story quest's current step title, else the quest's own.
    static std::string _title_of(const Json& quest);
    // The "mapa" icon, size by size, with the GPS tooltip; pointer events go to its holder.
    static std::unique_ptr<TextureRect> _gps_icon(float size);
    // Whether the quest is a story quest (its kind begins "historia_").
    static bool is_story(const Json& quest);

    Signal<> closed;
    Signal<const Json&> gps_requested;

    // Emits closed and frees the journal (once).
    bool _on_close() override;
    Signal<>* closed_signal() override { return &closed; }

    // The list of the latest reply, the chosen quest's id, and whether the call still runs.
    const Json& quests() const { return _quests; }
    const std::string& chosen() const { return _chosen; }
    bool loading() const { return _loading; }
    const std::string& error() const { return _error; }
    const std::string& side() const { return _side; }
    VBoxContainer* list_box() const { return _list; }
    VBoxContainer* detail_box() const { return _detail; }
    bool closing() const { return _closing; }

    // Chooses the quest of that id and draws again.
    void _choose(const std::string& id);
    // Follows the chosen quest, or stops following it when it is the followed one.
    void _toggle_follow();
    // Emits gps_requested with the chosen quest and closes.
    void _go_there();

  protected:
    void exit_tree() override;

  private:
    void _build();
    Task<void> _load();
    void _draw();
    void _draw_list();
    void _draw_detail();
    const Json* _chosen_quest() const;
    void _on_key(const InputEvent& e);

    std::string _side;
    Json _quests = Json::array();
    std::string _chosen;
    // The failed call's error ("" after a successful one).
    std::string _error;
    bool _loading = false;
    bool _closing = false;
    VBoxContainer* _list = nullptr;
    VBoxContainer* _detail = nullptr;
};
