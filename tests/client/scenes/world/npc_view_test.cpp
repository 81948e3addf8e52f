// Standing NPCs: where the view and its parts sit, the look that id, kind, profession and
// costume give, the story picture lit or unlit, the quest mark, and the name's language.
#include "client/scenes/world/npc_view.h"

#include <gtest/gtest.h>

#include "client/core/net.h"
#include "client/scenes/world/passerby_view.h"
#include "client/scripts/character_sprite.h"
#include "engine/core/scene_tree.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

// Two costumes share the vocation "cozinheiro": one suggests only a shirt and the other only
// pants. A look of that vocation is expected to have shirt 2 and pants 5, so the suggestions of
// both are merged. The keys of "npc_costumes" are a kind alone or a kind and profession joined by
// an underscore.
constexpr const char* COSTUMES = R"({
  "costumes": [
    {"id": "survivor", "file": "survivor", "vocation": ""},
    {"id": "mecanico", "file": "mecanico", "vocation": "mecanico",
     "suggest": {"shirt": 1, "pants": 0}, "npc_sex": 0},
    {"id": "cozinheiro", "file": "cozinheiro", "vocation": "cozinheiro",
     "suggest": {"shirt": 2}, "npc_sex": 1},
    {"id": "cozinheiro_chefe", "file": "cozinheiro", "vocation": "cozinheiro",
     "suggest": {"pants": 5}, "npc_sex": 1}
  ],
  "npc_costumes": {"ferreiro": "mecanico", "mestre_materiais": "cozinheiro"},
  "npc_kind_sex": {"medico": 0}
})";

// "ferreiro" is a known kind with no actions, which separates having services from merely being in
// the table. "sucata" waits for a step that the story does not have, so its picture must never
// light.
constexpr const char* NPCS = R"({"kinds": {
  "banqueiro": {"title": "Banqueiro", "actions": ["bank"]},
  "ferreiro": {"title": "Ferreiro", "actions": []},
  "mercador": {"title": "Mercador", "actions": [], "art": "mercador", "lit_after": "a1_radio"},
  "sucata": {"title": "Sucateiro", "art": "mercador", "lit_after": "nao_existe"}
}})";

// Steps are counted across the acts: a1_radio is 1 and a2_porto is 2, so the story is past
// a1_radio from step 2 on.
constexpr const char* STORY = R"({"acts": [
  {"id": "ato_1", "steps": [{"id": "a1_chegada"}, {"id": "a1_radio"}]},
  {"id": "ato_2", "steps": [{"id": "a2_porto"}]}
]})";

// Views are tested in two ways. Those that only need their nodes and texts are created and held by
// the test, without a scene tree; those that need layout, time or language changes go through
// shown(), which puts them in the tree.
class NpcViewTest : public CharArtFixture {
  protected:
    // The tables and the English texts are written before Lang starts, so that they are there to
    // be read. Net is reset because a view picks its first picture from Net's story when it is
    // created.
    void SetUp() override {
        CharArtFixture::SetUp();
        write("npcs.json", NPCS);
        write("story.json", STORY);
        write("lang_en.json", R"({"texts": {"Guarda": "Guard", "Mercador": "Merchant"}})");
        tables(COSTUMES);
        Lang::instance().start();
        Net::reset();
        UiRoot::instance().reset();
    }
    // The tree is emptied first, so the views are gone before the UI root and Net that they work
    // with are reset. The base fixture goes last, as it was set up first.
    void TearDown() override {
        SceneTree::instance().reset();
        UiRoot::instance().reset();
        Net::reset();
        CharArtFixture::TearDown();
    }

    static ZoneNpc npc(std::string id, std::string kind = "", Vec2i tile = {3, 5}) {
        ZoneNpc n;
        n.id = std::move(id);
        n.kind = std::move(kind);
        n.tile = tile;
        return n;
    }
    // The tree owns the view, so the returned pointer is good only until the tree is reset. The
    // frame and the layout pass must both run before a test reads rectangles, or the label would
    // not have its final size.
    NpcView* shown(const ZoneNpc& data) {
        auto* v =
            static_cast<NpcView*>(SceneTree::instance().root()->add_child(NpcView::create(data)));
        loop->frame();
        UiRoot::instance().update_layout();
        return v;
    }
};

