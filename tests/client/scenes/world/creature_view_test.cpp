/*
 * Checks how a creature on the map is shown and how it reacts, by making views from small JSON
 * records in a live scene tree and moving the test clock forward. The fixture writes the creature
 * types and blank strip pictures, and the view finds a type's strips when it is made, so a test
 * calls art() before make(); without art the view draws a round figure. View and test share one
 * record, which is where the facing is read back. Effects go through replaceable functions of
 * ActorFx, and record_fx() swaps them for recorders, so that a test can compare the calls and
 * their order. Most checks on movement and corpses follow the clock, so their figures depend on
 * the time run before them.
 */
#include "client/scenes/world/creature_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "client/scripts/actor_fx.h"
#include "client/scripts/scene_fx.h"
#include "client/scripts/soft_shadow.h"
#include "engine/core/scene_tree.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite.h"
#include "engine/ui/label.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

// The rows differ on purpose in how they write the same thing: tiers come as a number, as the text
// "3" and as "boss", and tier 7 has no colour of its own. "robo" takes its pictures from another
// name, and "brasa" asks for nine flames, more than a body may carry.
constexpr const char* CREATURES = R"({"creatures": [
    {"id": "rato", "name": "Rato", "tier": 1},
    {"id": "lobo", "name": "Lobo", "tier": "3", "behavior": "agressivo", "color": "#a05030"},
    {"id": "corvo", "name": "Corvo", "tier": 2, "flying": true, "step_ms": 450},
    {"id": "atirador", "name": "Atirador", "tier": 2, "range": 5, "projectile": "laser"},
    {"id": "robo", "name": "Robô", "tier": 4, "blood": "oil", "art": "robo_art"},
    {"id": "alma", "name": "Alma", "tier": 5, "blood": "spirit"},
    {"id": "chefe", "name": "Chefe", "tier": "boss", "boss": true, "attack_fx": "zap"},
    {"id": "gigante", "name": "Gigante", "tier": 7, "scale": 1.5, "tint": "#80ff80"},
    {"id": "brasa", "name": "Brasa", "tier": 2, "body_fx": {"flames": 9}}]})";

// One shape serves all the recorders. Each fills what its effect has, and the rest keeps its zero,
// so compare only the fields that the kind in "what" sets.
struct FxCall {
    std::string what;
    Node* parent = nullptr;
    std::string name;
    Vec2 a, b;
    int z = 0;
    Color color;
    // For a burst this is the number of particles; for an attack it is 1 when the ground layer
    // passed in was the fixture's, and 0 otherwise.
    int n = 0;
    float speed = 0, life = 0;
    // Its meaning follows the kind of call: dust for a burst, a hit for a shot, a large attack for
    // "attack" and a critical hit for "flinch".
    bool flag = false;
};

class CreatureViewTest : public CharArtFixture {
  protected:
    // The base goes first, since writing data and adding nodes rely on what it prepares. The saved
    // effects setting is deleted before SceneFx is reset, so that a level stored earlier cannot
    // remove shadows and flames from these tests.
    void SetUp() override {
        CharArtFixture::SetUp();
        Vfs::instance().remove_user(SceneFx::CFG);
        SceneFx::reset();
        ActorFx::reset();
        write("creatures.json", CREATURES);
        GameData::instance().load();
        // The tree owns both layers and the fixture only points at them. Creatures go into the
        // first; corpses and ground effects go into the second, so its child count tells how many
        // corpses lie there.
        layer = SceneTree::instance().root()->add<Node2D>("Actors");
        ground = SceneTree::instance().root()->add<Node2D>("Lots");
    }
    // The recorders capture the fixture, and ActorFx would keep them after it is gone, so they are
    // removed before anything else. The base comes last, in the reverse of the set-up.
    void TearDown() override {
        ActorFx::reset();
        SceneFx::reset();
        Vfs::instance().remove_user(SceneFx::CFG);
        CharArtFixture::TearDown();
    }

    // The strips "<stem>_<action>_<dir>.png" of the creature art, `frames` square frames each.
    void art(std::string_view stem, std::initializer_list<const char*> actions,
             std::initializer_list<const char*> dirs, int frames, int size = 32) {
        // For example, art("rato", {"walk"}, {"south", "east"}, 4) writes rato_walk_south.png and
        // rato_walk_east.png, each 128 by 32: four frames of 32 side by side.
        for (const char* a : actions)
            for (const char* d : dirs)
                picture("creatures/" + std::string(stem) + "_" + a + "_" + d + ".png",
                        frames * size, size);
    }

    // Fills in an id when the test gives none and keeps the record for later checks. Each call
    // replaces it, so (*record) belongs to the creature made last.
    CreatureView* make(Json entry) {
        if (!entry.contains("i")) entry["i"] = 7;
        record = std::make_shared<Json>(std::move(entry));
        auto v = CreatureView::create(record);
        // The cast is valid because the node just added is the view created one line above.
        return static_cast<CreatureView*>(layer->add_child(std::move(v)));
    }
    CreatureView* of(std::string_view type, int x = 3, int y = 4) {
        return make({{"t", type}, {"x", x}, {"y", y}});
    }

