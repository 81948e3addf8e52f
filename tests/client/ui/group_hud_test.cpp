/*
 * Feeds a GroupHud through the signals of Net and checks its member list and its single invitation
 * row. The zone table and Account supply the names and the player's own zone, and the loop moves
 * time on for the timeouts. Net and Account are shared by the whole process, so the fixture sets
 * them before building the hud and resets them afterwards.
 */
#include "client/ui/group_hud.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/account.h"
#include "client/core/net.h"
#include "engine/core/clock.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

class GroupHudTest : public UiKitFixture {
  protected:
    GroupHudTest() {
        table("world.json", R"({"zones": [{"id": "cidade", "name": "Cidade"},
                                          {"id": "ruinas", "name": "Ruínas do Norte"}]})");
        Account::instance().character = Json{{"name", "Ana"}, {"zone_id", "cidade"}};
        Net::instance().group_members = Json::array();
        // Built here rather than in a member initialiser, because the table, the character and the
        // member list must be ready first.
        hud = add_root<GroupHud>();
        layout();
    }
    ~GroupHudTest() override {
        // Clears the state that would otherwise leak into the next test, whose hud starts from the
        // kept members.
        Net::instance().group_members = Json::array();
        Account::reset();
    }
    static Json member(const char* name, const char* zone, bool me = false) {
        Json m{{"name", name}, {"zone_id", zone}};
        // The key is added only for the player's own entry; other members have no "me" at all.
        if (me) m["me"] = true;
        return m;
    }

    // Null until the constructor body has prepared the shared state.
    GroupHud* hud = nullptr;
};

}  // namespace

TEST_F(GroupHudTest, WithoutAGroupNothingShowsButTheHiddenRows) {
    EXPECT_TRUE(hud->member_lines().empty());
    EXPECT_FALSE(hud->leave_button()->is_visible());
    EXPECT_FALSE(hud->invitation_shown());
}

TEST_F(GroupHudTest, MembersShowTheirZoneOnlyWhenItIsNotTheOwnOne) {
    // The own zone comes from Account, "cidade", so Bia gets no suffix and Caio does. Ana's
    // "ruinas" is ignored because her entry is marked as the player. Dora's unknown zone falls
    // back to its id, and the count in the heading includes the player.
    Net::instance().group_changed.emit(Json::array({
        member("Ana", "ruinas", true),  // the player, wherever the server places it
        member("Bia", "cidade"), member("Caio", "ruinas"),
        member("Dora", "esgoto_fundo"),  // a zone the world table does not know
    }));
    EXPECT_EQ(hud->member_lines(),
              (std::vector<std::string>{"Grupo (4)", "• Ana", "• Bia", "• Caio (Ruínas do Norte)",
                                        "• Dora (esgoto_fundo)"}));
    EXPECT_TRUE(hud->leave_button()->is_visible());

    // The server's next list replaces the lines; an empty one hides everything again.
    Net::instance().group_changed.emit(Json::array({member("Ana", "cidade", true)}));
    EXPECT_EQ(hud->member_lines(), (std::vector<std::string>{"Grupo (1)", "• Ana"}));
    Net::instance().group_changed.emit(Json::array());
    EXPECT_TRUE(hud->member_lines().empty());
    EXPECT_FALSE(hud->leave_button()->is_visible());
}

TEST_F(GroupHudTest, AHudBuiltLaterStartsFromTheKeptMembers) {
    // Assigned without emitting the signal, so only a hud that reads the kept list while being
    // built can show it.
    Net::instance().group_members =
        Json::array({member("Ana", "cidade", true), member("Bia", "cidade")});
    auto* again = add_root<GroupHud>();
    EXPECT_EQ(again->member_lines().front(), "Grupo (2)");
}

TEST_F(GroupHudTest, AMemberNameIsShownAsPrintableTextNeverAsAPattern) {
    Net::instance().group_changed.emit(Json::array({member("%s\n%d", "cidade")}));
    // Index 1 is the first member, below the heading. The newline becomes a space and the percent
    // signs stay literal.
    EXPECT_EQ(hud->member_lines().at(1), "• %s %d");
}

TEST_F(GroupHudTest, AnUnansweredInvitationHidesAfterItsKindsTimeOut) {
    struct Case {
        const char* kind;
        int64_t lasts_ms;
        const char* text;
    };
    const Case cases[] = {
        {"group", 55000, "Bia te chamou para o grupo"},
        {"duel", 28000, "Bia te desafiou para um duelo"},
        {"trade", 28000, "Bia quer trocar com você"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Net& net = Net::instance();
        if (std::string(c.kind) == "group") net.group_invited.emit("Bia");
        if (std::string(c.kind) == "duel") net.duel_invited.emit("Bia");
        if (std::string(c.kind) == "trade") net.trade_invited.emit("Bia");
        // Taken right after the signal, so that the row's lifetime is measured from the moment it
        // appeared.
        const int64_t shown_at = Clock::ticks_ms();
        EXPECT_EQ(hud->invite_kind(), c.kind);
        EXPECT_EQ(hud->invitation_label()->text(), c.text);
        // Brackets the timeout from both sides: the row must still be up once 54980 ms have passed
        // for a group invitation, and be gone 200 ms later.
        loop.run_until([&] { return Clock::ticks_ms() >= shown_at + c.lasts_ms - 20; },
                       c.lasts_ms + 1000, 100);
        EXPECT_TRUE(hud->invitation_shown());
        loop.run_for(200, 50);
        EXPECT_FALSE(hud->invitation_shown());
    }
}

TEST_F(GroupHudTest, ANewerInvitationReplacesTheShownOneWithAFreshTimeOut) {
    Net& net = Net::instance();
    net.group_invited.emit("Bia");
    // Leaves 5 s of the group invitation's 55 s, so its old deadline falls inside the second wait.
    loop.run_for(50000, 500);
    ASSERT_TRUE(hud->invitation_shown());
    net.trade_invited.emit("Caio");
    EXPECT_EQ(hud->invite_kind(), "trade");
    EXPECT_EQ(hud->invitation_label()->text(), "Caio quer trocar com você");
    // The deadline restarts from now with the new kind's own duration instead of keeping the
    // remaining 5 s.
    EXPECT_EQ(hud->invite_deadline(), Clock::ticks_ms() + GroupHud::TRADE_INVITE_MS);
    // The group invitation's 55 s pass without hiding the trade one.
    loop.run_for(10000, 500);
    EXPECT_TRUE(hud->invitation_shown());
}

TEST_F(GroupHudTest, AnsweringHidesTheRow) {
    Net::instance().duel_invited.emit("Bia");
    ASSERT_TRUE(hud->invitation_shown());
    // The row has just become visible, so its buttons need a place on the screen before a click
    // can hit them.
    layout();
    EXPECT_TRUE(UiTester::click(hud->refuse_button()));
    EXPECT_FALSE(hud->invitation_shown());
}
