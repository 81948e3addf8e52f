// The city screen against scripted city calls and "inventory_get": the class-level rules (time
// left, status words, plain bag counts, the city's name), what a reply draws (the summary at
// and below the top tier, works by status and lock, the donation buttons, the rankings), the
// requests each press sends or refuses, one request with its bag refresh at a time, and
// failures that keep what is shown.
#include "client/scenes/world/city_panel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/text_format.h"
#include "engine/ui/button.h"
#include "engine/ui/hbox_container.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/vbox_container.h"
#include "tests/client/scenes/world/npc_screen_fixture.h"

namespace {

std::string tr(std::string_view text) {
    return Lang::instance().t(text);
}

// A notice line as the feed shows it.
std::string notice(std::string_view text) {
    return "» " + std::string(text);
}

std::string item_name(const char* id) {
    return jstr(GameData::instance().item(id), "name");
}

Json bag_row(const char* item, int64_t qty, int64_t rarity = 0, int64_t upgrade = 0,
             const char* where = "bag") {
    return Json{{"item_id", item},
                {"qty", qty},
                {"rarity", rarity},
                {"upgrade", upgrade},
                {"location", where}};
}

// A city with one work of each kind.
Json city() {
    return Json::parse(R"({
      "ok": true, "city_id": "porto_velho", "tier": 2, "next_tier_goal": 60000,
      "prosperity": 12500, "treasury_coins": 3000, "mine": 40, "bank_coins": 1500,
      "daily_cap": 5000,
      "projects": [
        {"id": "muralha", "name": "Muralha", "status": "materiais", "lock": "", "text": "Protege.",
         "coins": 2000, "hours": 6, "materials": [
           {"item_id": "couro", "needed": 8, "delivered": 3},
           {"item_id": "tabua", "needed": 20, "delivered": 4},
           {"item_id": "sal", "needed": 2, "delivered": 2}]},
        {"id": "mercado", "name": "Mercado", "status": "obra", "ends_in_s": 3725, "text": "Bancas.",
         "coins": 3500, "hours": 2},
        {"id": "praca", "name": "Praça", "status": "obra", "text": "Bancos.", "coins": 1, "hours": 1},
        {"id": "poco", "name": "Poço", "status": "pronta", "lock": "Precisa da Muralha.",
         "text": "Água.", "coins": 800, "hours": 1},
        {"id": "torre", "name": "Torre", "status": "materiais", "lock": "Libera no tier 3.",
         "text": "Avisa.", "coins": 5000, "hours": 12, "materials": [
           {"item_id": "couro", "needed": 10, "delivered": 0}]}],
      "top": [{"name": "Rui", "points": 900}, {"name": "Obras", "points": 40}],
      "top_level": []
    })");
}

class CityPanelTest : public NpcScreenTest {
  protected:
    void SetUp() override {
        NpcScreenTest::SetUp();
        answer_city(city());
        // Seven hides in two plain rows; hides of a rarity, an upgrade or in storage count not.
        answer_bag(Json{{"ok", true},
                        {"items", Json::array({bag_row("couro", 4), bag_row("couro", 3),
                                               bag_row("couro", 9, 2), bag_row("couro", 9, 0, 1),
                                               bag_row("couro", 9, 0, 0, "storage")})}});
    }
    void answer_city(Json reply) {
        for (const char* id : {"city_panel", "city_donate_items", "city_donate_coins"})
            script(id, [reply](const Json&) { return reply; });
    }
    void answer_bag(Json reply) {
        script("inventory_get", [this, reply](const Json&) {
            // A test may hold the bag's answer back to look at the panel in between.
            for (int i = 0; i < 300 && hold_bag; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return reply;
        });
    }
    CityPanel* open() {
        panel = CityPanel::open(parent);
        EXPECT_TRUE(wait_calls("inventory_get", 1));
        return panel;
    }
    template <class T>
    std::vector<T*> shown(const char* name = nullptr) const {
        std::vector<T*> out;
        std::function<void(Node*)> walk = [&](Node* n) {
            for (const auto& c : n->children()) {
                if (c->is_queued_for_deletion()) continue;
                if (auto* t = dynamic_cast<T*>(c.get()); t && (!name || t->name() == name))
                    out.push_back(t);
                walk(c.get());
            }
        };
        walk(panel->list());
        return out;
    }
    std::vector<std::string> texts(const char* name) const {
        std::vector<std::string> out;
        for (Label* l : shown<Label>(name))
            out.push_back(l->text());
        return out;
    }
    // The donation button of that material, or null.
    Button* donate(const std::string& item) const {
        for (HBoxContainer* row : shown<HBoxContainer>())
            if (row->name() == "Material_" + item) return row->find_child_as<Button>("Donate");
        return nullptr;
    }
    std::atomic<bool> hold_bag{false};
    CityPanel* panel = nullptr;
};

TEST_F(CityPanelTest, TimeLeftStatusWordsBagCountsAndTheCityName) {
    struct Time {
        int64_t s;
        int64_t h, m;
    };
    for (const Time& c : std::initializer_list<Time>{
             {3725, 1, 2}, {59, 0, 0}, {0, 0, 0}, {-40, 0, 0}, {90000, 25, 0}}) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(CityPanel::time_left(c.s),
                  TextFormat::fill(tr(" (falta %dh %02dmin)"), c.h, c.m));
    }
    EXPECT_NE(CityPanel::time_left(3725).find("1h 02min"), std::string::npos);
    EXPECT_EQ(CityPanel::status_word("materiais"), "recebendo materiais");
    EXPECT_EQ(CityPanel::status_word("obra"), "em obra");
    EXPECT_EQ(CityPanel::status_word("pronta"), "pronta");
    EXPECT_EQ(CityPanel::status_word("demolida"), "demolida");