    // Puts a recorder into each effect function the view may call. The flight time is what the
    // fake shot returns, so a test can see that shoot_at() passes it on.
    void record_fx(double flight = 0.3) {
        ActorFx::play = [this](Node* p, const std::string& f, Vec2 pos, int z, Vec2 toward, float) {
            // The braces fill the fields in the order they are declared: kind, parent, name and
            // the two points. Later fields are set by name, which is why reordering FxCall would
            // break these lines.
            FxCall c{"play", p, f, pos, toward};
            c.z = z;
            fx.push_back(c);
        };
        ActorFx::smoke = [this](Node* p, Vec2 pos, Vec2 t) {
            fx.push_back({"smoke", p, "", pos, t});
        };
        ActorFx::casing = [this](Node* p, Vec2 pos, Vec2 t) {
            fx.push_back({"casing", p, "", pos, t});
        };
        ActorFx::burst = [this](Node* p, Vec2 pos, Color col, int n, float speed, float life,
                                bool dust) {
            FxCall c{"burst", p, "", pos};
            c.color = col;
            c.n = n;
            c.speed = speed;
            c.life = life;
            c.flag = dust;
            fx.push_back(c);
        };
        ActorFx::fire = [this, flight](Node* p, Vec2 a, Vec2 b, const std::string& kind, bool hit) {
            FxCall c{"fire", p, kind, a, b};
            c.flag = hit;
            fx.push_back(c);
            // The kind "nothing" plays the part of a projectile the effects do not know, for which
            // the flight time is zero.
            return kind == "nothing" ? 0.0 : flight;
        };
        ActorFx::creature_attack = [this](Node* p, Node* g, const std::string& style, Vec2 a,
                                          Vec2 b, bool big) {
            FxCall c{"attack", p, style, a, b};
            c.flag = big;
            c.n = g == ground ? 1 : 0;
            fx.push_back(c);
        };
        ActorFx::flinch = [this](Node2D& body, Vec2 from, std::string_view prop, bool crit) {
            FxCall c{"flinch", &body, std::string(prop), from};
            c.flag = crit;
            fx.push_back(c);
        };
        ActorFx::dodge = [this](Node2D& body, Vec2 from, std::string_view prop) {
            fx.push_back({"dodge", &body, std::string(prop), from});
        };
    }
    // Just the kinds, in the order of the calls, so that one comparison covers both which effects
    // ran and their sequence.
    std::vector<std::string> fx_names() const {
        std::vector<std::string> out;
        for (const FxCall& c : fx)
            out.push_back(c.what);
        return out;
    }
    // The drawing commands of the view itself.
    static std::vector<DrawCommand> drawn(CreatureView* v) {
        // Asking for a redraw first makes the commands show the present state. The result is a
        // copy, so it stays valid whatever the view draws later.
        v->queue_redraw();
        return v->commands();
    }

    std::shared_ptr<Json> record;
    Node2D* layer = nullptr;
    Node2D* ground = nullptr;
    std::vector<FxCall> fx;
};

void expect_near(Vec2 got, Vec2 want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

}  // namespace

TEST_F(CreatureViewTest, ATypeMissingFromTheDataIsADrawnGreyBodyThatRunsOnDefaults) {
    CreatureView* v = make({{"t", "sumido"}, {"i", 12}, {"x", 2}, {"y", 5}});
    EXPECT_EQ(v->name(), "Creature_12");
    EXPECT_EQ(v->info, record);  // the very record Net keeps
    EXPECT_EQ(v->tile, Vec2i(2, 5));
    // A tile is 32 pixels wide and the view stands at its centre: 2 * 32 + 16 = 80 and 5 * 32 + 16
    // = 176.
    EXPECT_EQ(v->position(), Vec2(80, 176));
    EXPECT_EQ(v->display_name(), "sumido");
    EXPECT_EQ(v->name_label()->text(), "sumido");
    EXPECT_DOUBLE_EQ(v->step_sec(), 0.3);
    EXPECT_EQ(v->blood_kind(), "red");
    EXPECT_FALSE(v->ranged());
    EXPECT_EQ(v->tier(), "1");
    EXPECT_EQ(v->body(), nullptr);
    EXPECT_EQ(v->shadow(), nullptr);

    const auto cmds = drawn(v);
    // The order is the drawing order, from the back to the front. The sizes all follow from a
    // radius of 6: the shadow is 6 by 6 * 0.45 = 2.7, the body 6 by 6 * 0.8 = 4.8, and the outline
    // uses a radius of 7, so one pixel of it shows at the sides.
    ASSERT_EQ(cmds.size(), 5u);  // shadow, outline, body, two eyes
    EXPECT_EQ(cmds[0].color, Color(0, 0, 0, 0.35f));
    expect_near(cmds[0].a, {0, 3.6f});
    expect_near(cmds[0].b, {6, 2.7f});
    EXPECT_EQ(cmds[1].color, CreatureView::OUTLINE);
    expect_near(cmds[1].b, {7, 5.6f});
    EXPECT_EQ(cmds[2].color, Color::from_hex("888888"));
    expect_near(cmds[2].b, {6, 4.8f});
    // Facing south: the eyes sit below the centre, side by side, in the outline colour.
    expect_near(cmds[3].a, {-2.1f, 2.7f});
    expect_near(cmds[4].a, {2.1f, 2.7f});
    // The eyes lie 6 * 0.45 = 2.7 forward and 6 * 0.35 = 2.1 to either side, so turning the
    // creature swaps the roles of x and y.
    EXPECT_EQ(cmds[3].color, CreatureView::OUTLINE);
    EXPECT_FLOAT_EQ(cmds[3].b.x, 1.3f);

    // Without a body: no corpse, and the reactions do nothing.
    record_fx();
    v->leave_corpse(ground);
    EXPECT_EQ(ground->child_count(), 0u);
    v->hit_react({0, 0});
    v->dodge({0, 0});
    v->play_action("attack", 1.0);
    EXPECT_TRUE(fx.empty());
    EXPECT_EQ(v->action(), "");
}