TEST_F(NpcViewTest, AFigureNpcStandsOnItsTileWithItsFigureFirstAndItsNameAbove) {
    ZoneNpc data = npc("npc_7", "banqueiro", {3, 5});
    data.label = "Guarda";
    NpcView* v = shown(data);
    EXPECT_EQ(v->name(), "Npc_npc_7");
    // A view sits at the centre of its tile: (3 x 32 + 16, 5 x 32 + 16) = (112, 176). The
    // positions of its parts are offsets from that point.
    EXPECT_EQ(v->position(), Vec2(3 * 32 + 16, 5 * 32 + 16));
    EXPECT_EQ(v->tile, Vec2i(3, 5));
    EXPECT_EQ(v->info().kind, "banqueiro");
    ASSERT_NE(v->figure(), nullptr);
    // The figure must be the first child, since siblings are drawn in order and the name has to
    // come out on top of it.
    EXPECT_EQ(v->child(0), v->figure());
    EXPECT_EQ(v->figure()->position(), Vec2(0, -10));
    EXPECT_EQ(v->art(), nullptr);

    Label* name = v->name_label();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Guarda");
    // The view translates the name itself. If the label did so too, a text that had already been
    // translated would be looked up again.
    EXPECT_FALSE(name->is_auto_translating());
    // A width of 120 starting at -60 puts the middle of the label at x = 0, over the NPC, however
    // long the name is.
    EXPECT_EQ(name->rect().position, Vec2(-60, -45));
    EXPECT_EQ(name->rect().size.x, 120);
    EXPECT_EQ(name->theme_font_size(), 7);
    EXPECT_EQ(name->theme_color("font_color"), NpcView::SERVICE_COLOR);
    EXPECT_EQ(name->theme_color("font_outline_color"), NpcView::OUTLINE_COLOR);
    EXPECT_EQ(name->theme_constant("outline_size"), 3);
}

TEST_F(NpcViewTest, TheNameIsGoldOnlyForNpcsWithServicesAndDefaultsToTheMerchant) {
    struct Case {
        const char* kind;
        Color colour;
    };
    // Gold needs at least one action, so a known kind with an empty list, an empty kind and an
    // unknown kind are all plain. No label is set in these cases, and the name falls back to
    // "Mercador".
    for (const Case& c :
         {Case{"banqueiro", NpcView::SERVICE_COLOR}, Case{"ferreiro", NpcView::PLAIN_COLOR},
          Case{"", NpcView::PLAIN_COLOR}, Case{"desconhecido", NpcView::PLAIN_COLOR}}) {
        SCOPED_TRACE(c.kind);
        auto v = NpcView::create(npc("n", c.kind));
        EXPECT_EQ(v->name_label()->theme_color("font_color"), c.colour);
        EXPECT_EQ(v->name_label()->text(), "Mercador");
    }
}

