/*
 * Shows the group's member list and a single pending invitation, both driven by signals from Net.
 * ready() takes the current members and then subscribes; set_members() rebuilds the whole list at
 * each change. show_invitation() stores the kind and a deadline, and the row is hidden again
 * either by process() when the time is up or by answer(), which sends the reply that matches the
 * stored kind. The visibility of the invitation row is what marks an invitation as pending, so
 * code that hides or shows it also changes what answer() will do.
 */
#include "client/ui/group_hud.h"

#include <memory>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/ui/ui_kit.h"
#include "engine/core/clock.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"

namespace {

Label* outlined(Label* label) {
    label->set_outline(3, GroupHud::OUTLINE);
    label->set_mouse_filter(Control::MouseFilter::IGNORE);
    return label;
}

}  // namespace

GroupHud::GroupHud() {
    set_name("GroupHud");
    set_separation(2);
    set_mouse_filter(MouseFilter::IGNORE);

    _list = add<VBoxContainer>();
    _list->set_name("Members");
    _list->set_separation(0);
    _list->set_mouse_filter(MouseFilter::IGNORE);

    _leave = static_cast<Button*>(add_child(UiKit::button("Sair do grupo", 90)));
    _leave->set_name("LeaveGroup");
    _leave->set_font_size(7);
    _leave->set_h_size_flags(SIZE_SHRINK_BEGIN);
    _leave->set_visible(false);
    // The list changes when the server's next group message comes, not now.
    _leave->pressed.connect(this, [] { Net::instance().send_group_leave(); });

    _invite_row = add<HBoxContainer>();
    _invite_row->set_name("Invitation");
    _invite_row->set_separation(4);
    _invite_row->set_mouse_filter(MouseFilter::IGNORE);
    _invite_text =
        outlined(static_cast<Label*>(_invite_row->add_child(UiKit::label("", 8, UiKit::GOLD))));
    // Composed already translated, around a player's name.
    _invite_text->set_auto_translate(false);
    _invite_text->set_v_size_flags(SIZE_SHRINK_CENTER);
    _accept = static_cast<Button*>(_invite_row->add_child(UiKit::button("Aceitar", 60)));
    _accept->pressed.connect(this, [this] { answer(true); });
    _refuse = static_cast<Button*>(_invite_row->add_child(UiKit::button("Recusar", 60)));
    _refuse->pressed.connect(this, [this] { answer(false); });
    _invite_row->set_visible(false);
}

void GroupHud::ready() {
    Net& net = Net::instance();
    // Members already known to Net are shown at once; the signal below brings only later changes.
    set_members(net.group_members);
    net.group_changed.connect(this, [this](const Json& members) { set_members(members); });
    net.group_invited.connect(this, [this](std::string from) { show_invitation("group", from); });
    net.duel_invited.connect(this, [this](std::string from) { show_invitation("duel", from); });
    net.trade_invited.connect(this, [this](std::string from) { show_invitation("trade", from); });
}

void GroupHud::process(double) {
    // Running out of time only hides the row; no refusal is sent.
    if (invitation_shown() && Clock::ticks_ms() > _deadline) _invite_row->set_visible(false);
}

std::string GroupHud::_zone_name(const std::string& zone_id) {
    // The id stays as the name when no zone matches, and also when the matching zone has no name.
    std::string name = zone_id;
    for (const Json& zone : jarr(GameData::instance().world, "zones")) {
        if (jstr(zone, "id") == zone_id) name = jstr(zone, "name", zone_id);
    }
    return name;
}

void GroupHud::set_members(const Json& members) {
    // The owning pointer that remove_child() returns is dropped at once, which destroys the label,
    // so no pointer to a line may be kept across a rebuild.
    while (_list->child_count() > 0)
        _list->remove_child(_list->child(0));
    // Anything but a filled array counts as having no group: the list stays empty, without a
    // header, and the leave button is hidden.
    const bool any = members.is_array() && !members.empty();
    _leave->set_visible(any);
    if (!any) return;
    const Lang& lang = Lang::instance();
    // The header counts all records received, even those not shown: 40 members give "Grupo (40)"
    // above 32 lines. The text is translated before the number goes in, hence no automatic
    // translation afterwards.
    auto header = UiKit::label(TextFormat::fill(lang.t("Grupo (%d)"), int64_t(members.size())), 8,
                               UiKit::GOLD);
    header->set_auto_translate(false);
    outlined(static_cast<Label*>(_list->add_child(std::move(header))));
    const std::string own_zone = jstr(Account::instance().character, "zone_id");
    size_t shown = 0;
    for (const Json& member : members) {
        if (!member.is_object()) continue;
        // Entries that are not objects were skipped above, so they use up none of the MAX_MEMBERS
        // places.
        if (++shown > MAX_MEMBERS) break;
        const std::string zone = jstr(member, "zone_id");
        // The player's own line gets no zone even if its record and the local character disagree
        // about it. Another member in a different zone reads "• name (zone)".
        const bool here = zone == own_zone || jbool(member, "me");
        const std::string suffix = here ? "" : TextFormat::fill(" (%s)", _zone_name(zone));
        const std::string name = UiKit::printable(jstr(member, "name"), MAX_NAME_BYTES);
        auto line = UiKit::label(TextFormat::fill("• %s%s", name, suffix), 7, UiKit::TEXT);
        // Players' names appear as they are.
        line->set_auto_translate(false);
        outlined(static_cast<Label*>(_list->add_child(std::move(line))));
    }
}

void GroupHud::show_invitation(std::string_view kind, std::string_view from) {
    const Lang& lang = Lang::instance();
    const std::string name = UiKit::printable(from, MAX_NAME_BYTES);
    int64_t lasts = GROUP_INVITE_MS;
    std::string pattern = "%s te chamou para o grupo";
    if (kind == "duel") {
        pattern = "%s te desafiou para um duelo";
        lasts = DUEL_INVITE_MS;
    } else if (kind == "trade") {
        pattern = "%s quer trocar com você";
        lasts = TRADE_INVITE_MS;
    }
    // An unknown kind is stored as "group", in step with the text and duration chosen above, so
    // answer() replies to what the player was shown.
    _kind = kind == "duel" || kind == "trade" ? std::string(kind) : std::string("group");
    _invite_text->set_text(TextFormat::fill(lang.t(pattern), name));
    // A duel shown at tick 10000 lasts until 38000, and process() hides it on the first frame
    // after that. A newer invitation overwrites kind, text and deadline together.
    _deadline = Clock::ticks_ms() + lasts;
    _invite_row->set_visible(true);
}

void GroupHud::answer(bool accept) {
    // An invitation that has timed out or was already answered sends nothing; hiding the row
    // before sending keeps a second press from answering twice.
    if (!invitation_shown()) return;
    _invite_row->set_visible(false);
    Net& net = Net::instance();
    if (_kind == "duel") {
        net.send_duel_answer(accept);
    } else if (_kind == "trade") {
        net.send_trade_answer(accept);
    } else {
        net.send_group_answer(accept);
    }
}

bool GroupHud::invitation_shown() const {
    return _invite_row->is_visible();
}

std::vector<std::string> GroupHud::member_lines() const {
    std::vector<std::string> out;
    for (Control* c : _list->child_controls())
        out.push_back(static_cast<Label*>(c)->text());
    return out;
}