TEST_F(CreatureViewTest, AnEliteOfTierThreeIsGoldHigherLargerAndRinged) {
    CreatureView* v = make({{"t", "lobo"}, {"el", 1}, {"x", 0}, {"y", 0}, {"d", "e"}});
    EXPECT_TRUE(v->is_elite());
    EXPECT_EQ(v->display_name(), "Lobo de elite");
    Label* name = v->name_label();
    EXPECT_EQ(name->text(), "Lobo de elite");
    EXPECT_EQ(name->theme_color("font_color"), CreatureView::ELITE_COLOR);
    // An ordinary creature on the ground has its name at -24, so an elite's stands 7 pixels
    // higher. The bar follows it 12 pixels below, at -31 + 12 = -19.
    EXPECT_EQ(name->offset(Side::TOP), -31.0f);
    // The label reaches equally far to both sides, which keeps a name of any usual length centred
    // over the creature.
    EXPECT_EQ(name->offset(Side::LEFT), -120.0f);
    EXPECT_EQ(name->offset(Side::RIGHT), 120.0f);
    EXPECT_EQ(name->theme_font_size("font_size"), 7.0f);
    EXPECT_EQ(name->theme_constant("outline_size"), 3.0f);
    EXPECT_FALSE(name->is_auto_translating());  // named once, in the language of the moment
    EXPECT_EQ(v->hp_bar_position(), Vec2(-10, -19));

    // The ring adds two commands in front of the usual five, so the body, at index 2 for a common
    // creature, is at index 4 here.
    const auto cmds = drawn(v);
    ASSERT_EQ(cmds.size(), 7u);
    // The ring under the feet, filled faintly and outlined.
    expect_near(cmds[0].a, {0, 11});
    expect_near(cmds[0].b, {15, 6.3f});
    EXPECT_EQ(cmds[0].color, CreatureView::ELITE_COLOR.with_alpha(0.22f));
    EXPECT_FALSE(cmds[1].filled);
    EXPECT_FLOAT_EQ(cmds[1].width, 1.5f);
    EXPECT_EQ(cmds[1].color, CreatureView::ELITE_COLOR.with_alpha(0.85f));
    // Tier 3 is 9.5 across, 1.2 times for an elite; its own colour; red eyes of an aggressor
    // looking east.
    expect_near(cmds[4].b, {11.4f, 9.12f});
    EXPECT_EQ(cmds[4].color, Color::from_hex("a05030"));
    // Looking east, forward is x: the eye lies 11.4 * 0.45 ahead and 11.4 * 0.35 to the side, the
    // same shares as for the creature facing south.
    expect_near(cmds[5].a, {11.4f * 0.45f, 11.4f * 0.35f});
    EXPECT_EQ(cmds[5].color, Color::from_rgba8(0xd0, 0x40, 0x40));
}

TEST_F(CreatureViewTest, NameColoursFollowTheTierAndFlyersCarryTheirNameHigher) {
    struct Case {
        const char* type;
        Color color;
        float top;
    };
    // Text and number tiers must lead to the same table, and a tier without an entry, here 7,
    // gives white. The crow's name stands 6 pixels higher, the same height by which flight lifts
    // its body.
    for (const Case c : std::initializer_list<Case>{
             {"rato", Color::from_rgba8(0xe8, 0xe4, 0xdc), -24.0f},
             {"corvo", Color::from_rgba8(0xe0, 0xa9, 0x3a), -30.0f},  // a number as tier
             {"lobo", Color::from_rgba8(0x7f, 0xc8, 0xe8), -24.0f},
             {"robo", Color::from_rgba8(0xc8, 0x90, 0xe8), -24.0f},
             {"alma", Color::from_rgba8(0xf0, 0x78, 0x50), -24.0f},
             {"chefe", Color::from_rgba8(0xe0, 0x60, 0x50), -24.0f},
             {"gigante", Color(1, 1, 1, 1), -24.0f},
         }) {
        SCOPED_TRACE(c.type);
        CreatureView* v = of(c.type);
        EXPECT_EQ(v->name_label()->theme_color("font_color"), c.color);
        EXPECT_EQ(v->name_label()->offset(Side::TOP), c.top);
        EXPECT_EQ(v->hp_bar_position(), Vec2(-10, c.top + 12));
    }
}

// A missing field takes its default: a step of 0.3 s, no range and red blood. The crow's 450 ms
// turn into 0.45 s, since the view counts in seconds.
TEST_F(CreatureViewTest, TypeReadersTakeTheirDefaults) {
    struct Case {
        const char* type;
        double step;
        bool ranged;
        const char* blood;
    };
    for (const Case c : std::initializer_list<Case>{{"rato", 0.3, false, "red"},
                                                    {"corvo", 0.45, false, "red"},
                                                    {"atirador", 0.3, true, "red"},
                                                    {"robo", 0.3, false, "oil"},
                                                    {"alma", 0.3, false, "spirit"}}) {
        SCOPED_TRACE(c.type);
        CreatureView* v = of(c.type);
        EXPECT_DOUBLE_EQ(v->step_sec(), c.step);
        EXPECT_EQ(v->ranged(), c.ranged);
        EXPECT_EQ(v->blood_kind(), c.blood);
    }
}

// The width is 20 pixels times the share left: 3 of 12 gives 20 * 0.25 = 5.
TEST_F(CreatureViewTest, TheBarShowsTheShareOfHitPointsLeft) {
    CreatureView* v = make({{"t", "rato"}, {"x", 0}, {"y", 0}, {"hp", 3}, {"hp_max", 12}});
    EXPECT_FLOAT_EQ(v->hp_bar_width(), 5.0f);
    struct Case {
        int64_t hp, max;
        float width;
    };
    // The share is held between none and all: 15 of 10 stays at 20, and -3 of 10 gives 0. A
    // maximum of zero or below must not lead to a division by zero: the results fit a maximum of
    // 1, so any hit points left fill the bar and none leave it empty.
    for (const Case c : std::initializer_list<Case>{
             {5, 0, 20}, {0, 0, 0}, {5, 10, 10}, {15, 10, 20}, {-3, 10, 0}, {1, -8, 20}}) {
        SCOPED_TRACE(testing::Message() << c.hp << "/" << c.max);
        v->set_hp(c.hp, c.max);
        EXPECT_FLOAT_EQ(v->hp_bar_width(), c.width);
    }
    // Drawn as a back of 20 x 3 with the bar over it.
    v->set_hp(5, 10);
    // The bar is a child that draws by itself, so its commands are read from it and not from the
    // view.
    auto* bar = dynamic_cast<CanvasItem*>(v->find_child("HpBar"));
    ASSERT_NE(bar, nullptr);
    const auto& cmds = bar->commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].rect, Rect2(0, 0, 20, 3));
    EXPECT_EQ(cmds[0].color, CreatureView::OUTLINE);
    EXPECT_EQ(cmds[1].rect, Rect2(0, 0, 10, 3));
    EXPECT_EQ(cmds[1].color, CreatureView::BAR_COLOR);
}

