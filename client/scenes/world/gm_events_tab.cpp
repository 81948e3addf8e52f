/*
 * Sends a game master's event and city requests over RPC and shows what comes back. build() stores
 * the host, lays out the event buttons and the city box, then asks for the city; later presses
 * start coroutines that wait for the server's reply. Event replies go to the host's output
 * function, while city replies rebuild the box or raise a notice. These paths share _closing: once
 * stop() or exit_tree() sets it, a press starts nothing and a coroutine that resumes returns
 * before it touches a widget.
 */
#include "client/scenes/world/gm_events_tab.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/core/text_format.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/flow_container.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"

namespace {

constexpr size_t MAX_NAME_BYTES = 80;
// Seconds of a work beyond any real one (a hundred years) are held there.
constexpr int64_t MAX_ENDS_S = int64_t(100) * 365 * 24 * 3600;

// The server's own reason wins; a reply with a missing or empty "error" gets the translated
// general refusal instead.
std::string failure(const Json& reply) {
    const std::string error = jstr(reply, "error");
    return error.empty() ? Lang::instance().t("Não deu.") : error;
}

}  // namespace

// With tier 2, prosperity 1500, a goal of 5000 and a treasury of 300 the line reads "<name> · tier
// 2 · prosperidade 1500 / 5000  ·  cofre 300".
std::string GmEventsTab::city_line(const Json& state) {
    Lang& lang = Lang::instance();
    std::string line = TextFormat::fill(lang.t("%s · tier %d · prosperidade %d"),
                                        UiKit::printable(jstr(state, "city_name"), MAX_NAME_BYTES),
                                        jint(state, "tier", 1), jint(state, "prosperity", 0));
    // A null goal drops the " / 5000" part; the same null disables "Subir tier" in _fill_box().
    const Json& goal = jget(state, "next_tier_goal");
    if (!goal.is_null()) line += TextFormat::fill(" / %d", jint(state, "next_tier_goal", 0));
    return line + "  ·  " + TextFormat::fill(lang.t("cofre %d"), jint(state, "treasury", 0));
}

// A project without a status counts as "materiais", and so does an unknown status: anything but
// "pronta" and "obra" reads as receiving materials.
std::string GmEventsTab::project_status(const Json& project) {
    Lang& lang = Lang::instance();
    const std::string status = jstr(project, "status", "materiais");
    if (status == "pronta") return lang.t("pronta");
    if (status != "obra") return lang.t("recebendo materiais");
    // Held to the range first, so a negative time shows as 0h 00min. 3725 seconds give 3725 / 3600
    // = 1 and 125 / 60 = 2, shown as 1h 02min; leftover seconds are dropped.
    const int64_t s = std::clamp<int64_t>(jint(project, "ends_in_s", 0), 0, MAX_ENDS_S);
    return TextFormat::fill(lang.t("em obra, %dh %02dmin"), s / 3600, (s % 3600) / 60);
}

void GmEventsTab::build(Host host) {
    _host = std::move(host);
    set_separation(6);
    set_h_size_flags(SIZE_EXPAND_FILL);
    add_child(
        UiKit::wrapped("Disparar agora, na zona onde o GM está (invasão só em cidade ou sandbox)",
                       8, UiKit::MUTED));
    auto* events = add<FlowContainer>();
    events->set_separation(4, 4);
    for (size_t i = 0; i < EVENTS.size(); ++i) {
        // The handler captures its own copy of the event, since the press comes after the loop has
        // ended. The views inside point at string literals and stay valid.
        const Event e = EVENTS[i];
        auto* b = static_cast<Button*>(events->add_child(UiKit::button(std::string(e.text))));
        b->set_name("Event" + std::to_string(i));
        b->pressed.connect(this, [this, e] {
            if (!_closing) start(_event(e));
        });
    }
    add_child(UiKit::label("Cidade", 10, UiKit::GOLD));
    _box = static_cast<VBoxContainer*>(add_child(UiKit::vbox(4)));
    _box->set_name("GmCityBox");
    _box->set_h_size_flags(SIZE_EXPAND_FILL);
    // Comes last because the reply fills or clears _box, which must exist by then.
    city_action(Json{{"a", "get"}});
}

// The event is taken by value so that it lives in the coroutine's frame across the wait.
Task<void> GmEventsTab::_event(Event e) {
    Json body{{"kind", std::string(e.kind)}};
    if (e.minutes > 0) body["minutes"] = e.minutes;
    const Json reply = co_await Net::instance().call_rpc("gm_event", std::move(body));
    // The tab may have begun to close during the wait, and calling an empty std::function would
    // throw.
    if (_closing || !_host.output) co_return;
    if (jbool(reply, "ok"))
        _host.output(Lang::instance().t("Evento disparado."), UiKit::GREEN);
    else
        _host.output(failure(reply), UiKit::RED);
}

void GmEventsTab::city_action(Json request) {
    if (!_closing) start(_city(std::move(request)));
}

