/*
 * Builds player figures from JSON entries on a small scene tree and checks how they are dressed,
 * moved, marked and animated. A typical test calls the view, lets the loop run for a set time,
 * then reads the tile, position, sprite pose and child nodes. The tile changes at once while the
 * position follows over time, so walking tests look both before and after the loop runs. Effects
 * leave the view through the static ActorFx slots, which record_fx swaps for recorders that fill
 * fx in call order. Those slots and the SceneFx state outlive a single test, so the fixture resets
 * them on both sides.
 */
#include "client/scenes/world/player_view.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "client/scripts/actor_fx.h"
#include "client/scripts/character_sprite.h"
#include "client/scripts/craft_ring.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/soft_shadow.h"
#include "client/ui/ui_kit.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/texture_rect.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

// The costume "alto" has a 48 px frame against the default 32, which gives its figure the drawing
// offset used in the test of raised marks. The ranged families map an item's family to a kind, so
// "fuzil" counts as a firearm and "arco" as a bow.
constexpr const char* COSTUMES = R"({
    "costumes": [{"id": "survivor", "file": "survivor"},
                 {"id": "medico", "file": "medico", "vocation": "medico"},
                 {"id": "alto", "file": "alto", "frame": 48}],
    "default": "survivor", "frame": 32,
    "actions": {"idle": {"fps": 4}, "walk": {"fps": 8}, "attack": {"fps": 12},
                "gather": {"fps": 8}, "shoot": {"fps": 10}, "craft": {"fps": 6},
                "die": {"fps": 6}},
    "ranged_families": {"firearm": ["pistola", "fuzil"], "bow": ["arco"]},
    "show_weapon_on_attack": true})";

// The family "faca" is in no ranged list, so the knife has a family but no ranged kind.
constexpr const char* ITEMS = R"({"items": [
    {"id": "pistola_9", "family": "pistola"}, {"id": "arco_curto", "family": "arco"},
    {"id": "faca", "family": "faca"}, {"id": "fuzil_x", "family": "fuzil"}]})";

// What the effect slots were asked to do.
struct FxCall {
    std::string what;
    Node* parent = nullptr;
    std::string name;
    // For fire, tracer and slash these are the start and end points. For play, b is the direction
    // to turn toward, and for flinch and dodge, a is the point the blow comes from and b stays
    // unset.
    Vec2 a, b;
    // Only play fills this in; other calls leave it 0.
    int z = 0;
};

class PlayerViewTest : public CharArtFixture {
  protected:
    void SetUp() override {
        CharArtFixture::SetUp();
        // A stored effect setting or slots left filled by another test would change what the views
        // draw, so both are cleared before any view is made.
        Vfs::instance().remove_user(SceneFx::CFG);
        SceneFx::reset();
        ActorFx::reset();
        tables(COSTUMES, "{}", ITEMS);
        // Only "survivor" gets strips here. They are 96 by 32, three frames at the default frame
        // size.
        strips("survivor", "male", {"idle", "walk", "attack", "gather", "shoot", "craft", "die"},
               {"south", "north", "east"}, 96, 32);
        // Actors holds the views and is where their effects go, while Lots stands in as the ground
        // that corpses are laid on. The tree owns both nodes.
        layer = SceneTree::instance().root()->add<Node2D>("Actors");
        ground = SceneTree::instance().root()->add<Node2D>("Lots");
    }
    void TearDown() override {
        ActorFx::reset();
        SceneFx::reset();
        Vfs::instance().remove_user(SceneFx::CFG);
        CharArtFixture::TearDown();
    }

    // The entry is taken by value, so filling in the session id leaves the caller's copy alone.
    // The layer owns the new view, and the pointer returned lasts as long as the view stays in the
    // tree.
    PlayerView* make(Json entry, bool is_me = false) {
        if (!entry.contains("session_id")) entry["session_id"] = "abc";
        auto v = PlayerView::create(entry, is_me);
        return static_cast<PlayerView*>(layer->add_child(std::move(v)));
    }
    // Tile (3,4) has its centre at 3 * 32 + 16 = 112 and 4 * 32 + 16 = 144, the position many
    // tests below expect.
    PlayerView* standing(int x = 3, int y = 4) { return make({{"x", x}, {"y", y}}); }