TEST_F(CreatureViewTest, WalkingGlidesToANeighbourAndSnapsFartherWritingTheFacing) {
    // The start is (112, 144). A step counts as a neighbour's when the squared distance is small:
    // the diagonal one, 2, glides, while two tiles in a line, 4, jump at once.
    CreatureView* v = of("rato", 3, 4);
    v->walk_to({4, 5}, "e", 0.4);  // a diagonal step: squared distance 2
    EXPECT_EQ(v->tile, Vec2i(4, 5));
    EXPECT_EQ((*record)["d"], "e");  // seen by every reader of the record
    EXPECT_TRUE(v->is_moving());
    EXPECT_EQ(v->walk_counter(), 1);
    // Tile and facing change with the call, but the picture is still at the start and moves only
    // as time passes.
    EXPECT_EQ(v->position(), Vec2(112, 144));
    // 208 ms of 400 is just over half the way, so the position is about 128.6 by 160.6; the
    // tolerance covers that.
    loop->run_for(208);
    expect_near(v->position(), {128, 160}, 1.5f);
    loop->run_for(208);
    EXPECT_EQ(v->position(), Vec2(144, 176));
    // Moving lasts the walk plus 0.1 s.
    loop->run_for(64);
    EXPECT_TRUE(v->is_moving());
    loop->run_for(48);
    EXPECT_FALSE(v->is_moving());

    v->walk_to({4, 7}, "s", 0.4);  // two away in a line: squared distance 4
    EXPECT_EQ(v->position(), Vec2(144, 240));
    EXPECT_EQ((*record)["d"], "s");
    // A jump raises the counter as well, so the frame shown changes with each move, whether it
    // glides or not.
    EXPECT_EQ(v->walk_counter(), 2);
    // Time passes to show that no glide is left running that could pull the creature away from
    // where it landed.
    loop->run_for(100);
    EXPECT_EQ(v->position(), Vec2(144, 240));

    // A move without a facing keeps the one the creature had.
    v->walk_to({4, 8}, "", 0.2);
    EXPECT_EQ((*record)["d"], "s");
}

TEST_F(CreatureViewTest, DashingMovesAnyDistanceInAQuarterSecondKeepingTheFacing) {
    CreatureView* v = make({{"t", "rato"}, {"x", 0}, {"y", 0}, {"d", "n"}});
    // Ten tiles are far beyond what a walk would glide over, yet the dash still passes through the
    // points between. The middle check only asks for a place on the way, so it does not depend on
    // how the speed is spread.
    v->dash_to({10, 0});
    EXPECT_EQ(v->tile, Vec2i(10, 0));
    EXPECT_EQ(v->position(), Vec2(16, 16));
    loop->run_for(112);
    EXPECT_GT(v->position().x, 100.0f);
    EXPECT_LT(v->position().x, 336.0f);
    loop->run_for(128);
    EXPECT_EQ(v->position(), Vec2(336, 16));
    EXPECT_EQ((*record)["d"], "n");
    EXPECT_TRUE(v->is_moving());  // 0.3 s counts as moving
    loop->run_for(96);
    EXPECT_FALSE(v->is_moving());

    // Snapping stops a running move for good.
    v->dash_to({0, 0});
    loop->run_for(48);
    v->snap_to({5, 5});
    loop->run_for(300);
    EXPECT_EQ(v->position(), Vec2(176, 176));
}

TEST_F(CreatureViewTest, TheBodyShowsTheStripOfItsFacingWithTheEastOneMirroredForTheWest) {
    art("rato", {"walk"}, {"south", "east"}, 4);
    art("rato", {"attack"}, {"south"}, 4);
    // There is no strip for the west, so the east one is used and flipped. An artist therefore
    // needs to draw only one of the two sides.
    CreatureView* v = make({{"t", "rato"}, {"x", 1}, {"y", 1}, {"d", "w"}});
    Sprite* body = v->body();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->is_centered());
    EXPECT_EQ(body->texture_filter(), TextureFilter::NEAREST);
    ASSERT_NE(v->shown_strip(), nullptr);
    EXPECT_EQ(v->shown_strip()->dir, "east");
    EXPECT_TRUE(body->is_flipped_h());
    // Standing still without an idle strip shows the first frame of the walk strip. The base
    // position comes from the frame size: -32 / 2 = -16 across and 17 - 32 = -15 down.
    EXPECT_EQ(body->region_rect(), Rect2(0, 0, 32, 32));
    // The frame is centred on the tile and its lower edge lies 17 px below it.
    EXPECT_EQ(v->base_position(), Vec2(-16, -15));
    // Beneath it the shadow, above it the label and the bar.
    EXPECT_EQ(v->child(0), v->shadow());
    EXPECT_EQ(v->child(1), body);
    // 32 * 0.42 is 13.44, below the least width of 14, so the minimum applies.
    EXPECT_FLOAT_EQ(v->shadow()->width(), 14.0f);  // 32 x 0.42 raised to the least width
    EXPECT_FLOAT_EQ(v->shadow()->foot_y(), 13.0f);
    EXPECT_TRUE(drawn(v).empty());  // a body draws no round figure

    // A step advances the walk strip by one frame; north has no strip: the set's first.
    v->walk_to({1, 0}, "n", 0.3);
    EXPECT_EQ(v->shown_strip()->dir, "south");
    EXPECT_FALSE(body->is_flipped_h());
    EXPECT_EQ(body->region_rect(), Rect2(32, 0, 32, 32));

    // An action without strips changes nothing; one with strips plays four frames.
    v->play_action("skill", 1.0);
    EXPECT_EQ(v->action(), "");
    v->play_action("attack", 0.4);
    EXPECT_EQ(v->action(), "attack");
    // Four frames over 0.4 s last 0.1 s each, so at 0.112 s frame 1 is shown. After 416 ms in all
    // the action has ended and its name is empty again.
    loop->run_for(112);  // 0.112 s of 0.4: the second of four frames
    EXPECT_EQ(v->action_frame(), 1);
    EXPECT_EQ(body->region_rect(), Rect2(32, 0, 32, 32));
    loop->run_for(304);
    EXPECT_EQ(v->action(), "");
}

