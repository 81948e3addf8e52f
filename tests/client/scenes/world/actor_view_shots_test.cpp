// The actor views set off the shot and creature-attack effects through the slots that the
// effects install at start: a creature's shot flies for its flight time and its blow is drawn in
// its type's manner, a player's shotgun fans pellets and a bow shoots an arrow.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "client/scenes/world/creature_view.h"
#include "client/scenes/world/player_view.h"
#include "client/scripts/actor_fx.h"
#include "client/scripts/combat_fx.h"
#include "client/scripts/creature_fx.h"
#include "client/scripts/fx_node.h"
#include "client/scripts/fx_sparks.h"
#include "client/scripts/projectile_fx.h"
#include "engine/core/scene_tree.h"
#include "tests/client/scripts/char_art_fixture.h"

namespace {

class ActorViewShots : public CharArtFixture {
  protected:
    void SetUp() override {
        CharArtFixture::SetUp();
        write("creatures.json", R"({"creatures": [
            {"id": "bandido", "name": "Bandido", "projectile": "bullet", "range": 4},
            {"id": "mago", "name": "Mago", "projectile": "laser", "range": 4},
            {"id": "vespa", "name": "Vespa", "attack_fx": "sting"},
            {"id": "golem", "name": "Golem", "attack_fx": "slam", "scale": 1.5}]})");
        write("items.json", R"({"items": [
            {"id": "espingarda_1", "family": "espingarda"},
            {"id": "arco_1", "family": "arco", "ammo": "flecha"}]})");
        GameData::instance().load();
        ActorFx::reset();
        CombatFx::install_hooks();
        ProjectileFx::install_hooks();
        CreatureFx::install_hooks();
        layer = SceneTree::instance().root()->add<Node2D>("Actors");
        ground = SceneTree::instance().root()->add<Node2D>("Lots");
    }
    void TearDown() override {
        ActorFx::reset();
        CharArtFixture::TearDown();
    }
    CreatureView* creature(const char* type, int x, int y) {
        auto v = CreatureView::create(
            std::make_shared<Json>(Json{{"t", type}, {"i", 5}, {"x", x}, {"y", y}}));
        return static_cast<CreatureView*>(layer->add_child(std::move(v)));
    }
    std::vector<ProjectileFx*> shots() {
        std::vector<ProjectileFx*> out;
        for (const auto& c : layer->children())
            if (auto* p = dynamic_cast<ProjectileFx*>(c.get()); p && !p->is_queued_for_deletion())
                out.push_back(p);
        return out;
    }

    Node2D* layer = nullptr;
    Node2D* ground = nullptr;
};

}  // namespace

TEST_F(ActorViewShots, ACreaturesShotFliesItsTypesProjectileOrTheOneItsHitNames) {
    CreatureView* gunman = creature("bandido", 2, 2);  // stands at (80, 80)
    const double secs = gunman->shoot_at({80 + 270, 80}, layer);
    // 8 px up out of the creature, 6 px up into the target: about 270 px at 900 px/s.
    EXPECT_NEAR(secs, 0.3, 1e-4);
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_EQ(shots()[0]->kind(), "bullet");
    EXPECT_EQ(shots()[0]->from(), Vec2(80, 72));
    EXPECT_EQ(shots()[0]->to(), Vec2(350, 74));

    CreatureView* mage = creature("mago", 2, 2);
    mage->shoot_at({80, 80 + 150}, layer, false);
    EXPECT_EQ(shots().back()->kind(), "laser");
    EXPECT_EQ(shots().back()->from(), Vec2(80, 66));
    // A kind the view is given wins over its type's.
    EXPECT_NEAR(gunman->shoot_at({80 + 38, 80}, layer, true, "arrow"), 0.1, 1e-3);
    EXPECT_EQ(shots().back()->kind(), "arrow");
}

TEST_F(ActorViewShots, ACreaturesBlowIsDrawnInItsTypesMannerAndBigWhenItIsLarge) {
    CreatureView* wasp = creature("vespa", 2, 2);
    wasp->attack_at({112, 80}, layer, ground);
    size_t painters = 0;
    for (const auto& c : layer->children())
        if (dynamic_cast<FxNode*>(c.get())) ++painters;
    EXPECT_EQ(painters, 1u);  // the stinger

    CreatureView* golem = creature("golem", 2, 2);
    golem->attack_at({112, 80}, layer, ground);
    bool big_ring = false;
    for (int ms = 0; ms < 400 && !big_ring; ms += 10) {
        loop->frame(10);
        for (const auto& c : layer->children())
            if (auto* s = dynamic_cast<FxSparks*>(c.get()); s && s->ring_radius() > 18.5f)
                big_ring = true;
    }
    EXPECT_TRUE(big_ring);  // a slam of a large creature rings out past 18 px
}

TEST_F(ActorViewShots, APlayersShotgunFansPelletsAndItsBowShootsAnArrow) {
    PlayerView* me = static_cast<PlayerView*>(
        layer->add_child(PlayerView::create({{"session_id", "a"}, {"x", 2}, {"y", 2}}, true)));
    me->set_held("espingarda_1");
    EXPECT_GT(me->shoot_towards({240, 80}, layer), 0.0);
    EXPECT_EQ(shots().size(), 5u);
    for (ProjectileFx* p : shots())
        EXPECT_EQ(p->kind(), "pellet");
    for (ProjectileFx* p : shots())
        p->queue_free();
    loop->frame(1);
    me->set_held("arco_1");
    EXPECT_GT(me->shoot_towards({240, 80}, layer), 0.0);
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_EQ(shots()[0]->kind(), "arrow");
}
