// The game master's events and city box against the stand-in: the event bodies and their
// output, the city line and the gating of its buttons, the time left of a work, a refused
// change that keeps the box, the warning of the real world, and `city_changed`.
#include "client/scenes/world/gm_events_tab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "tests/client/scenes/world/gm_tools_fixture.h"

namespace {

class GmEventsTabTest : public GmToolsFixture {
  protected:
    GmEventsTab* open(const Json& s = status()) {
        open_panel(s);
        tab = panel->events_tab();
        // `open()` does not reset the counter, so a test that opens two panels adds up the changes
        // of both.
        panel->city_changed.connect(panel, [this] { ++changes; });
        // The box fills when the first `gm_city` look is answered, and until then there are no
        // city buttons to find. A refused look ends this wait too, because its error label is also
        // a child of the box.
        EXPECT_TRUE(wait([&] { return tab->city_box()->child_count() > 0; }));
        settle();
        return tab;
    }
    // A missing button and a disabled one both return false. The expectation inside tells them
    // apart, so `EXPECT_FALSE(enabled(...))` cannot pass just because the button was never built.
    bool enabled(const std::string& name) {
        Button* b = tab->city_button(name);
        EXPECT_NE(b, nullptr) << name;
        return b && !b->is_disabled();
    }
    void city_reply(const std::string& body) { answer("gm_city", body); }
    GmEventsTab* tab = nullptr;
    int changes = 0;
};

TEST_F(GmEventsTabTest, EventButtonsSendTheirBodiesAndShowTheAnswer) {
    record("gm_event");
    open();
    // The buttons are named by their index in `EVENTS`, and all are pressed without waiting for an
    // answer in between.
    for (size_t i = 0; i < GmEventsTab::EVENTS.size(); ++i)
        tab->find_child_as<Button>("Event" + std::to_string(i))->pressed.emit();
    ASSERT_TRUE(wait([&] { return bodies().size() == 5; }));
    settle();
    // Comparing the whole list after settling also catches a sixth body or a changed order. The
    // mosquito event has no `minutes` key at all, rather than a zero.
    EXPECT_EQ(bodies(), (std::vector<Json>{Json{{"kind", "invasion"}, {"minutes", 5}},
                                           Json{{"kind", "invasion"}, {"minutes", 1}},
                                           Json{{"kind", "mosquitos"}},
                                           Json{{"kind", "raid"}, {"minutes", 10}},
                                           Json{{"kind", "raid"}, {"minutes", 1}}}));
    EXPECT_EQ(panel->output_text(), "Evento disparado.");
    EXPECT_EQ(panel->output_color(), UiKit::GREEN);
    // From here the same call is refused, and the server's own text has to replace the success
    // line, in red.
    answer("gm_event", R"({"ok": false, "error": "Só em cidade."})");
    tab->find_child_as<Button>("Event0")->pressed.emit();
    ASSERT_TRUE(wait([&] { return panel->output_text() == "Só em cidade."; }));
    EXPECT_EQ(panel->output_color(), UiKit::RED);
}

TEST_F(GmEventsTabTest, TheCityButtonsFollowTheState) {
    struct Case {
        const char* name;
        const char* state;
        const char* line;
        bool tier_up, restore, advance;
        bool green;
    };
    // `next_tier_goal` decides both the " / 6000" part and the tier button: 900 of 6000 still
    // allows raising the tier, while null drops the goal and disables it. `has_copy` alone turns
    // on restoring. A work that is "pronta" is green and cannot advance, while one in "obra" or
    // without a status can. With no fields at all the name is empty, the tier is 1 and the amounts
    // are 0.
    const Case cases[] = {
        {"middle tier, untouched",
         R"({"ok": true, "city_name": "Porto", "tier": 2, "prosperity": 900, "next_tier_goal": 6000,
             "treasury": 40, "projects": [{"id": "muro", "name": "Muro"}]})",
         "Porto · tier 2 · prosperidade 900 / 6000  ·  cofre 40", true, false, true, false},
        {"top tier with a copy",
         R"({"ok": true, "city_name": "Porto", "tier": 4, "prosperity": 9, "next_tier_goal": null,
             "has_copy": true, "projects": [{"id": "muro", "name": "Muro", "status": "pronta"}]})",
         "Porto · tier 4 · prosperidade 9  ·  cofre 0", false, true, false, true},
        {"defaults", R"({"ok": true, "projects": [{"id": "muro", "status": "obra"}]})",
         " · tier 1 · prosperidade 0  ·  cofre 0", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply has to be in place before `open()`, because opening is what asks for the city.
        city_reply(c.state);
        open();
        EXPECT_EQ(tab->line_text(), c.line);
        EXPECT_EQ(enabled("CityTierUp"), c.tier_up);
        EXPECT_EQ(enabled("CityRestore"), c.restore);
        EXPECT_TRUE(enabled("CityProsperity"));
        EXPECT_TRUE(enabled("CityTreasury"));
        Control* row = tab->city_box()->find_child_as<Control>("Project_muro");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(!row->find_child_as<Button>("Advance")->is_disabled(), c.advance);
        EXPECT_EQ(row->find_child_as<Label>("ProjectText")->theme_color("font_color"),
                  c.green ? UiKit::GREEN : UiKit::TEXT);
        // Each case gets a panel of its own, so the old one is closed and settled before the next
        // opens.
        panel->_close();
        settle();
    }
}

