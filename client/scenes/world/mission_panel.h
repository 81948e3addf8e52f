#pragma once
#include <array>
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
class VBoxContainer;

// The mission lines of an NPC: ladders of levels of one kind of task (hunt, deliver, or deliver
// crafted goods a part at a time). The player accepts a line's next level while fewer lines
// than the maximum run, turns a running level in, or abandons it; a production line may be
// delivered in parts through the quantity chooser. Every call carries the NPC's id and answers
// with every line, from which the panel draws itself anew; a failed call keeps what is shown.
// One request at a time. Closes through its corner "X". Main thread only.
class MissionPanel : public Control, public ScreenPanel {
  public:
    struct AttrName {
        std::string_view id;
        std::string_view name;
    };
    // Attribute ids and their Portuguese names (the titles screen shows them too).
    static constexpr std::array<AttrName, 5> ATTR_NAMES{{{"str", "Força"},
                                                         {"vit", "Vitalidade"},
                                                         {"def", "Defesa"},
                                                         {"spd", "Agilidade"},
                                                         {"int", "Inteligência"}}};
    static constexpr int64_t DEFAULT_MAX_ACTIVE = 3;
    static constexpr size_t MAX_LINES = 50;

    static MissionPanel* open(Node* parent, const std::string& npc_id);

    // The Portuguese name of an attribute id, "" for one the table lacks.
    static std::string_view attr_name(std::string_view id);
    // What the bag holds of the item (rows of `inventory` of Net in the bag).
    static int64_t bag_count(const std::string& item_id);
    // The gold closing line of a production line.
    static std::string closing_line(const Json& line);
    // The muted line of the next level.
    static std::string next_line(const Json& line);

    Signal<> closed;
    bool _close() override;
    Signal<>* closed_signal() override { return &closed; }

    const std::string& npc_id() const { return _npc_id; }
    bool busy() const { return _busy; }
    std::string title_text() const;
    VBoxContainer* body() const { return _body; }
    // The buttons and name labels of the latest drawing, in line order.
    const std::vector<Button*>& accept_buttons() const { return _accept; }
    const std::vector<Button*>& turn_in_buttons() const { return _turn_in_buttons; }
    const std::vector<Button*>& abandon_buttons() const { return _abandon; }
    const std::vector<Label*>& name_labels() const { return _names; }

    // Sends one mission call with the extra body keys (nothing while one is pending).
    void _request(const std::string& call, Json extra);
    // "Entregar" on a line: a production line with more than one to give asks how many first.
    void _turn_in(const Json& line);

  protected:
    void exit_tree() override;

  private:
    void _build();
    Task<void> _send(std::string call, Json body);
    void _draw(const Json& reply);
    void _draw_line(const Json& line, bool may_accept);

    std::string _npc_id;
    bool _busy = false;
    bool _closing = false;
    Label* _title = nullptr;
    VBoxContainer* _body = nullptr;
    std::vector<Button*> _accept, _turn_in_buttons, _abandon;
    std::vector<Label*> _names;
};