    // Every effect slot records its call.
    void record_fx(double flight = 0.25) {
        ActorFx::play = [this](Node* p, const std::string& f, Vec2 pos, int z, Vec2 toward, float) {
            fx.push_back({"play", p, f, pos, toward, z});
        };
        ActorFx::smoke = [this](Node* p, Vec2 pos, Vec2 t) {
            fx.push_back({"smoke", p, "", pos, t});
        };
        ActorFx::casing = [this](Node* p, Vec2 pos, Vec2 t) {
            fx.push_back({"casing", p, "", pos, t});
        };
        ActorFx::tracer = [this](Node* p, Vec2 a, Vec2 b, const std::string& kind) {
            fx.push_back({"tracer", p, kind, a, b});
        };
        ActorFx::slash = [this](Node* p, Vec2 a, Vec2 b, const std::string& item) {
            fx.push_back({"slash", p, item, a, b});
        };
        ActorFx::flinch = [this](Node2D& body, Vec2 from, std::string_view prop, bool crit) {
            // A critical blow gets its own name, so a test that compares only names can tell the
            // two apart.
            fx.push_back({crit ? "flinch_crit" : "flinch", &body, std::string(prop), from});
        };
        ActorFx::dodge = [this](Node2D& body, Vec2 from, std::string_view prop) {
            fx.push_back({"dodge", &body, std::string(prop), from});
        };
        ActorFx::fire = [this, flight](Node* p, Vec2 a, Vec2 b, const std::string& kind, bool hit) {
            fx.push_back({hit ? "fire" : "fire_miss", p, kind, a, b});
            return flight;
        };
        // An item without a projectile yields an empty kind. "fuzil_x" falls here although its
        // family is a firearm, which leads the view to the tracer.
        ActorFx::kind_for_weapon = [](const std::string& item) -> std::string {
            if (item == "pistola_9") return "bullet";
            if (item == "arco_curto") return "arrow";
            return "";
        };
    }
    std::vector<std::string> fx_names() const {
        std::vector<std::string> out;
        for (const FxCall& c : fx)
            out.push_back(c.what);
        return out;
    }

    Node2D* layer = nullptr;
    Node2D* ground = nullptr;
    std::vector<FxCall> fx;
};

}  // namespace

TEST_F(PlayerViewTest, CreationNamesPlacesAndDressesTheFigureFromTheEntry) {
    PlayerView* v = make({{"session_id", "s-77"},
                          {"x", 3},
                          {"y", 4},
                          {"d", "n"},
                          {"w", "faca"},
                          {"name", "Rafa"},
                          {"vocation", "medico"},
                          {"appearance", {{"sex", 0}, {"skin", 2}}}});
    EXPECT_EQ(v->name(), "Player_s-77");
    EXPECT_EQ(v->tile, Vec2i(3, 4));
    EXPECT_EQ(v->position(), Vec2(112, 144));
    // The vocation stands beside appearance in the entry, and the view merges it in so the costume
    // can be chosen from one object.
    EXPECT_EQ(v->appearance, Json({{"sex", 0}, {"skin", 2}, {"vocation", "medico"}}));
    ASSERT_NE(v->sprite(), nullptr);
    EXPECT_EQ(v->sprite()->dir, "n");
    EXPECT_EQ(v->sprite()->held(), "faca");
    // The shadow lies beneath the figure, 18 wide with its foot 13 px down.
    ASSERT_NE(v->shadow(), nullptr);
    EXPECT_EQ(v->child(0), v->shadow());
    EXPECT_EQ(v->child(1), v->sprite());
    EXPECT_FLOAT_EQ(v->shadow()->width(), 18.0f);
    EXPECT_FLOAT_EQ(v->shadow()->foot_y(), 13.0f);
    EXPECT_EQ(v->skull(), nullptr);
    EXPECT_EQ(v->craft_ring(), nullptr);

    Label* name = v->name_label();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Rafa");
    EXPECT_FALSE(name->is_auto_translating());  // a player's name is shown as typed
    EXPECT_EQ(name->horizontal_alignment(), HAlign::CENTER);
    // The box runs from -60 to 60, which centres a 120 px label on the figure.
    EXPECT_EQ(name->offset(Side::LEFT), -60.0f);
    EXPECT_EQ(name->offset(Side::RIGHT), 60.0f);
    EXPECT_EQ(name->offset(Side::TOP), -30.0f);
    EXPECT_EQ(name->theme_color("font_color"), UiKit::TEXT);
    EXPECT_EQ(name->theme_font_size("font_size"), 8.0f);
    EXPECT_EQ(name->theme_constant("outline_size"), 3.0f);
}

