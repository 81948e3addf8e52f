#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "client/scripts/zone_npc.h"
#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Label;
class VBoxContainer;
struct InputEvent;

// Stands in for an NPC or corpse screen that is not built yet: a full-screen frame naming the
// NPC (or the corpse) under the screen's heading, with the corner close and Escape. It is a real
// screen to the world screen's routing (it counts as the one NPC screen, announces `closed`),
// so the real screens can take its place without changing the routing. The conversation shows
// one button per service of the NPC's kind and announces the request as the real conversation
// will; the corpse asks the server for the corpse's contents and lists them. Main thread only.
class PlaceholderPanel : public Control, public ScreenPanel {
  public:
    // Which screen it stands for.
    enum class Screen {
        SHOP,
        CONVERSATION,
        STORAGE,
        QUESTS,
        MISSIONS,
        BANK,
        CITY,
        MARKET,
        AUCTION,
        PROFESSION,
        CORPSE,
        LIBRARY,
        SETTINGS
    };

    // The corpse window's size.
    static constexpr float CORPSE_W = 180.0f;
    static constexpr float CORPSE_H = 150.0f;

    // The conversation with the NPC.
    static PlaceholderPanel* open_conversation(Node* parent, const ZoneNpc& npc,
                                               const std::string& name);
    // A service screen that a conversation asked for.
    static PlaceholderPanel* open_service(Node* parent, Screen screen, const std::string& npc_id,
                                          const std::string& name);
    // The corpse window: sends "CORPSE" {"action": "open", "id"} and lists what comes back.
    static PlaceholderPanel* open_corpse(Node* parent, int64_t corpse_id, const std::string& owner);

    // The library or the settings, until they are built: the heading over a line of text
    // (the settings carry the connection line).
    static PlaceholderPanel* open_notice(Node* parent, Screen screen, const std::string& text);

    // The heading of each screen, untranslated.
    static std::string heading(Screen screen);

    Screen screen() const { return _screen; }
    const std::string& npc_id() const { return _npc_id; }
    int64_t corpse_id() const { return _corpse_id; }
    // Closed and waiting to be freed.
    bool closing() const { return _closing; }
    // The heading and title as shown.
    std::string heading_text() const;
    std::string title_text() const;
    // The item lines of the corpse, as shown.
    std::vector<std::string> item_lines() const;

    // Emitted just before the panel is freed.
    Signal<> closed;
    // The conversation's service requests, each with the NPC id (the city's without).
    Signal<std::string> storage_requested;
    Signal<std::string> quests_requested;
    Signal<std::string> missions_requested;
    Signal<std::string> bank_requested;
    Signal<std::string> market_requested;
    Signal<std::string> auction_requested;
    Signal<std::string> profession_requested;
    Signal<> city_requested;

    // Emits closed and frees the panel (once).
    bool _close() override;
    Signal<>* closed_signal() override { return &closed; }

  protected:
    void exit_tree() override;

  private:
    static PlaceholderPanel* _make(Node* parent, Screen screen, std::string npc_id,
                                   const std::string& title);
    void _build(const std::string& title);
    void _add_services(const ZoneNpc& npc);
    void _on_key(const InputEvent& e);
    void _on_corpse_items(const Json& body);

    Screen _screen = Screen::SHOP;
    std::string _npc_id;
    int64_t _corpse_id = 0;
    bool _closing = false;
    Label* _heading = nullptr;
    Label* _title = nullptr;
    VBoxContainer* _body = nullptr;
    std::vector<Label*> _items;
};