    const auto counts = CityPanel::bag_counts(Json{
        {"items", Json::array({bag_row("couro", 4), Json{{"item_id", "couro"}, {"location", "bag"}},
                               bag_row("couro", 2, 1), bag_row("couro", 2, 0, 3),
                               bag_row("tabua", 5, 0, 0, "equipped"), bag_row("sal", -7), 42,
                               bag_row("tabua", 9'000'000'000'000'000'000),
                               bag_row("tabua", 9'000'000'000'000'000'000)})}});
    EXPECT_EQ(counts.at("couro"), 5);  // a row without "qty" holds one
    EXPECT_EQ(counts.at("sal"), 0);
    EXPECT_GT(counts.at("tabua"), 0);  // hostile sums saturate, never wrap
    EXPECT_EQ(counts.count("tabua_extra"), 0u);

    EXPECT_EQ(CityPanel::city_name("sandbox"), "Sandbox");
    EXPECT_EQ(CityPanel::city_name("cidade_sem_tabela"), "cidade_sem_tabela");
}

TEST_F(CityPanelTest, AReplyDrawsTheSummaryWorksDonationsAndRankings) {
    open();
    EXPECT_EQ(panel->head_line()->text(),
              TextFormat::fill(tr("%s · tier %d"), CityPanel::city_name("porto_velho"), 2));
    EXPECT_EQ(panel->summary_line()->text(),
              TextFormat::fill(tr("Prosperidade %d%s · Cofre %s · Sua contribuição %d · Banco %s"),
                               12500, TextFormat::fill(tr(" / %d para o tier %d"), 60000, 3),
                               GameData::format_price(3000), 40, GameData::format_price(1500)));

    const std::vector<Label*> heads = shown<Label>("WorkHead");
    ASSERT_EQ(heads.size(), 5u);
    EXPECT_EQ(heads[0]->text(), tr("Muralha") + " · " + tr("recebendo materiais"));
    EXPECT_EQ(heads[0]->theme_color("font_color"), UiKit::TEXT);
    EXPECT_EQ(heads[1]->text(), tr("Mercado") + " · " + tr("em obra") +
                                    TextFormat::fill(tr(" (falta %dh %02dmin)"), 1, 2));
    EXPECT_EQ(heads[2]->text(),
              tr("Praça") + " · " + tr("em obra"));  // no time without "ends_in_s"
    // Finished: green, and no lock text even with one given.
    EXPECT_EQ(heads[3]->text(), tr("Poço") + " · " + tr("pronta"));
    EXPECT_EQ(heads[3]->theme_color("font_color"), UiKit::GREEN);
    // Locked: the lock after the status, muted, and no donation button at all.
    EXPECT_EQ(heads[4]->text(),
              tr("Torre") + " · " + tr("recebendo materiais") + " · Libera no tier 3.");
    EXPECT_EQ(heads[4]->theme_color("font_color"), UiKit::MUTED);
    EXPECT_EQ(shown<Button>("Donate").size(), 2u);

    // 7 plain hides in the bag and 5 left: 5; nothing of the planks: 0 and disabled; the salt
    // all delivered: green and nothing to give.
    ASSERT_NE(donate("couro"), nullptr);
    EXPECT_EQ(donate("couro")->text(), TextFormat::fill(tr("Doar %d"), 5));
    EXPECT_FALSE(donate("couro")->is_disabled());
    ASSERT_NE(donate("tabua"), nullptr);
    EXPECT_EQ(donate("tabua")->text(), TextFormat::fill(tr("Doar %d"), 0));
    EXPECT_TRUE(donate("tabua")->is_disabled());
    EXPECT_EQ(donate("sal"), nullptr);
    const std::vector<std::string> lines = texts("MaterialLine");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], item_name("couro") + "  3/8");
    EXPECT_EQ(shown<Label>("MaterialLine")[2]->theme_color("font_color"), UiKit::GREEN);
    EXPECT_EQ(texts("InBag"),
              (std::vector<std::string>{TextFormat::fill(tr("na mochila: %d"), 7),
                                        TextFormat::fill(tr("na mochila: %d"), 0)}));

    donate("couro")->pressed.emit();
    ASSERT_TRUE(wait_calls("inventory_get", 2));
    ASSERT_EQ(bodies("city_donate_items").size(), 1u);
    EXPECT_EQ(bodies("city_donate_items")[0],
              (Json{{"project_id", "muralha"}, {"item_id", "couro"}, {"qty", 5}}));

    // Players' names as they came, never looked up in the language table.
    const std::vector<Label*> top = shown<Label>("TopLine");
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->text(), "1. Rui · 900");
    EXPECT_EQ(top[1]->text(), "2. Obras · 40");
    EXPECT_FALSE(top[1]->is_auto_translating());
    EXPECT_TRUE(texts("NobodyYet").empty());
    // An empty level ranking shows no heading either.
    EXPECT_TRUE(texts("LevelHeading").empty());
}