TEST_F(PlayerViewTest, TheOwnNameIsGoldAndMissingKeysTakeTheirDefaults) {
    PlayerView* me = make({{"x", 0}, {"y", 0}}, true);
    EXPECT_TRUE(me->is_me());
    EXPECT_EQ(me->name_label()->theme_color("font_color"), UiKit::GOLD);
    EXPECT_EQ(me->name_label()->text(), "?");
    EXPECT_EQ(me->sprite()->dir, "s");
    EXPECT_EQ(me->sprite()->held(), "");
    // The vocation key is written even when the entry has none, as an empty string.
    EXPECT_EQ(me->appearance, Json({{"vocation", ""}}));
    // Keys of the wrong kind count as missing.
    PlayerView* odd = make({{"x", "7"}, {"y", nullptr}, {"w", nullptr}, {"appearance", 5}});
    EXPECT_EQ(odd->tile, Vec2i(0, 0));
    EXPECT_EQ(odd->sprite()->held(), "");
}

TEST_F(PlayerViewTest, MarksOverATallerFigureMoveUpByTwiceItsDrawingOffset) {
    PlayerView* v = make({{"x", 1}, {"y", 1}, {"sk", 1}, {"appearance", {{"costume", "alto"}}}});
    // The offset is -8, so the marks rise by 16: the name goes from -30 to -46, the skull from -46
    // to -62 and the ring from -39 to -55.
    ASSERT_EQ(v->sprite()->base_offset().y, -8.0f);
    EXPECT_EQ(v->name_label()->offset(Side::TOP), -46.0f);
    ASSERT_NE(v->skull(), nullptr);
    EXPECT_EQ(v->skull()->offset(Side::TOP), -62.0f);
    v->show_craft(100, 200);
    ASSERT_NE(v->craft_ring(), nullptr);
    EXPECT_EQ(v->craft_ring()->position(), Vec2(0, -55));
}

TEST_F(PlayerViewTest, WalkingGlidesOverTheSecondsWithTheTileSetAtOnce) {
    PlayerView* v = standing(3, 4);
    // The step covers 32 px in 0.32 s, so after 160 ms the figure is half way, at 112 + 16 = 128.
    v->walk_to({4, 4}, 0.32, "e");
    EXPECT_EQ(v->tile, Vec2i(4, 4));
    EXPECT_EQ(v->position(), Vec2(112, 144));
    EXPECT_TRUE(v->sprite()->is_walking());
    EXPECT_EQ(v->sprite()->dir, "e");
    loop->run_for(160);
    EXPECT_NEAR(v->position().x, 128.0f, 1.5f);
    EXPECT_EQ(v->position().y, 144.0f);
    // Together with the first 160 ms this makes 336 ms, just past the 320 ms of the glide.
    loop->run_for(176);
    EXPECT_EQ(v->position(), Vec2(144, 144));
    EXPECT_FALSE(v->is_gliding());
    // A diagonal neighbour (squared distance 2) is a step too.
    v->walk_to({5, 5}, 0.3);
    EXPECT_TRUE(v->is_gliding());
    EXPECT_EQ(v->position(), Vec2(144, 144));
    loop->run_for(336);
    EXPECT_EQ(v->position(), Vec2(176, 176));
}

