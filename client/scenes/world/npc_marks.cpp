/*
 * Picks the marks by zone and writes them to the NPC views. refresh serves both the owner and the
 * timer it starts; it marks at once from the local tutorial record or leaves the work to _ask,
 * which marks when the reply arrives.
 */
#include "client/scenes/world/npc_marks.h"

#include <utility>

#include "client/core/net.h"
#include "client/scenes/world/guide_target.h"
#include "client/scenes/world/npc_view.h"
#include "client/ui/ui_kit.h"
#include "engine/core/timer.h"

NpcMarks::NpcMarks(Views views, std::function<std::string()> zone_id)
    : Node("NpcMarks"), _views(std::move(views)), _zone_id(std::move(zone_id)) {}

std::string NpcMarks::island_mark(const Json& tutorial) {
    if (!tutorial.is_object() || tutorial.empty()) return "";
    // Step 0 is tested before the kind, so a talk step at 0 still shows "!". Later steps of other
    // kinds show nothing.
    if (jint(tutorial, "step", 0) == 0) return "!";
    return jstr(tutorial, "kind") == "talk" ? "?" : "";
}

std::string NpcMarks::mark_of(const Json& marks, const std::string& npc_id) {
    const Json& mark = jget(marks, npc_id);
    return mark.is_string() ? UiKit::printable(mark.get<std::string>(), MAX_MARK) : "";
}

void NpcMarks::refresh() {
    // The flag keeps repeated calls from adding more timers.
    if (!_timer_started) {
        _timer_started = true;
        auto* timer = add<Timer>(REFRESH_S, false, true);
        timer->timeout.connect(this, [this] { refresh(); });
    }
    const std::string zone = _zone_id();
    if (zone == GuideTarget::ISLAND) {
        const std::string mark = island_mark(Net::instance().tutorial);
        for (const auto& [id, view] : _views())
            view->set_mark(view->info().kind == GuideTarget::INSTRUCTOR ? mark : "");
        return;
    }
    if (GuideTarget::zone_kind(zone) != "city") return;
    start(_ask());
}

Task<void> NpcMarks::_ask() {
    ++_calls;
    const Json reply = co_await Net::instance().call_rpc("npc_marks");
    if (!is_inside_tree() || !jbool(reply, "ok")) co_return;
    const Json& marks = jobj(reply, "marks");
    // An NPC the reply leaves out gets "", which clears its old mark; a failed reply never gets
    // here and keeps the marks.
    for (const auto& [id, view] : _views())
        view->set_mark(mark_of(marks, id));
}