TEST_F(NpcViewTest, TheLookFollowsTheIdAndTheCostumeRules) {
    // The same id always gives the same look, and a look is an NPC's.
    const Json a = NpcView::look_for(npc("guarda_porto"));
    EXPECT_EQ(a, NpcView::look_for(npc("guarda_porto")));
    EXPECT_TRUE(jbool(a, "npc"));
    EXPECT_FALSE(jhas(a, "vocation"));
    for (const char* part : {"sex", "skin", "hair", "shirt", "pants"})
        EXPECT_TRUE(jget(a, part).is_number_integer()) << part;

    struct Case {
        const char* name;
        const char* kind;
        const char* profession;
        const char* costume;
        int sex;
        const char* vocation;  // "" = none
        int want_sex;          // -1 = the hashed one
        int shirt;             // -1 = the hashed one
        int pants;
    };
    // The rows run from the weakest rule to the strongest. In "materials" the key becomes
    // "mestre_materiais", which gives cozinheiro, and with it sex 1, shirt 2 and pants 5. In "kind
    // sex" the costume asks for sex 1, but npc_kind_sex gives medico 0 and wins.
    const Case cases[] = {
        // The kind's costume, its suggested shirt and pants, and its NPC sex.
        {"kind", "ferreiro", "", "", -1, "mecanico", 0, 1, 0},
        // A profession that says nothing of the dress looks under kind and profession.
        {"materials", "mestre", "materiais", "", -1, "cozinheiro", 1, 2, 5},
        // Any other profession is the vocation itself.
        {"profession", "ferreiro", "cozinheiro", "", -1, "cozinheiro", 1, 2, 5},
        // An explicit costume overrides both.
        {"costume", "mestre", "materiais", "mecanico", -1, "mecanico", 0, 1, 0},
        // A sex given on the map stays, whatever the costume says.
        {"given sex", "ferreiro", "", "cozinheiro", 0, "cozinheiro", 0, 2, 5},
        // The kind's sex goes before the costume's.
        {"kind sex", "medico", "", "cozinheiro", -1, "cozinheiro", 0, 2, 5},
        // No costume matches: no vocation, the hashed colours.
        {"no match", "ferreiro", "piloto", "", -1, "", -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZoneNpc d = npc("npc_x", c.kind);
        d.profession = c.profession;
        d.costume = c.costume;
        d.sex = c.sex;
        // The hash depends on the id alone, so it supplies the expected value wherever a row says
        // -1. The skin is compared with it in all rows, because no costume rule may change it.
        const Json hashed = NpcView::hashed_look("npc_x");
        const Json look = NpcView::look_for(d);
        EXPECT_EQ(jstr(look, "vocation"), c.vocation);
        EXPECT_EQ(jint(look, "sex"), c.want_sex < 0 ? jint(hashed, "sex") : c.want_sex);
        EXPECT_EQ(jint(look, "shirt"), c.shirt < 0 ? jint(hashed, "shirt") : c.shirt);
        EXPECT_EQ(jint(look, "pants"), c.pants < 0 ? jint(hashed, "pants") : c.pants);
        EXPECT_EQ(jint(look, "skin"), jint(hashed, "skin"));
    }
}

TEST_F(NpcViewTest, AStoryPictureLightsOnlyOnceTheStoryIsPastItsStep) {
    // The two pictures differ in height, 24 and 40, so the positions checked below also show that
    // the layout is redone when the picture changes.
    picture("story/mercador_apagado.png", 20, 24);
    picture("story/mercador_aceso.png", 20, 40);
    struct Case {
        const char* kind;
        const char* story;
        const char* file;
    };
    // The step must be greater than the index of a1_radio, which is 1. The presence of "done" is
    // enough to light the mercador, even with the value 0, but it does not help sucata, whose step
    // is unknown: a mistyped id leaves the picture unlit.
    const Case cases[] = {
        {"mercador", R"({})", "mercador_apagado.png"},
        {"mercador", R"({"step": 1})", "mercador_apagado.png"},  // standing at the step
        {"mercador", R"({"step": 2})", "mercador_aceso.png"},
        {"mercador", R"({"step": 0, "done": 0})", "mercador_aceso.png"},  // "done" at all
        {"sucata", R"({"done": 1})", "mercador_apagado.png"},  // its step is not in the story
        {"sucata", R"({"step": 99})", "mercador_apagado.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.story);
        auto v = NpcView::create(npc("m", c.kind));
        v->update_story(Json::parse(c.story));
        ASSERT_NE(v->art(), nullptr);
        EXPECT_EQ(v->child(0), v->art());
        EXPECT_EQ(v->figure(), nullptr);
        EXPECT_EQ(v->art_file(), c.file);
        const float h = float(v->art()->texture()->height());
        // The picture's lower edge stays on the tile's lower edge, 16 below the centre, whatever
        // its height: 24 gives y = 16 - 12 = 4 and 40 gives 16 - 20 = -4. The name starts 12 above
        // the picture's top, at 4 - 24 = -20 or 4 - 40 = -36.
        EXPECT_EQ(v->art()->position(), Vec2(0, 16 - h / 2));
        EXPECT_TRUE(v->art()->is_centered());
        EXPECT_EQ(v->art()->texture_filter(), TextureFilter::NEAREST);
        EXPECT_EQ(v->name_label()->position(), Vec2(-60, 4 - h));
    }
}

TEST_F(NpcViewTest, TheStoryOfNetChoosesTheFirstPictureAndAMissingPictureKeepsTheLastOne) {
    picture("story/mercador_apagado.png", 20, 24);
    // Set before create(), because the first picture is chosen there and not at a later update.
    Net::instance().story = Json::parse(R"({"step": 2})");
    // Only the unlit picture exists: the lit one is wanted and no picture is shown; the NPC
    // stands as its figure meanwhile, not as a name over nothing.
    auto v = NpcView::create(npc("m", "mercador"));
    // The unlit picture does exist but is not used as a substitute, since it would show the wrong
    // state of the story. art() is there all the same, with no texture.
    EXPECT_EQ(v->art_file(), "");
    EXPECT_EQ(v->art()->texture(), nullptr);
    ASSERT_NE(v->figure(), nullptr);
    EXPECT_EQ(v->figure()->position(), Vec2(0, -10));
    v->update_story(Json::parse(R"({"step": 0})"));
    EXPECT_EQ(v->art_file(), "mercador_apagado.png");
    // Once a picture is there the figure goes.
    EXPECT_EQ(v->figure(), nullptr);
    auto unlit = v->art()->texture();
    // This update wants the lit picture, which cannot be loaded. The view keeps both the texture
    // and the file name it had, so art_file() tells what is shown and not what was wanted.
    v->update_story(Json::parse(R"({"done": 1})"));
    EXPECT_EQ(v->art_file(), "mercador_apagado.png");
    EXPECT_EQ(v->art()->texture(), unlit);
    // A figure NPC ignores the story.
    auto plain = NpcView::create(npc("p", "ferreiro"));
    plain->update_story(Json::parse(R"({"done": 1})"));
    EXPECT_EQ(plain->art(), nullptr);
    EXPECT_EQ(plain->art_file(), "");
}

TEST_F(NpcViewTest, OneMarkBobsOverTheHeadUntilItIsCleared) {
    NpcView* v = shown(npc("instrutor", "ferreiro"));
    EXPECT_EQ(v->mark(), nullptr);
    v->set_mark("?");
    Label* mark = v->mark();
    ASSERT_NE(mark, nullptr);
    v->set_mark("!");
    // A second set_mark changes the text of the same label. A new label each time would leave
    // several bobbing over one head, which the count of the children named "Marca" rules out.
    EXPECT_EQ(v->mark(), mark);
    EXPECT_EQ(mark->text(), "!");
    int marks = 0;
    for (const auto& c : v->children())
        marks += c->name() == "Marca";
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(mark->theme_font_size(), 16);
    EXPECT_EQ(mark->theme_color("font_color"), NpcView::MARK_COLOR);
    EXPECT_EQ(mark->theme_constant("outline_size"), 5);
    EXPECT_EQ(mark->position(), Vec2(-10, -69));

    // Down to -73 in 0.6 s and back up in as long, for ever.
    float lowest = 0, highest = -100;
    // 150 frames of 16 ms are 2400 ms, two full rounds of 1.2 s, so the bob is seen to repeat and
    // not just to run once. Smaller y is higher up on the screen: "lowest" is the top of the
    // movement.
    for (int i = 0; i < 150; ++i) {
        loop->frame(16);
        lowest = std::min(lowest, mark->position().y);
        highest = std::max(highest, mark->position().y);
        EXPECT_GE(mark->position().y, -73.001f);
        EXPECT_LE(mark->position().y, -68.999f);
    }
    EXPECT_NEAR(lowest, -73, 0.2);
    EXPECT_NEAR(highest, -69, 0.2);

    v->set_mark("");
    EXPECT_EQ(v->mark(), nullptr);
    EXPECT_EQ(v->find_child("Marca"), nullptr);
    // Time runs on after the mark is removed, so an animation still holding the freed label would
    // show up here. The next mark starts from -69 again and not from where the old one stopped.
    loop->run_for(1000);  // the bobbing is gone with it
    v->set_mark("!");
    ASSERT_NE(v->mark(), nullptr);
    EXPECT_EQ(v->mark()->position(), Vec2(-10, -69));
}

TEST_F(NpcViewTest, NpcNamesFollowTheLanguageAndPassersByKeepTheirs) {
    ZoneNpc data = npc("g", "ferreiro");
    data.label = "Guarda";
    NpcView* v = shown(data);
    // Has no label of its own, so it shows that the fallback name is translated like a given one.
    NpcView* merchant = shown(npc("m2", "ferreiro"));
    // The passer-by has the same name as the guard, and "Guarda" is in the English table. It
    // staying "Guarda" is therefore a rule for passers-by and not a missing translation.
    ZoneMap::Passerby p;
    p.id = "p1";
    p.label = "Guarda";
    p.area = {0, 0, 4, 4};
    auto map = std::make_shared<ZoneMap>();
    map->width = map->height = 4;
    auto* walker = static_cast<PasserbyView*>(SceneTree::instance().root()->add_child(
        PasserbyView::create(p, map, std::make_shared<PasserbyView::Taken>())));
    loop->frame();

    Lang::instance().set_language("en", false);
    EXPECT_EQ(v->name_label()->text(), "Guard");
    EXPECT_EQ(merchant->name_label()->text(), "Merchant");
    EXPECT_EQ(walker->name_label()->text(), "Guarda");
    // text() is what was set and shown_text() what is drawn; both are checked, so a translation
    // made by the label alone would be caught as well.
    EXPECT_EQ(walker->name_label()->shown_text(), "Guarda");
    // Going back must give the first name again, so the view has to keep the source text: "Guard"
    // is not a key in the table. It also puts the shared Lang back to Portuguese, which this
    // class's TearDown does not do.
    Lang::instance().set_language("pt", false);
    EXPECT_EQ(v->name_label()->text(), "Guarda");
}

}  // namespace
