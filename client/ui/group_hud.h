#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.h"
#include "engine/ui/vbox_container.h"

class Button;
class HBoxContainer;
class Label;

// The player's group in the HUD: a header with the member count, one line per member (with
// the member's zone when it is not the player's own), the leave button, and the one pending
// invitation (to a group, a duel or a trade) with its accept and refuse buttons. It listens to
// Net and sends its own answers; the member list changes only when the server says so.
class GroupHud : public VBoxContainer {
  public:
    // How long an unanswered invitation stays, by kind.
    static constexpr int64_t GROUP_INVITE_MS = 55000;
    static constexpr int64_t DUEL_INVITE_MS = 28000;
    static constexpr int64_t TRADE_INVITE_MS = 28000;
    static constexpr Color OUTLINE = Color::from_rgba8(0x1b, 0x1a, 0x1f);
    // A name from the server is cut to this many bytes before it is shown.
    static constexpr size_t MAX_NAME_BYTES = 64;
    // Most member lines shown; a longer list is cut.
    static constexpr size_t MAX_MEMBERS = 32;

    GroupHud();

    void ready() override;
    void process(double delta) override;

    // Rebuilds the member list from GroupMember records.
    void set_members(const Json& members);
    // Shows an invitation of that kind ("group", "duel" or "trade") from that player, in
    // place of any shown one, with a fresh time-out.
    void show_invitation(std::string_view kind, std::string_view from);
    // Hides the invitation and sends the answer for its kind.
    void answer(bool accept);

    // The shown lines: the header first, then one per member (empty without a group).
    std::vector<std::string> member_lines() const;
    const std::string& invite_kind() const { return _kind; }
    int64_t invite_deadline() const { return _deadline; }
    bool invitation_shown() const;
    Label* invitation_label() const { return _invite_text; }
    Button* leave_button() const { return _leave; }
    Button* accept_button() const { return _accept; }
    Button* refuse_button() const { return _refuse; }

  private:
    // The zone's shown name: the world table's, else the id itself.
    static std::string _zone_name(const std::string& zone_id);

    VBoxContainer* _list = nullptr;
    Button* _leave = nullptr;
    HBoxContainer* _invite_row = nullptr;
    Label* _invite_text = nullptr;
    Button* _accept = nullptr;
    Button* _refuse = nullptr;
    std::string _kind = "group";
    int64_t _deadline = 0;
};