TEST_F(CreatureViewTest, ScaleEliteAndFlightSizeAndLiftTheBody) {
    art("gigante", {"walk"}, {"south"}, 2, 64);
    art("corvo", {"walk"}, {"south"}, 2, 32);
    struct Case {
        const char* type;
        int el;
        float k;
        Vec2 base;
        float shadow;
    };
    // The scaled frame is placed by its lower edge: 64 * 1.5 = 96 gives -48 across and 17 - 96
    // down, and an elite's factor of 1.5 * 1.2 = 1.8 gives 115.2. The shadow stays at 96 * 0.42 =
    // 40.32 for both, so being an elite does not widen it. The crow is raised by a further 6
    // pixels.
    for (const Case c : std::initializer_list<Case>{
             {"gigante", 0, 1.5f, {-48, 17 - 96}, 40.32f},
             {"gigante", 1, 1.8f, {-57.6f, 17 - 115.2f}, 40.32f},
             {"corvo", 0, 1.0f, {-16, 17 - 32 - 6}, 14.0f},
         }) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.el);
        CreatureView* v = make({{"t", c.type}, {"el", c.el}, {"x", 0}, {"y", 0}});
        ASSERT_NE(v->body(), nullptr);
        expect_near(v->body()->scale(), {c.k, c.k});
        expect_near(v->base_position(), c.base);
        EXPECT_NEAR(v->shadow()->width(), c.shadow, 1e-3f);
    }
    CreatureView* tinted = of("gigante");
    EXPECT_EQ(tinted->body()->self_modulate(), Color::from_hex("80ff80"));
}

TEST_F(CreatureViewTest, AFlyerWithALongStripAnimatesWhileStandingAndBobsTwoPixels) {
    art("corvo", {"walk"}, {"south"}, 6);
    CreatureView* v = of("corvo");
    // The phase shifts the animation clock, so it is fixed here; the counts and the range of the
    // bobbing below would otherwise depend on it.
    v->_set_phase(0.0);
    float lowest = 0, highest = 0;
    int frames_seen = 0, last = -1;
    // Ninety frames of 16 ms are 1.44 s, which at ten pictures a second gives about 14 changes;
    // asking for 13 leaves room at the ends.
    for (int i = 0; i < 90; ++i) {
        loop->frame(16);
        lowest = std::min(lowest, v->bob());
        highest = std::max(highest, v->bob());
        if (v->walk_counter() != last) ++frames_seen;
        last = v->walk_counter();
        // The offset has to be a whole number, because the art is drawn without smoothing and
        // would look uneven between two pixels.
        EXPECT_EQ(v->bob(), std::round(v->bob()));
        EXPECT_EQ(v->body()->position(), v->base_position() + Vec2(0, v->bob()));
    }
    EXPECT_FALSE(v->is_moving());
    EXPECT_GE(frames_seen, 13);  // 10 frames a second for 1.44 s
    EXPECT_EQ(lowest, -2.0f);
    EXPECT_EQ(highest, 2.0f);
}

TEST_F(CreatureViewTest, AShortStripStandsStillAndDropsAPixelNowAndThen) {
    art("rato", {"walk"}, {"south"}, 4);
    CreatureView* v = of("rato");
    v->_set_phase(0.0);
    bool dropped = false, rested = false;
    // 150 frames of 16 ms are 2.4 s, long enough to see both the rest and the drop. The counter
    // must not move in that time, as a strip this short is kept for walking.
    for (int i = 0; i < 150; ++i) {
        loop->frame(16);
        EXPECT_EQ(v->walk_counter(), 0);
        (v->bob() == 1.0f ? dropped : rested) = true;
        EXPECT_TRUE(v->bob() == 0.0f || v->bob() == 1.0f);
    }
    EXPECT_TRUE(dropped && rested);
    // While moving a strip of four frames shows one frame per half step.
    v->walk_to({3, 5}, "s", 0.6);
    loop->run_for(320);
    // Half of the default step of 0.3 s is 0.15 s, and the picture comes from the view's own clock
    // rather than from the start of the walk, so the test computes it from the same clock.
    EXPECT_EQ(v->walk_counter(), static_cast<int>(std::floor(v->clock() / 0.15)));
}