TEST_F(CityPanelTest, TheTopTierNobodyYetAndTheLevelRanking) {
    Json top = city();
    top["city_id"] = "sandbox";
    top["next_tier_goal"] = nullptr;
    top["top"] = Json::array();
    top["top_level"] = Json::array({Json{{"name", "Bruna"}, {"level", 9}}});
    answer_city(top);
    open();
    EXPECT_EQ(panel->head_line()->text(), TextFormat::fill(tr("%s · tier %d"), "Sandbox", 2));
    EXPECT_NE(panel->summary_line()->text().find(tr(" (tier máximo)")), std::string::npos);
    EXPECT_EQ(panel->summary_line()->text().find(" / "), std::string::npos);
    const std::vector<std::string> nobody = texts("NobodyYet");
    ASSERT_EQ(nobody.size(), 1u);
    EXPECT_NE(nobody[0].find("5000"), std::string::npos);
    EXPECT_EQ(texts("LevelLine"),
              std::vector<std::string>{TextFormat::fill(tr("%d. %s · level %d"), 1, "Bruna", 9)});

    // A missing goal is the top tier as well.
    top.erase("next_tier_goal");
    answer_city(top);
    panel->coin_field()->set_text("10");
    panel->donate_coins();
    ASSERT_TRUE(wait_calls("inventory_get", 2));
    EXPECT_NE(panel->summary_line()->text().find(tr(" (tier máximo)")), std::string::npos);
}

TEST_F(CityPanelTest, TypedDonationsBelowOneOrUnreadableAreRefusedUnsent) {
    open();
    for (const char* typed : {"", "abc", "0", "-5", "1,5", "99999999999999999999"}) {
        SCOPED_TRACE(typed);
        panel->coin_field()->set_text(typed);
        panel->donate_coins();
        EXPECT_TRUE(last_notice_red());
        EXPECT_EQ(last_notice(), notice(tr("Informe quanto doar, em cash (mínimo 1).")));
        EXPECT_EQ(panel->coin_field()->text(), typed);
        EXPECT_FALSE(panel->busy());
    }
    settle(100);
    EXPECT_TRUE(bodies("city_donate_coins").empty());

    Json thanked = city();
    thanked["text"] = "Obrigado!";
    answer_city(thanked);
    panel->coin_field()->set_text("1.500");
    panel->donate_coins();
    EXPECT_EQ(panel->coin_field()->text(), "");
    ASSERT_TRUE(wait_calls("inventory_get", 2));
    ASSERT_EQ(bodies("city_donate_coins").size(), 1u);
    EXPECT_EQ(bodies("city_donate_coins")[0], (Json{{"coins", 1500}}));
    EXPECT_EQ(last_notice(), notice("Obrigado!"));
    EXPECT_FALSE(last_notice_red());
}

