// The profession guide: the numbers its pages take from the tables (ability values, hand
// gathering, death losses by band, the divine blessing), its paging across vocation changes,
// and the "morte" page of the sample data drawn on the software GL renderer (skipped without a
// GL 3.3 context; kept in VELDRUN_SCREENSHOT_DIR when set).
#include "client/scenes/world/profession_guide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/account.h"
#include "client/core/game_data.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/image.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/rich_text_view.h"
#include "engine/ui/ui_tester.h"
#include "tests/client/scenes/world/wiki_fixture.h"
#include "tests/support/gl_test_context.h"

namespace {

using ProfessionGuideTest = WikiFixture;

// Every text shown in the node, in tree order.
std::vector<std::string> texts(const Node* n) {
    // The walk is depth first: a child's own text comes before the texts of its descendants. The
    // text of `n` itself is left out, so pass the parent of what you want to read. A node that is
    // neither a Label nor a RichTextView adds nothing, but its children are still visited.
    std::vector<std::string> out;
    for (const auto& c : n->children()) {
        if (auto* l = dynamic_cast<const Label*>(c.get())) out.push_back(l->text());
        if (auto* r = dynamic_cast<const RichTextView*>(c.get())) out.push_back(r->plain_text());
        for (std::string& s : texts(c.get()))
            out.push_back(std::move(s));
    }
    return out;
}
// Looks for the piece inside the text of one node at a time. A sentence split over two labels is
// not found, even when it reads as one on screen.
bool shows(const Node* n, std::string_view text) {
    for (const std::string& s : texts(n))
        if (s.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(ProfessionGuideTest, AbilityPlaceholdersTakeNumbersAndLeaveEverythingElseAsWritten) {
    // One key for each kind of value: a list of numbers, a whole number, one that needs rounding,
    // a string, an empty list, a list of words, and a negative that rounds to zero.
    const Json ability = Json::parse(
        R"({"heal": [12.5, 15], "pct": 3.0, "s": 2.25, "name": "x", "none": [], "words": ["a"],
            "neg": -0.04})");
    struct Case {
        const char* text;
        const char* shown;
    };
    // A list gives its first number, so "heal" shows 12.5 and the 15 is not used. Numbers keep at
    // most one decimal: 3.0 loses its ".0", 2.25 goes up to 2.3, and -0.04 becomes "0" without a
    // minus sign. Names that are unknown or hold no number stay with their braces. In "{{pct}} {"
    // the outer braces are plain text around a placeholder, which gives "{3} {".
    const Case cases[] = {
        {"Cura {heal} de vida", "Cura 12.5 de vida"},
        {"+{pct}%", "+3%"},
        {"{s}s", "2.3s"},
        {"{name} {missing} {none} {words}", "{name} {missing} {none} {words}"},
        {"{neg}", "0"},
        {"{{pct}} {", "{3} {"},
        {"{} {pct", "{} {pct"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ProfessionGuide::fill_values(c.text, ability), c.shown);
    }
    // An ability that is not an object has no keys to look up, so the placeholder stays as
    // written.
    EXPECT_EQ(ProfessionGuide::fill_values("{heal}", Json::array()), "{heal}");
}

TEST_F(ProfessionGuideTest, NodeKindsWithoutAToolAreGatheredByHandAndTheRestGroupedByTool) {
    // A null tool, an empty one and an absent one all mean gathering by hand. "moita" has no name
    // either, so its id stands in for it.
    const Json kinds = Json::parse(R"({
        "rocha": {"name": "Rocha", "tool": "picareta"},
        "entulho": {"name": "Entulho", "tool": null},
        "arvore": {"name": "Árvore", "tool": "machado"},
        "moita": {"tool": ""},
        "ferro": {"name": "Ferro", "tool": "picareta"},
        "capim": {"name": "Capim"}})");
    const ProfessionGuide::Gathering g = ProfessionGuide::gathering(kinds);
    // The order is that of the table, not alphabetical; sorted keys would put "Capim" first.
    EXPECT_EQ(g.by_hand, (std::vector<std::string>{"Entulho", "moita", "Capim"}));
    ASSERT_EQ(g.by_tool.size(), 2u);
    EXPECT_EQ(g.by_tool[0].first, "picareta");
    // "Ferro" joins the group that "Rocha" opened although "arvore" stands between them. A tool
    // gets one group, placed where the tool first appears.
    EXPECT_EQ(g.by_tool[0].second, (std::vector<std::string>{"Rocha", "Ferro"}));
    EXPECT_EQ(g.by_tool[1].first, "machado");
    EXPECT_TRUE(ProfessionGuide::gathering(Json::array()).by_hand.empty());
}

TEST_F(ProfessionGuideTest, DeathLinesScaleTheInterpolatedLossByEachBand) {
    // The levels are [level, percent] pairs, read as points on a line. The green band has no
    // "xp_mult" and so counts as 1.
    table("combat.json", R"({"player": {"death": {
        "xp_pct_by_level": [[1, 0], [10, 5], [50, 10]],
        "bands": {"verde": {}, "amarela": {"xp_mult": 1.5}, "vermelha": {"xp_mult": 2},
                  "dead_land": {"xp_mult": 3}}}}})");
    // In these templates "%s" takes the number and "%%" becomes a single percent sign. The lines
    // come out as green, yellow, red, black, and the black text takes the "dead_land" multiplier:
    // 7.5 x 3 = 22.5. The yellow line shows the rounding: 7.5 x 1.5 = 11.25, shown as 11.3.
    const Json texts = Json::parse(R"({"morte_verde": "V %s%%", "morte_amarela": "A %s%%",
        "morte_vermelha": "R %s%%", "morte_preta": "P %s%%"})");
    // Level 30 lies halfway between 10 (5%) and 50 (10%): 7.5 as the base.
    EXPECT_EQ(ProfessionGuide::death_lines(texts, 30),
              (std::vector<std::string>{"V 7.5%", "A 11.3%", "R 15%", "P 22.5%"}));
    // A level that is itself a point of the table takes that point's percent: 5 x 1.5 = 7.5.
    EXPECT_EQ(ProfessionGuide::death_lines(texts, 10)[1], "A 7.5%");
}