TEST_F(CreatureViewTest, IdleStripsPlayFourFramesOncePerPeriodAndGiveWayToWalking) {
    art("rato", {"walk", "idle"}, {"south"}, 4);
    CreatureView* v = of("rato");
    v->_set_phase(0.0);  // the period is then 1.5 + 0 + 0.8 = 2.3 s
    const auto idle_south = GameData::instance().art("creatures", "rato_idle_south.png");
    struct Case {
        int64_t until_ms;
        int frame;
    };
    // Each frame lasts 0.2 s, so the four take 0.8 s and then frame 0 stays until the period of
    // 2.3 s is over. At 2512 ms the second round is 212 ms old, which is frame 1.
    for (const Case c : std::initializer_list<Case>{
             {96, 0}, {304, 1}, {496, 2}, {704, 3}, {896, 0}, {2000, 0}, {2512, 1}}) {
        SCOPED_TRACE(c.until_ms);
        // The millisecond taken off keeps rounding in the clock from adding one more frame.
        while (v->clock() * 1000 < c.until_ms - 1)
            loop->frame(16);
        EXPECT_EQ(v->idle_frame(), c.frame);
        EXPECT_EQ(v->shown_strip()->texture, idle_south);
        EXPECT_EQ(v->body()->region_rect().position.x, 32.0f * c.frame);
    }
    EXPECT_EQ(v->bob(), 0.0f);  // creatures with idle strips do not bob
    v->walk_to({3, 5}, "s", 0.5);
    loop->frame(16);
    // A value of -1 means that no idle frame is shown, so the walk strip has taken over at once.
    EXPECT_EQ(v->idle_frame(), -1);
}

TEST_F(CreatureViewTest, LungingTurnsOnlyAStandingCreatureAndJabsTheDrawingOffset) {
    art("rato", {"walk"}, {"south", "north", "east", "west"}, 4);
    CreatureView* v = make({{"t", "rato"}, {"x", 0}, {"y", 0}, {"d", "s"}});
    struct Case {
        Vec2 toward;
        const char* facing;
    };
    // The longer axis decides the facing, so (10, 3) is east. When both are equal the vertical one
    // wins: (5, -5) turns north and (-5, 5) south.
    for (const Case c : std::initializer_list<Case>{
             {{10, 3}, "e"}, {{-10, 3}, "w"}, {{5, -5}, "n"}, {{-5, 5}, "s"}, {{0, -1}, "n"}}) {
        SCOPED_TRACE(c.facing);
        v->lunge(v->position() + c.toward);
        EXPECT_EQ((*record)["d"], c.facing);
    }
    v->lunge(v->position());  // no direction: nothing
    EXPECT_EQ((*record)["d"], "n");

    // (30, 40) has a length of 50, so the direction is (0.6, 0.8). The jab goes out 4 pixels in 70
    // ms and comes back, so after 64 ms it is near 3.7 pixels and after 224 ms the offset is zero
    // again.
    v->lunge(v->position() + Vec2(30, 40));
    loop->run_for(64);
    EXPECT_NEAR(v->body()->offset().length(), 4.0f * 64 / 70, 1.0f);
    expect_near(v->body()->offset().normalized(), {0.6f, 0.8f});
    loop->run_for(160);
    EXPECT_EQ(v->body()->offset(), Vec2(0, 0));

    // A creature on its way looks where it walks; turning it for the jab would show it going
    // sideways.
    v->walk_to({1, 0}, "e", 0.5);
    v->lunge(v->position() + Vec2(0, -50));
    EXPECT_EQ((*record)["d"], "e");  // a moving creature keeps its facing
}

TEST_F(CreatureViewTest, ShotsPickTheirEffectsByKindAndReturnTheFlightTime) {
    record_fx(0.3);
    art("atirador", {"walk", "attack"}, {"south"}, 4);
    CreatureView* v = of("atirador", 3, 4);  // at (112, 144)
    const Vec2 target(200, 144);
    struct Case {
        const char* kind;
        std::vector<std::string> effects;
        float rise;
    };
    // The shot comes last in each list, so fx.back() is the flight itself. A laser leaves 14
    // pixels above the creature's position and the others 8, while the target is hit 6 above its
    // own point: 144 - 6 = 138.
    for (const Case& c : std::initializer_list<Case>{
             {"", {"burst", "fire"}, 14},  // the type's own: laser
             {"laser", {"burst", "fire"}, 14},
             {"bullet", {"play", "smoke", "casing", "fire"}, 8},
             {"sniper", {"play", "smoke", "casing", "fire"}, 8},
             {"arrow", {"fire"}, 8},
         }) {
        SCOPED_TRACE(c.kind);
        fx.clear();
        EXPECT_DOUBLE_EQ(v->shoot_at(target, layer, false, c.kind), 0.3);
        EXPECT_EQ(fx_names(), c.effects);
        const FxCall& shot = fx.back();
        EXPECT_EQ(shot.parent, layer);
        EXPECT_EQ(shot.a, Vec2(112, 144 - c.rise));
        EXPECT_EQ(shot.b, Vec2(200, 138));
        EXPECT_FALSE(shot.flag);
        EXPECT_EQ(v->action(), "attack");
        EXPECT_EQ((*record)["d"], "e");
    }
    fx.clear();
    v->shoot_at(target, layer, true, "laser");
    EXPECT_EQ(fx[0].color, Color::from_rgba8(0xff, 0x50, 0x40));
    EXPECT_EQ(fx[0].n, 3);
    EXPECT_FLOAT_EQ(fx[0].speed, 25.0f);
    EXPECT_FLOAT_EQ(fx[0].life, 0.12f);
    fx.clear();
    v->shoot_at(target, layer, true, "bullet");
    EXPECT_EQ(fx[0].name, "muzzle_flash.png");
    EXPECT_EQ(fx[0].z, 6);
    // The flash is given the direction of the shot, from the muzzle to the raised target: (200 -
    // 112, 138 - 136) = (88, 2).
    EXPECT_EQ(fx[0].b, Vec2(200, 138) - Vec2(112, 136));
    // A kind the projectiles do not know hits at once; so does a shot without the library,
    // and a drawn creature still shoots.
    EXPECT_DOUBLE_EQ(v->shoot_at(target, layer, true, "nothing"), 0.0);
    // Without effect functions nothing flies, so the time is zero and whoever waits for the impact
    // goes on at once. The recorders are put back afterwards for the last check.
    ActorFx::reset();
    EXPECT_DOUBLE_EQ(v->shoot_at(target, layer), 0.0);
    record_fx(0.3);
    CreatureView* drawn_one = of("rato");
    EXPECT_DOUBLE_EQ(drawn_one->shoot_at(target, layer), 0.3);
    // The rat names no projectile and none was passed, so "bullet" is the default.
    EXPECT_EQ(fx.back().name, "bullet");
}