TEST_F(CityPanelTest, OneRequestWithItsBagRefreshAtATime) {
    open();
    hold_bag = true;
    donate("couro")->pressed.emit();
    // The donation answered, its bag refresh still out: the panel is still busy.
    ASSERT_TRUE(loop.run_until_real([&] { return bodies("city_donate_items").size() == 1; }, 3000));
    settle(100);
    EXPECT_TRUE(panel->busy());
    panel->coin_field()->set_text("100");
    panel->donate_coins();
    donate("couro")->pressed.emit();
    hold_bag = false;
    ASSERT_TRUE(wait_calls("inventory_get", 2));
    settle(200);
    EXPECT_FALSE(panel->busy());
    EXPECT_EQ(bodies("city_donate_items").size(), 1u);
    EXPECT_TRUE(bodies("city_donate_coins").empty());
    EXPECT_EQ(bodies("inventory_get").size(), 2u);
    // The typed amount of the ignored press is still there for the next.
    EXPECT_EQ(panel->coin_field()->text(), "100");
}

TEST_F(CityPanelTest, FailuresShowTheErrorAndKeepTheListAndTheBagCounts) {
    open();
    ASSERT_NE(donate("couro"), nullptr);
    answer_city(Json{{"ok", false}, {"error", "Obra fechada."}});
    answer_bag(Json{{"ok", false}, {"error", "Sem conexão."}});
    donate("couro")->pressed.emit();
    ASSERT_TRUE(wait_calls("inventory_get", 2));
    EXPECT_EQ(last_notice(), notice("Obra fechada."));
    EXPECT_TRUE(last_notice_red());
    ASSERT_GE(feed->line_count(), 2u);
    EXPECT_EQ(feed->line_text(feed->line_count() - 2), "» Sem conexão.");
    // What was drawn stays, and a lost inventory is no empty bag.
    ASSERT_NE(donate("couro"), nullptr);
    EXPECT_EQ(panel->bag().at("couro"), 7);

    // A failure without a text names the panel.
    answer_city(Json{{"ok", false}});
    panel->coin_field()->set_text("5");
    panel->donate_coins();
    ASSERT_TRUE(wait_calls("inventory_get", 3));
    EXPECT_EQ(last_notice(), notice(tr(CityPanel::NO_ANSWER)));
}

TEST_F(CityPanelTest, WhileTheBagWasNeverReadNoCountOrButtonIsOffered) {
    answer_bag(Json{{"ok", false}, {"error", "Sem conexão."}});
    open();
    EXPECT_EQ(feed->line_text(feed->line_count() - 1), notice("Sem conexão."));
    // The works are drawn, but a count of 0 would be a guess.
    EXPECT_EQ(texts("MaterialLine").size(), 4u);
    EXPECT_TRUE(texts("InBag").empty());
    EXPECT_TRUE(shown<Button>("Donate").empty());
}

TEST_F(CityPanelTest, AFailedFirstLoadShowsTheErrorAndNoCityAndALateReplyIsDropped) {
    answer_city(Json{{"ok", false}, {"error", "Cidade em manutenção."}});
    open();
    EXPECT_EQ(last_notice(), notice("Cidade em manutenção."));
    EXPECT_TRUE(shown<Label>().empty());
    EXPECT_EQ(panel->summary_line()->text(), "");

    // Closed by the corner while a request is out: the answer draws nothing and nothing breaks.
    answer_city(city());
    panel->coin_field()->set_text("5");
    panel->donate_coins();
    int closed = 0;
    ScopedConnection c = panel->closed.connect([&] { ++closed; });
    auto* close = panel->find_child_as<Button>("Close", false);
    ASSERT_NE(close, nullptr);
    close->pressed.emit();
    EXPECT_EQ(closed, 1);
    ASSERT_TRUE(wait_calls("city_donate_coins", 1));
    settle(200);
    EXPECT_EQ(parent->find_child("CityPanel"), nullptr);
}

}  // namespace