TEST_F(GmEventsTabTest, AWorksTimeLeftReadsInHoursAndTwoDigitMinutes) {
    struct Case {
        Json project;
        const char* text;
    };
    // The first case is 7559 seconds: 2 hours leave 359, which is 5 whole minutes, and the last 59
    // seconds are dropped, giving "2h 05min". A null or negative time reads as zero, and a project
    // without a status counts as still receiving materials.
    for (const Case& c :
         {Case{Json{{"status", "obra"}, {"ends_in_s", 2 * 3600 + 5 * 60 + 59}},
               "em obra, 2h 05min"},
          Case{Json{{"status", "obra"}, {"ends_in_s", nullptr}}, "em obra, 0h 00min"},
          Case{Json{{"status", "obra"}, {"ends_in_s", -50}}, "em obra, 0h 00min"},
          Case{Json{{"status", "pronta"}}, "pronta"},
          Case{Json{{"status", "materiais"}}, "recebendo materiais"},
          Case{Json::object(), "recebendo materiais"}}) {
        EXPECT_EQ(GmEventsTab::project_status(c.project), c.text) << JsonIo::dump(c.project);
    }
}

TEST_F(GmEventsTabTest, ARefusedChangeKeepsTheBoxAndOnlySuccessEmits) {
    open();
    const std::string before = tab->line_text();
    EXPECT_EQ(before, "Porto Velho · tier 2 · prosperidade 12500 / 60000  ·  cofre 3000");
    EXPECT_FALSE(enabled("CityRestore"));
    // Kept to compare by pointer later: a box that was rebuilt would hold new children, even if
    // its text were the same.
    Control* box_child =
        tab->city_box()->child(0) ? static_cast<Control*>(tab->city_box()->child(0)) : nullptr;
    server->on_rpc("gm_city", [](const StandinServer::RpcCall&) {
        return StandinServer::Reply::ok(R"({"ok": false, "error": "Não agora."})");
    });
    tab->city_button("CityTierUp")->pressed.emit();
    // A refusal never moves `changes`, so the test waits on the call count instead: one call for
    // the look at opening and one for the refused press.
    ASSERT_TRUE(wait([&] { return server->rpc_count("gm_city") == 2; }));
    settle();
    EXPECT_EQ(tab->line_text(), before);
    EXPECT_EQ(tab->city_box()->child(0), box_child);
    EXPECT_EQ(changes, 0);

    // The stand-in's city: raising the tier keeps a copy, which restoring brings back.
    server->on_rpc("gm_city", [this](const StandinServer::RpcCall& call) {
        return local.gm_tools().handle("gm_city", call);
    });
    tab->city_button("CityTierUp")->pressed.emit();
    ASSERT_TRUE(wait([&] { return changes == 1; }));
    settle();
    // Raising the tier lifts prosperity from 12500 to the old goal of 60000 and leaves the
    // treasury at 3000.
    EXPECT_EQ(tab->line_text(),
              "Porto Velho · tier 3 · prosperidade 60000 / 200000  ·  cofre 3000");
    EXPECT_TRUE(enabled("CityRestore"));
    tab->city_box()
        ->find_child_as<Control>("Project_mercado")
        ->find_child_as<Button>("Advance")
        ->pressed.emit();
    ASSERT_TRUE(wait([&] { return changes == 2; }));
    settle();
    EXPECT_EQ(tab->city_box()
                  ->find_child_as<Control>("Project_mercado")
                  ->find_child_as<Label>("ProjectText")
                  ->text(),
              "Mercado · em obra, 1h 05min");
    tab->city_button("CityRestore")->pressed.emit();
    ASSERT_TRUE(wait([&] { return changes == 3; }));
    settle();
    // Restoring brings back the whole line from before the raise and uses up the copy, so the
    // button is disabled again.
    EXPECT_EQ(tab->line_text(), before);
    EXPECT_FALSE(enabled("CityRestore"));
}

TEST_F(GmEventsTabTest, ARefusedLookShowsItsErrorInTheBox) {
    // The role has to change before opening, so that the very first look is the one refused.
    as_role("none");
    open();
    auto* error = tab->city_box()->find_child_as<Label>("CityError");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), "Sem permissão para comandos de GM.");
    // With a refused look the box holds the error and no city buttons, so the lookup returns null.
    EXPECT_EQ(tab->city_button("CityTierUp"), nullptr);
}

TEST_F(GmEventsTabTest, TheWarningShowsInTheRealWorldOnly) {
    open();
    EXPECT_NE(tab->city_box()->find_child_as<Label>("CityWarning"), nullptr);
    panel->_close();
    settle();
    // Only the realm differs from the first opening in what matters here: the default status has
    // the warning and the sandbox one does not.
    open(status("gm", "sandbox"));
    EXPECT_EQ(tab->city_box()->find_child_as<Label>("CityWarning"), nullptr);
}

}  // namespace