TEST_F(ProfessionGuideTest, TheDivineBlessingsPriceIsTheLastDivineOneElseZero) {
    // Two divine entries with different prices show which one wins: 1000 replaces 500, and the 7
    // in between is passed over because it is not divine.
    table("npcs.json", R"({"blessings": [{"divine": true, "price_coins": 500},
        {"divine": false, "price_coins": 7}, {"divine": true, "price_coins": 1000}]})");
    EXPECT_EQ(ProfessionGuide::divine_price(), 1000);
    table("npcs.json", R"({"blessings": [{"divine": false, "price_coins": 7}]})");
    EXPECT_EQ(ProfessionGuide::divine_price(), 0);
}

// Pages are tested on real nodes: the sample tables, a level 10 character and a full-screen
// control to hold the guide. The death page's percentages depend on that level, so changing it
// changes the expected texts.
class ProfessionGuidePages : public WikiFixture {
  protected:
    void SetUp() override {
        WikiFixture::SetUp();
        load_sample_tables();
        Account::instance().character = Json{{"level", 10}, {"name", "Ana"}};
        screen = SceneTree::instance().root()->add<Control>();
        screen->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        screen->set_theme(UiKit::theme());
    }
    void TearDown() override {
        // The nodes go first, while the GL context is still there, and the base fixture goes last.
        // `close()` also runs after tests that did not open the context.
        SceneTree::instance().reset();
        _gl.close();
        Account::reset();
        WikiFixture::TearDown();
    }
    // `page` counts from 0, so page 2 is the one whose counter reads "3/7". The vocation is set
    // before the page is shown, and one frame runs before the guide is handed back. The tree owns
    // the guide.
    ProfessionGuide* guide_at(const std::string& vocation, int64_t page) {
        auto* g = screen->add<ProfessionGuide>();
        g->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
        g->set_vocation(vocation);
        g->show_page(page);
        loop.frame();
        return g;
    }
    Control* screen = nullptr;
    GlTestContext _gl;
};

TEST_F(ProfessionGuidePages, SwitchingVocationRedrawsTheSamePage) {
    ProfessionGuide* g = guide_at("mecanico", 2);
    EXPECT_EQ(g->title_label()->text(), "Coleta");
    EXPECT_EQ(g->counter_label()->text(), "3/7");
    EXPECT_TRUE(shows(g->body(), "Oficina Mecânica (a sua): "));
    EXPECT_TRUE(shows(g->body(), "Com as mãos: Moita de ervas, Entulho"));
    // No `show_page` and no frame follow this call, so `set_vocation` has to redraw the body by
    // itself and at once.
    g->set_vocation("cientista");
    EXPECT_EQ(g->page(), 2);
    EXPECT_EQ(g->title_label()->text(), "Coleta");
    EXPECT_FALSE(shows(g->body(), "Oficina Mecânica (a sua)"));
    EXPECT_TRUE(shows(g->body(), "Bancada do Laboratório (a sua): "));
    // The ends of the page list: held in range, the buttons off at each end.
    g->show_page(99);
    // 99 is held at the last index, 6, which the counter shows as 7.
    EXPECT_EQ(g->counter_label()->text(), "7/7");
    EXPECT_TRUE(g->next_button()->is_disabled());
    g->show_page(-3);
    EXPECT_EQ(g->counter_label()->text(), "1/7");
    EXPECT_TRUE(g->back_button()->is_disabled());
    // The next button was off at the last page a moment ago, so it must be switched back on and
    // not only switched off.
    EXPECT_FALSE(g->next_button()->is_disabled());
}