TEST_F(CreatureViewTest, MeleeAttacksUseTheTypesStyleLargeForBossesAndBigTypes) {
    record_fx();
    struct Case {
        const char* type;
        const char* style;
        bool big;
    };
    // A type without "attack_fx" bites. The large form comes either from being a boss or from the
    // type's scale, here 1.5, so the two big cases reach it by different ways.
    for (const Case c : std::initializer_list<Case>{
             {"rato", "bite", false}, {"chefe", "zap", true}, {"gigante", "bite", true}}) {
        SCOPED_TRACE(c.type);
        fx.clear();
        CreatureView* v = of(c.type, 1, 1);
        v->attack_at(Vec2(80, 48), layer, ground);
        ASSERT_EQ(fx_names(), std::vector<std::string>{"attack"});
        EXPECT_EQ(fx[0].name, c.style);
        EXPECT_EQ(fx[0].flag, c.big);
        EXPECT_EQ(fx[0].a, Vec2(48, 48));
        EXPECT_EQ(fx[0].b, Vec2(80, 48));
        EXPECT_EQ(fx[0].parent, layer);
        EXPECT_EQ(fx[0].n, 1);  // the ground layer came along
    }
}

TEST_F(CreatureViewTest, ReactionsMoveTheBodysDrawingOffset) {
    record_fx();
    art("rato", {"walk"}, {"south"}, 4);
    CreatureView* v = of("rato");
    v->hit_react({1, 2}, true);
    v->dodge({3, 4});
    ASSERT_EQ(fx_names(), (std::vector<std::string>{"flinch", "dodge"}));
    EXPECT_EQ(fx[0].parent, v->body());
    // The reactions move the drawing offset and leave the position alone, because bobbing writes
    // the position on every frame and would undo them.
    EXPECT_EQ(fx[0].name, "offset");
    EXPECT_TRUE(fx[0].flag);
    EXPECT_EQ(fx[1].a, Vec2(3, 4));
}

TEST_F(CreatureViewTest, AToppledCorpseFallsToItsSideDarkensAndFades) {
    art("rato", {"walk"}, {"south", "east"}, 4);
    struct Case {
        const char* facing;
        float side;
    };
    for (const Case c : std::initializer_list<Case>{{"w", -1.0f}, {"e", 1.0f}}) {
        SCOPED_TRACE(c.facing);
        CreatureView* v = make({{"t", "rato"}, {"x", 2}, {"y", 2}, {"d", c.facing}});
        // Without a layer to lie on nothing happens, and the call must not use up the corpse
        // either: the next one still leaves exactly one.
        v->leave_corpse(nullptr);
        v->leave_corpse(ground);
        ASSERT_EQ(ground->child_count(), 1u);
        auto* holder = dynamic_cast<Node2D*>(ground->child(0));
        ASSERT_NE(holder, nullptr);
        // The holder sits at the feet so that it turns around them when it falls. The picture
        // inside is shifted to make up for this, and the corpse begins exactly where the living
        // body stood.
        EXPECT_EQ(holder->position(), v->position() + Vec2(0, 14));  // at the feet
        auto* copy = dynamic_cast<Sprite*>(holder->child(0));
        ASSERT_NE(copy, nullptr);
        // It looks exactly like the living body.
        EXPECT_EQ(copy->texture(), v->body()->texture());
        EXPECT_EQ(copy->region_rect(), v->body()->region_rect());
        EXPECT_EQ(copy->is_flipped_h(), v->body()->is_flipped_h());
        EXPECT_EQ(holder->position() + copy->position(), v->position() + v->base_position());

        loop->run_for(304);
        // The fall goes toward the side the creature faced: a quarter turn to the left for west
        // and to the right for east.
        EXPECT_NEAR(holder->rotation(), c.side * std::numbers::pi_v<float> / 2.0f, 1e-4f);
        loop->run_for(560);
        EXPECT_EQ(holder->modulate(), Color(0.6f, 0.55f, 0.55f, 1.0f));
        // That is 3264 ms after the death, and the corpse is still fully opaque. At 4464 ms it has
        // faded and removed itself, which also leaves the ground empty for the second case.
        loop->run_for(2400);  // lies still for 2.5 s
        ASSERT_EQ(ground->child_count(), 1u);
        EXPECT_FLOAT_EQ(holder->modulate().a, 1.0f);
        loop->run_for(1200);
        EXPECT_EQ(ground->child_count(), 0u);
        v->queue_free();
    }
}