TEST_F(PlayerViewTest, WithoutAFacingTheStepGivesItAndTiesFaceSideways) {
    struct Case {
        Vec2i step;
        const char* dir;
    };
    // The sideways direction wins when x changes at least as much as y, so (1,1) faces "e" and
    // (-1,1) faces "w". The last two steps are too long to glide, which shows that a snap picks
    // its facing by the same rule.
    for (const Case c : std::initializer_list<Case>{{{1, 1}, "e"},
                                                    {{0, -1}, "n"},
                                                    {{-1, 1}, "w"},
                                                    {{0, 1}, "s"},
                                                    {{-1, -1}, "w"},
                                                    {{0, 3}, "s"},
                                                    {{-2, 1}, "w"}}) {
        SCOPED_TRACE(testing::Message() << c.step.x << "," << c.step.y);
        PlayerView* v = standing(10, 10);
        v->walk_to(Vec2i(10, 10) + c.step, 0.3);
        EXPECT_EQ(v->sprite()->dir, c.dir);
        // The view is only marked for removal here and goes later, so it must not be used again
        // after this call.
        v->queue_free();
    }
}

TEST_F(PlayerViewTest, TheSameTileDoesNothingAndAFarTileSnapsWithThePoseReset) {
    PlayerView* v = standing(5, 5);
    // The check for the same tile comes before the facing is applied, so the "w" passed here has
    // no effect.
    v->walk_to({5, 5}, 0.3, "w");
    EXPECT_EQ(v->sprite()->dir, "s");  // not even a turn
    EXPECT_FALSE(v->sprite()->is_walking());
    EXPECT_FALSE(v->is_gliding());

    // The figure is laid down first so that the reset of the pose by the long move can be seen.
    v->sprite()->die();
    v->walk_to({7, 5}, 0.3);  // squared distance 4
    EXPECT_EQ(v->tile, Vec2i(7, 5));
    EXPECT_EQ(v->position(), Vec2(240, 176));  // at once
    EXPECT_FALSE(v->is_gliding());
    EXPECT_FALSE(v->sprite()->is_dead());
    // The position jumps, yet the figure still shows its walk, because the move came through
    // walk_to.
    EXPECT_TRUE(v->sprite()->is_walking());
    EXPECT_EQ(v->sprite()->dir, "e");
}

TEST_F(PlayerViewTest, SnappingStopsAGlideAndRevivesOnlyWhenItMustOrTheTileChanges) {
    PlayerView* v = standing(2, 2);
    v->walk_to({3, 3}, 0.5);
    loop->run_for(100);
    // The glide has run for 100 of its 500 ms. If it were left alive it would keep writing the
    // position and pull the figure away from the new tile.
    v->snap_to({0, 0});
    EXPECT_EQ(v->position(), Vec2(16, 16));
    // 600 ms is longer than the 400 ms the glide had left, so a surviving one would show up.
    loop->run_for(600);
    EXPECT_EQ(v->position(), Vec2(16, 16));  // the stopped glide never comes back

    // The same tile keeps a living figure's strike...
    v->attack_towards(Vec2(100, 16), false);
    ASSERT_EQ(v->sprite()->one_shot(), "attack");
    // Snapping to the tile already held must not cut a strike short, so the pose is reset only on
    // a new tile or for a dead figure.
    v->snap_to({0, 0});
    EXPECT_EQ(v->sprite()->one_shot(), "attack");
    // ...another tile ends it, and a dead figure stands up even on its own tile.
    v->snap_to({1, 0});
    EXPECT_EQ(v->sprite()->one_shot(), "");
    // Death is the exception: the same call with the same tile now has to reset the pose.
    v->sprite()->die();
    v->snap_to({1, 0});
    EXPECT_FALSE(v->sprite()->is_dead());
}

TEST_F(PlayerViewTest, TheCraftRingShowsProgressAndGoesOnANegativeTimeLeft) {
    PlayerView* v = standing();
    const size_t kids = v->child_count();
    v->show_craft(-1, 1);  // nothing to remove
    EXPECT_EQ(v->child_count(), kids);
    v->show_craft(3000, 4000);
    CraftRing* ring = v->craft_ring();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->position(), Vec2(0, -39));
    // The fraction is the time done over the total: 3000 of 4000 ms left means 1000 / 4000 = 0.25.
    EXPECT_DOUBLE_EQ(ring->fraction(), 0.25);
    // After 1008 ms, 1992 ms are left and the fraction is 2008 / 4000 = 0.502, so the ring counts
    // on by itself between calls.
    loop->run_for(1008, 16);
    EXPECT_NEAR(ring->fraction(), 0.5, 0.01);
    // Zero left is a full ring and keeps it on screen. Only a negative value takes it away.
    v->show_craft(0, 4000);
    EXPECT_EQ(v->craft_ring(), ring);  // one ring, told anew
    EXPECT_DOUBLE_EQ(ring->fraction(), 1.0);
    v->show_craft(-1, 4000);
    EXPECT_EQ(v->craft_ring(), nullptr);
    EXPECT_EQ(v->child_count(), kids);
}