Task<void> GmEventsTab::_city(Json request) {
    // Read before the request is moved into the call below, as a moved-from request can no longer
    // tell a look from a change.
    const bool get = jstr(request, "a") == "get";
    const Json reply = co_await Net::instance().call_rpc("gm_city", std::move(request));
    if (_closing) co_return;
    if (!jbool(reply, "ok")) {
        UiKit::tell(failure(reply), false);
        // A refused change leaves the city as shown; a refused look has nothing to show.
        if (get) _box_error(failure(reply));
        co_return;
    }
    _fill_box(reply);
    // A "get" changes nothing, so listeners are not told; they hear of a change after the box
    // already shows it.
    if (!get) city_changed.emit();
}

// Takes the children out of the box at once but keeps them alive until the deferred call is done,
// so code still running on one of them does not lose it.
void GmEventsTab::_clear_box() {
    std::vector<std::shared_ptr<Node>> gone;
    while (_box->child_count() > 0)
        gone.push_back(std::shared_ptr<Node>(_box->remove_child(_box->child(0))));
    // The lambda has nothing to do: its capture owns the removed nodes, and they are released with
    // it.
    if (!gone.empty()) SceneTree::instance().defer([gone = std::move(gone)] {});
}

void GmEventsTab::_box_error(const std::string& error) {
    _clear_box();
    auto* l = static_cast<Label*>(_box->add_child(UiKit::wrapped(error, 9, UiKit::MUTED)));
    l->set_name("CityError");
    l->set_auto_translate(false);
}

void GmEventsTab::_fill_box(const Json& state) {
    _clear_box();
    auto* line = static_cast<Label*>(_box->add_child(UiKit::label(city_line(state), 10)));
    line->set_name("CityLine");
    line->set_auto_translate(false);
    line->set_autowrap(true);
    line->set_h_size_flags(SIZE_EXPAND_FILL);
    if (!_host.sandbox)
        _box->add_child(UiKit::wrapped(std::string(WARNING), 8, UiKit::RED))
            ->set_name("CityWarning");

    auto* buttons = _box->add<FlowContainer>();
    buttons->set_separation(4, 4);
    auto button = [&](const std::string& text, const std::string& name, Json request,
                      bool enabled) {
        auto* b = static_cast<Button*>(buttons->add_child(UiKit::button(text)));
        b->set_name(name);
        b->set_disabled(!enabled);
        // The handler keeps the request and passes a copy on each press, so the same button can be
        // pressed again.
        b->pressed.connect(this, [this, request = std::move(request)] { city_action(request); });
    };
    button("Subir tier", "CityTierUp", Json{{"a", "tier_up"}},
           !jget(state, "next_tier_goal").is_null());
    button("Prosperidade +50.000", "CityProsperity",
           Json{{"a", "prosperity"}, {"amount", PROSPERITY_STEP}}, true);
    button("Cofre +1.000", "CityTreasury", Json{{"a", "treasury"}, {"amount", TREASURY_STEP}},
           true);
    button("Restaurar cidade", "CityRestore", Json{{"a", "restore"}}, jbool(state, "has_copy"));

    size_t shown = 0;
    Lang& lang = Lang::instance();
    for (const Json& p : jarr(state, "projects")) {
        // Only objects are counted, so malformed entries are skipped without using up one of the
        // MAX_PROJECTS rows.
        if (shown >= MAX_PROJECTS) break;
        if (!p.is_object()) continue;
        ++shown;
        const std::string id = UiKit::printable(jstr(p, "id"), MAX_NAME_BYTES);
        const bool done = jstr(p, "status") == "pronta";
        auto* row = static_cast<HBoxContainer*>(_box->add_child(UiKit::hbox(4)));
        row->set_name("Project_" + id);
        auto* text = static_cast<Label*>(row->add_child(UiKit::label(
            TextFormat::fill("%s · %s",
                             lang.t(UiKit::printable(jstr(p, "name", id), MAX_NAME_BYTES)),
                             project_status(p)),
            9, done ? UiKit::GREEN : UiKit::TEXT)));
        text->set_name("ProjectText");
        text->set_auto_translate(false);  // translated here, with the status composed in
        text->set_h_size_flags(SIZE_EXPAND_FILL);
        text->set_v_size_flags(SIZE_SHRINK_CENTER);
        auto* advance = static_cast<Button*>(row->add_child(UiKit::button("Avançar")));
        advance->set_name("Advance");
        advance->set_disabled(done);
        advance->pressed.connect(this, [this, id] {
            city_action(Json{{"a", "advance"}, {"project", id}});
        });
    }
}

std::string GmEventsTab::line_text() const {
    // Gives an empty text before build() and while the box holds an error, since _clear_box()
    // removed the line.
    auto* l = _box ? _box->find_child_as<Label>("CityLine", false) : nullptr;
    return l ? l->text() : "";
}

Button* GmEventsTab::city_button(const std::string& name) const {
    return _box ? _box->find_child_as<Button>(name) : nullptr;
}

void GmEventsTab::exit_tree() {
    // Covers a tab that leaves the tree without stop(); set before the base call so that nothing
    // started from there sees the tab as open.
    _closing = true;
    VBoxContainer::exit_tree();
}