TEST_F(CreatureViewTest, DeathStripsPlayFourFramesOnAStillHolder) {
    art("rato", {"walk"}, {"south", "east"}, 4);
    art("rato", {"die"}, {"east"}, 5, 48);
    CreatureView* v = make({{"t", "rato"}, {"x", 2}, {"y", 2}, {"d", "w"}});
    // The strip has five frames of 48, so it is 240 wide, but the playback stops at the fourth.
    // With 0.55 s for four frames, 304 ms is frame 2, at 2 * 48 = 96; after 608 ms it rests on
    // frame 3, at 144.
    v->leave_corpse(ground);
    auto* holder = dynamic_cast<Node2D*>(ground->child(0));
    auto* copy = dynamic_cast<Sprite*>(holder->child(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->texture()->width(), 240);  // the east die strip, mirrored for the west
    EXPECT_TRUE(copy->is_flipped_h());
    EXPECT_EQ(copy->region_rect(), Rect2(0, 0, 48, 48));
    EXPECT_EQ(copy->self_modulate(), Color(1, 1, 1, 1));
    loop->run_for(304);
    EXPECT_EQ(copy->region_rect().position.x, 96.0f);  // frame 2 of 0..3 over 0.55 s
    loop->run_for(304);
    EXPECT_EQ(copy->region_rect().position.x, 144.0f);
    // The strip already shows the fall, so turning the holder too would make the body fall twice.
    EXPECT_EQ(holder->rotation(), 0.0f);
    EXPECT_EQ(holder->modulate(), Color(0.75f, 0.7f, 0.7f, 1.0f));
    loop->run_for(3600);
    EXPECT_EQ(ground->child_count(), 0u);
}

TEST_F(CreatureViewTest, ASpiritRisesPaleAndGoesInUnderASecond) {
    art("alma", {"walk"}, {"south"}, 4);
    CreatureView* v = of("alma");
    v->leave_corpse(ground);
    auto* holder = dynamic_cast<Node2D*>(ground->child(0));
    const Vec2 start = holder->position();
    // At 448 ms it has risen by 6 pixels and grown wider and flatter; at 928 ms the holder is
    // gone. It does not lie on the ground for seconds as other corpses do.
    loop->run_for(448);
    EXPECT_NEAR(holder->position().y, start.y - 6.0f, 0.5f);
    expect_near(holder->scale(), {1.15f, 0.8f}, 0.02f);
    loop->run_for(480);
    EXPECT_EQ(ground->child_count(), 0u);
}

TEST_F(CreatureViewTest, AnOilWreckPuffsFourTimesWhileItLasts) {
    record_fx();
    art("robo_art", {"walk"}, {"south"}, 4);
    CreatureView* v = of("robo");
    ASSERT_NE(v->body(), nullptr);  // found through the type's "art"
    v->leave_corpse(ground);
    auto* holder = dynamic_cast<Node2D*>(ground->child(0));
    // One second covers the first two puffs of the four. Each smoke must go to the ground layer
    // and not to the holder, and drift straight up.
    loop->run_for(1000);
    int smokes = 0;
    for (const FxCall& c : fx) {
        if (c.what == "smoke") {
            ++smokes;
            EXPECT_EQ(c.parent, ground);
            EXPECT_EQ(c.b, Vec2(0, -1));
        }
        if (c.what == "burst") {
            EXPECT_EQ(c.color, Color::from_rgba8(0xff, 0xd0, 0x60));
            EXPECT_EQ(c.n, 3);
            EXPECT_FLOAT_EQ(c.speed, 60.0f);
            EXPECT_FLOAT_EQ(c.life, 0.2f);
        }
    }
    EXPECT_EQ(smokes, 2);  // at 0.3 and 0.8 s
    // The wreck goes early: no more puffs.
    auto gone = ground->remove_child(holder);
    gone.reset();
    loop->run_for(1500);
    EXPECT_EQ(fx.size(), 4u);
}

TEST_F(CreatureViewTest, BurningBodiesCarryUpToSixFlamesUnlessEffectsAreOff) {
    art("brasa", {"walk"}, {"south"}, 4, 64);
    // The strip holds four flame frames of 16 by 16 side by side; the frame count and the
    // horizontal scale checked below rest on that.
    picture("fx/amb_chama_pequena.png", 64, 16);
    CreatureView* v = of("brasa");
    ASSERT_NE(v->body(), nullptr);
    std::vector<Sprite*> flames;
    for (const auto& c : v->body()->children()) {
        if (auto* s = dynamic_cast<Sprite*>(c.get())) flames.push_back(s);
    }
    // The type asks for nine flames, and six is the most a body gets. Their places are shares of
    // the frame, so they fit any size of art: the first is at 0.4 * 64 across and 0.42 * 64 down.
    ASSERT_EQ(flames.size(), 6u);
    expect_near(flames[0]->position(), {0.4f * 64, 0.42f * 64});
    expect_near(flames[5]->position(), {0.64f * 64, 0.6f * 64});
    const float sc = 64.0f / 72.0f * 0.85f;
    EXPECT_NEAR(flames[0]->scale().y, sc, 1e-5f);
    EXPECT_NEAR(flames[2]->scale().y, sc * 0.7f, 1e-5f);
    // The shader shows one of the four frames across the whole sprite, so the width is scaled to a
    // quarter; without that the flame would be four times too wide.
    EXPECT_NEAR(flames[0]->scale().x * 4.0f, sc, 1e-5f);  // one frame of four wide
    ASSERT_NE(flames[0]->material(), nullptr);
    EXPECT_EQ(flames[0]->material()->shader(), "anim_strip_lit");
    EXPECT_FLOAT_EQ(flames[0]->material()->param_float("frames"), 4.0f);
    EXPECT_FLOAT_EQ(flames[0]->material()->param_float("fps"), 13.0f);
    // Each flame has a material of its own, so that a parameter set on one does not change its
    // neighbours.
    EXPECT_NE(flames[0]->material(), flames[1]->material());
    EXPECT_FLOAT_EQ(flames[0]->self_modulate().a, 0.92f);

    // The level is changed before the second creature is made, because flames and shadow are added
    // when the body is built. TearDown() takes the setting back for the next test.
    SceneFx::set_level(SceneFx::OFF);
    CreatureView* plain = of("brasa");
    EXPECT_EQ(plain->body()->child_count(), 0u);
    EXPECT_EQ(plain->shadow(), nullptr);
}