TEST_F(ProfessionGuidePages, AVocationWithoutItsOwnAbilitiesShowsOnlyTheGeneralOnes) {
    ProfessionGuide* g = guide_at("mecanico", 1);
    EXPECT_TRUE(shows(g->body(), "Habilidades só desta profissão:"));
    // For an id without abilities of its own the heading goes away too, instead of standing over
    // an empty list.
    g->set_vocation("sem_habilidades");
    EXPECT_FALSE(shows(g->body(), "Habilidades só desta profissão:"));
    EXPECT_TRUE(shows(g->body(), "Habilidades que todo sobrevivente pode aprender:"));
    auto* grid = g->body()->find_child_as<GridContainer>("GeneralAbilities");
    ASSERT_NE(grid, nullptr);
    // The grid holds exactly one child per general ability; a spacer or heading placed inside it
    // would break this count.
    EXPECT_EQ(grid->children().size(), jarr(jobj(data().abilities, "general"), "list").size());
}

TEST_F(ProfessionGuidePages, WithoutADivineBlessingTheDeathPageShowsZeroCash) {
    // The table is replaced before `guide_at` builds the page, so the page is drawn with the empty
    // list.
    table("npcs.json", R"({"blessings": []})");
    ProfessionGuide* g = guide_at("mecanico", 5);
    auto* price = g->body()->find_child_as<Label>("DivinePrice");
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->text(),
              "A Bênção Divina evita a perda e custa " + GameData::format_price(0) + ".");
}

TEST_F(ProfessionGuidePages, TheDeathPageIsDrawnWithEachBandInItsColour) {
    std::string why;
    const int scale = 2;
    // The picture is 1280x720 pixels for a 640x360 layout.
    if (!_gl.open(640 * scale, 360 * scale, &why)) GTEST_SKIP() << "no GL context: " << why;
    ui.set_screen_size({640, 360});
    ProfessionGuide* g = guide_at("mecanico", 5);
    // The checks below look at the labels' screen rectangles, so the layout has to be settled for
    // the new screen size before the picture is taken.
    ui.update_layout();
    FrameInfo f;
    f.physical_size = {640 * scale, 360 * scale};
    f.scale = float(scale);
    f.clear_color = Color(0, 0, 0, 1);
    Image img = _gl.shoot(SceneTree::instance().root(), f);
    // Kept before the checks, so a failing run still leaves its picture to look at.
    GlTestContext::keep(img, "profession_guide_death.png");
    ASSERT_FALSE(img.empty());
    EXPECT_EQ(g->title_label()->text(), "Morte");
    for (int i = 0; i < 4; ++i) {
        auto* line = g->body()->find_child_as<Label>("DeathLine" + std::to_string(i));
        ASSERT_NE(line, nullptr);
        // The expected colour is read from the label itself. The check is therefore that the line
        // was really drawn in its own colour, within 0.1, and the scale turns its layout rectangle
        // into pixels.
        const Color colour = line->theme_color("font_color");
        SCOPED_TRACE(line->text());
        EXPECT_TRUE(GlTestContext::any_near(img, line->screen_rect(), scale, colour, 0.1f));
    }
    EXPECT_TRUE(
        GlTestContext::any_near(img, g->body()->find_child_as<Label>("DivinePrice")->screen_rect(),
                                scale, UiKit::GOLD, 0.1f));
    // Level 10 of the sample table loses 5% in the green band and 15% on dead land.
    EXPECT_EQ(g->body()->find_child_as<Label>("DeathLine0")->text(),
              "• Zona verde: perde 5% da experiência do nível.");
    EXPECT_EQ(g->body()->find_child_as<Label>("DeathLine3")->text(),
              "• Terra morta: perde 15% da experiência do nível.");
}

}  // namespace
