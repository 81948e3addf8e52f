#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "client/ui/item_grid.h"
#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class Label;
class PanelContainer;
struct InputEvent;

// The screen of an item storage: a city warehouse reached through an NPC, a chest of the
// player's house ("house:main", "house:r%d") or a house worker's inventory ("house:w%d"). The
// storage and the bag stand side by side as two item grids; a tap or a drop moves an entry
// (a stack asks how many), "Pegar tudo" and "Guardar tudo" move everything, and a bag stack
// can also be thrown away. The server holds the contents and every rule; each reply describes
// the whole state after the call and is shown whole. Escape closes what lies on top first.
// Main thread only.
class StoragePanel : public Control, public ScreenPanel {
  public:
    enum class Kind { WAREHOUSE, HOUSE_CHEST, WORKER };

    static constexpr float CELL = 44.0f;
    static constexpr int COLUMNS = 5;
    static constexpr float WIDTH_SHARE = 0.9f;
    static constexpr float HEIGHT_SHARE = 0.82f;
    static constexpr Vec2 MAX_BOX{820.0f, 540.0f};
    static constexpr float REPORT_MIN_WIDTH = 320.0f;
    static constexpr std::string_view HOUSE_PREFIX = "house:";

    // What the id names: "house:" then "w..." a worker, other "house:" ids a chest, the rest a
    // warehouse.
    static Kind kind_of(std::string_view storage_id);

    // Adds the screen of that storage to the parent and asks for its contents; nullptr
    // without a parent.
    static StoragePanel* open(Node* parent, const std::string& storage_id);

    const std::string& npc_id() const { return _id; }
    Kind kind() const { return _kind; }
    bool busy() const { return _busy; }
    // The title row, the bank line and the two columns, as built.
    const ItemGrid::Header& header() const { return _header; }
    Label* bank_line() const { return _bank_line; }
    const ItemGrid::Column& store_column() const { return _store; }
    const ItemGrid::Column& bag_column() const { return _bag; }
    Button* take_all_button() const { return _take_all; }
    Button* deposit_all_button() const { return _deposit_all; }
    // The production report over the panel, or null.
    Control* report() const;

    // A tap on a filled cell of either grid, and a drop of a payload on one (toward that
    // grid's side).
    void tap_store(int64_t inventory_id);
    void tap_bag(int64_t inventory_id);
    void drop_on(std::string_view to, const Json& payload);
    // "Pegar tudo" and "Guardar tudo".
    void take_all();
    void deposit_all();

    // Emitted just before the panel is freed.
    Signal<> closed;
    // Emitted after every successful reply has been shown.
    Signal<> changed;

    // Emits closed and frees the panel (once).
    bool _close() override;
    Signal<>* closed_signal() override { return &closed; }

  protected:
    void exit_tree() override;

  private:
    void _build();
    void _on_key(const InputEvent& e);
    // One entry toward "bag" or "storage": at once for a single unit, else after the prompt.
    void _offer_move(int64_t inventory_id, std::string_view to);
    void _move(int64_t inventory_id, std::string to, int64_t qty);
    void _discard(int64_t inventory_id, int64_t qty);
    void _reload_after_discard();
    // A call whose reply is shown; `clears_busy` for the moves, whose press set the flag.
    void _send(std::string id, Json body, bool clears_busy);
    Task<void> _call(std::string id, Json body, bool clears_busy);
    void _show(const Json& reply);
    void _open_report(const Json& report);
    Json _body() const;

    std::string _id;
    Kind _kind = Kind::WAREHOUSE;
    bool _busy = false;
    // A discard went out: the contents are asked for again once the server has answered it.
    bool _reload_pending = false;
    bool _closing = false;
    // The entries of the latest successful reply by inventory id, storage first.
    std::map<int64_t, Json> _entries;
    ItemGrid::Header _header;
    Label* _bank_line = nullptr;
    ItemGrid::Column _store;
    ItemGrid::Column _bag;
    Button* _take_all = nullptr;
    Button* _deposit_all = nullptr;
    Control* _report = nullptr;
};