TEST_F(PlayerViewTest, TheSkullIsOneMarkWithItsIconOrADrawnOne) {
    PlayerView* v = standing();
    const size_t kids = v->child_count();
    v->set_skull(false);
    EXPECT_EQ(v->child_count(), kids);
    v->set_skull(true);
    TextureRect* skull = v->skull();
    ASSERT_NE(skull, nullptr);
    // A repeated call must leave the mark as it is; a second node would stay behind when the first
    // is removed.
    v->set_skull(true);
    EXPECT_EQ(v->skull(), skull);
    EXPECT_EQ(v->child_count(), kids + 1);
    EXPECT_EQ(skull->offset(Side::LEFT), -6.0f);
    // The top is 16 px above the top of the name, and the box is 12 wide and 15 high.
    EXPECT_EQ(skull->offset(Side::TOP), -46.0f);
    EXPECT_EQ(skull->offset(Side::RIGHT), 6.0f);
    EXPECT_EQ(skull->offset(Side::BOTTOM), -31.0f);
    // The mark lies over the world and must not catch clicks meant for what is beneath it.
    EXPECT_EQ(skull->mouse_filter(), Control::MouseFilter::IGNORE);
    // Without the icon a plain drawn skull stands in.
    EXPECT_EQ(skull->texture(), nullptr);
    EXPECT_FALSE(skull->commands().empty());
    v->set_skull(false);
    EXPECT_EQ(v->skull(), nullptr);
    EXPECT_EQ(v->child_count(), kids);

    picture("ui/icons/caveira.png", 10, 10);
    // The picture exists only from here on, so a new view is made to pick it up. The "sk" key of
    // the entry sets the mark at creation.
    PlayerView* marked = make({{"x", 0}, {"y", 0}, {"sk", 1}});
    ASSERT_NE(marked->skull(), nullptr);
    EXPECT_NE(marked->skull()->texture(), nullptr);
    EXPECT_EQ(marked->skull()->stretch(), TextureRect::Stretch::KEEP_ASPECT_CENTERED);
}

TEST_F(PlayerViewTest, ANewVocationRebuildsTheFigureKeepingFacingHeldItemAndPlace) {
    PlayerView* v = make({{"x", 1}, {"y", 1}, {"d", "w"}, {"w", "faca"}, {"sk", 1}});
    v->show_craft(10, 20);
    CharacterSprite* old = v->sprite();
    // The place among the children decides the drawing order. A rebuilt figure added at the end
    // would cover the name, skull and ring.
    const int index = old->index_in_parent();
    const size_t kids = v->child_count();
    v->set_vocation("medico");
    CharacterSprite* fresh = v->sprite();
    ASSERT_NE(fresh, old);
    EXPECT_EQ(fresh->index_in_parent(), index);
    // An equal count shows that the old figure has left the view at once and not merely been
    // replaced beside it.
    EXPECT_EQ(v->child_count(), kids);
    EXPECT_EQ(fresh->dir, "w");
    EXPECT_EQ(fresh->held(), "faca");
    EXPECT_EQ(v->appearance["vocation"], "medico");
    EXPECT_EQ(jstr(CharacterSprite::costume_of(v->appearance), "id"), "medico");
    EXPECT_NE(v->skull(), nullptr);
    EXPECT_NE(v->craft_ring(), nullptr);
}

