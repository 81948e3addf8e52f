#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "client/scripts/zone_npc.h"
#include "client/ui/ui_kit.h"
#include "engine/core/signal.h"
#include "engine/io/json.h"
#include "engine/ui/control.h"

class Button;
class Label;
class NpcServiceBlocks;
class VBoxContainer;

// The conversation window of every NPC that is not a merchant: a box in the middle of a dimmed
// screen with the NPC's name, its greeting, a help button where the kind has a guide, and one
// block for each service the kind offers, in the order of the kind's list. The services that
// have a screen of their own only announce a request; the world screen frees this panel and
// opens that screen in its place. Services it does not know add nothing. Main thread only.
class NpcPanel : public Control, public ScreenPanel {
  public:
    static constexpr float MIN_WIDTH = 320.0f;

    // The guide id of the help button of an NPC kind, "" when the kind has none in the table.
    static std::string_view guide_of(std::string_view kind);

    // Adds the conversation with that NPC to the parent, filling it; nullptr without a parent.
    static NpcPanel* open(Node* parent, const ZoneNpc& npc);

    const ZoneNpc& npc() const { return _npc; }
    // The title as shown.
    std::string title_text() const;

    // Emitted just before the panel is freed by its own close.
    Signal<> closed;
    // The service requests, each with the NPC id (the city's without).
    Signal<std::string> storage_requested;
    Signal<std::string> quests_requested;
    Signal<std::string> missions_requested;
    Signal<std::string> bank_requested;
    Signal<std::string> market_requested;
    Signal<std::string> auction_requested;
    Signal<std::string> profession_requested;
    Signal<> city_requested;

    // Forgets the instructor's latest line, emits closed and frees the panel (once).
    bool _on_close() override;
    Signal<>* closed_signal() override { return &closed; }
    bool closing() const { return _closing; }

    // How many tower sectors (0 to 5) the story has opened.
    static int _tower_sectors_open();
    NpcPanel();
    ~NpcPanel() override;

  protected:
    void exit_tree() override;

  private:
    void _build();
    void _add_service(const std::string& id, VBoxContainer* body);
    void _add_daily(VBoxContainer* body);
    Button* _request_button(VBoxContainer* body, const std::string& id, std::string text,
                            Signal<std::string>& request);
    void _open_help();

    ZoneNpc _npc;
    bool _closing = false;
    Label* _title = nullptr;
    std::unique_ptr<NpcServiceBlocks> _blocks;
};