// The lookup takes two steps, item to family and family to kind, and either can come up empty.
// "faca" stops at the second, and "sumiu", which has no item row, at the first.
TEST_F(PlayerViewTest, HeldFamilyAndRangedKindComeFromTheItemAndTheCostumeTable) {
    struct Case {
        const char* item;
        const char* family;
        const char* kind;
    };
    PlayerView* v = standing();
    for (const Case c : std::initializer_list<Case>{{"", "", ""},
                                                    {"pistola_9", "pistola", "firearm"},
                                                    {"fuzil_x", "fuzil", "firearm"},
                                                    {"arco_curto", "arco", "bow"},
                                                    {"faca", "faca", ""},
                                                    {"sumiu", "", ""}}) {
        SCOPED_TRACE(c.item);
        v->set_held(c.item);
        EXPECT_EQ(v->held_family(), c.family);
        EXPECT_EQ(v->ranged_kind(), c.kind);
    }
    EXPECT_EQ(v->blood_kind(), "red");
}

TEST_F(PlayerViewTest, ShootingPicksTheEffectsByWeaponAndReturnsTheFlightTime) {
    record_fx(0.25);
    PlayerView* v = standing(3, 4);
    const Vec2 target(300, 144);

    v->set_held("arco_curto");  // a bow: the projectile alone
    EXPECT_DOUBLE_EQ(v->shoot_towards(target, layer), 0.25);
    EXPECT_EQ(fx_names(), std::vector<std::string>{"fire"});
    EXPECT_EQ(fx[0].name, "arrow");
    EXPECT_EQ(fx[0].parent, layer);
    // The muzzle is relative to the figure, so the view's position is added to get a point on the
    // layer. The aim is 6 px above the target point.
    EXPECT_EQ(fx[0].a, v->position() + v->sprite()->muzzle_position());
    EXPECT_EQ(fx[0].b, target + Vec2(0, -6));
    EXPECT_EQ(v->sprite()->one_shot(), "shoot");

    fx.clear();
    v->set_held("pistola_9");  // a firearm without a flash of its own family
    EXPECT_DOUBLE_EQ(v->shoot_towards(target, layer, false), 0.25);
    // Flash, smoke and casing come before the projectile, and the final false turns the shot into
    // a miss without changing the flight time returned.
    EXPECT_EQ(fx_names(), (std::vector<std::string>{"play", "smoke", "casing", "fire_miss"}));
    EXPECT_EQ(fx[0].name, "muzzle_flash.png");
    EXPECT_EQ(fx[0].z, 6);
    // The flash gets a direction and not a point: the aim minus the muzzle, the same line the
    // projectile flies.
    EXPECT_EQ(fx[0].b, fx[3].b - fx[3].a);  // turned toward the target

    fx.clear();
    // Once a flash named after the weapon's family exists it takes the place of the general one
    // used above.
    picture("fx/muzzle_pistola.png", 32, 16);
    v->shoot_towards(target, layer);
    EXPECT_EQ(fx[0].name, "muzzle_pistola.png");

    fx.clear();
    v->set_held("fuzil_x");  // a weapon that shoots nothing draws a line and hits at once
    // With no projectile there is no flight to wait for, so the time is 0. The tracer is named
    // after the ranged kind and not the item.
    EXPECT_DOUBLE_EQ(v->shoot_towards(target, layer), 0.0);
    EXPECT_EQ(fx_names(), std::vector<std::string>{"tracer"});
    EXPECT_EQ(fx[0].name, "firearm");

    // Without the effects library nothing is drawn and the hit shows at once.
    ActorFx::reset();
    v->set_held("pistola_9");
    EXPECT_DOUBLE_EQ(v->shoot_towards(target, layer), 0.0);
}

TEST_F(PlayerViewTest, StrikesReactionsAndGatheringReachTheFigureAndTheEffects) {
    record_fx();
    PlayerView* v = make({{"x", 3}, {"y", 4}, {"w", "faca"}});
    v->attack_towards(Vec2(200, 144));
    ASSERT_EQ(fx_names(), std::vector<std::string>{"slash"});
    EXPECT_EQ(fx[0].parent, layer);  // on the view's own layer
    // The view stands at (112,144), and both ends of the swing are raised by 6 px, giving 138.
    EXPECT_EQ(fx[0].a, Vec2(112, 138));
    EXPECT_EQ(fx[0].b, Vec2(200, 138));
    EXPECT_EQ(fx[0].name, "faca");
    EXPECT_EQ(v->sprite()->one_shot(), "attack");
    EXPECT_EQ(v->sprite()->dir, "e");

    fx.clear();
    v->attack_towards(Vec2(112, 300), false);  // a throw: no swing
    EXPECT_TRUE(fx.empty());

    v->hit_react(Vec2(0, 0), true);
    v->dodge(Vec2(5, 5));
    ASSERT_EQ(fx_names(), (std::vector<std::string>{"flinch_crit", "dodge"}));
    // The reactions move the sprite's own position and not the view's, so they can't disturb a
    // glide between tiles.
    EXPECT_EQ(fx[0].parent, v->sprite());
    EXPECT_EQ(fx[0].name, "position");
    EXPECT_EQ(fx[1].a, Vec2(5, 5));

    // The strike is a one-shot pose, and this time lets it and the reactions end before gathering
    // starts.
    loop->run_for(2000);
    // The point is straight above the figure, 100 against 144, so it turns to "n".
    v->gather_at(Vec2(112, 100));
    EXPECT_EQ(v->sprite()->one_shot(), "gather");
    EXPECT_EQ(v->sprite()->dir, "n");
    v->set_crafting(true);
    EXPECT_TRUE(v->sprite()->is_crafting());
}

TEST_F(PlayerViewTest, TheCorpseLiesOnTheGroundThenFadesAndGoes) {
    PlayerView* v = make({{"x", 2}, {"y", 1}, {"d", "e"}, {"w", "faca"}});
    // Without a ground node the call must return without making a corpse, and the count of one
    // below confirms it.
    v->leave_corpse(nullptr);  // no ground: nothing
    v->leave_corpse(ground);
    ASSERT_EQ(ground->child_count(), 1u);
    auto* corpse = dynamic_cast<CharacterSprite*>(ground->child(0));
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(corpse->position(), v->position());
    EXPECT_TRUE(corpse->is_dead());
    EXPECT_EQ(corpse->dir, "e");
    // The held knife is not copied to the corpse, although facing and position are.
    EXPECT_EQ(corpse->held(), "");
    EXPECT_FALSE(v->sprite()->is_dead());  // the view itself stays as it was

    // 3984 ms is just short of the 4 s the corpse stays fully opaque.
    loop->run_for(3984);
    ASSERT_EQ(ground->child_count(), 1u);
    EXPECT_FLOAT_EQ(corpse->modulate().a, 1.0f);
    // The total is now 4496 ms, about half way through a fade of one second, so the alpha is near
    // 0.5.
    loop->run_for(512);
    ASSERT_EQ(ground->child_count(), 1u);
    EXPECT_NEAR(corpse->modulate().a, 0.5f, 0.05f);
    // At 5096 ms the fade is over and the node is freed, so the corpse pointer must not be read
    // any more.
    loop->run_for(600);
    EXPECT_EQ(ground->child_count(), 0u);
}

TEST_F(PlayerViewTest, AtTheEffectLevelOffThePlayerHasNoShadowAndRunsOn) {
    SceneFx::set_level(SceneFx::OFF);
    PlayerView* v = standing();
    EXPECT_EQ(v->shadow(), nullptr);
    // With no shadow the sprite moves up to the first place, so code must not count on finding it
    // at index 1.
    EXPECT_EQ(v->child(0), v->sprite());
    v->walk_to({4, 4}, 0.2);
    loop->run_for(300);
    EXPECT_EQ(v->position(), Vec2(144, 144));
}

TEST_F(PlayerViewTest, ALongNameIsLaidOutCentredAndWholeOnArrival) {
    // The longest name there is, laid out in its centred box from the first frame on, before
    // any step moves the view.
    PlayerView* v = make({{"x", 2}, {"y", 2}, {"name", "Maximiliano Auré"}});
    // The layout is asked for directly, without a frame, so the sizes below are those of the very
    // first pass.
    UiRoot::instance().update_layout();
    Label* name = v->name_label();
    const float w = name->combined_minimum_size().x;
    EXPECT_GE(name->size().x, w);
    EXPECT_GE(name->size().y, name->combined_minimum_size().y);
    EXPECT_GT(name->size().y, 0.0f);
    // The middle of the label has to stay on the figure's x of 0. A box that grew only to the
    // right for a long name would fail here.
    EXPECT_FLOAT_EQ(name->position().x + name->size().x / 2.0f, 0.0f);
}
