#pragma once
// Automatic play over a fake world screen, with the data tables and the language loaded, full
// health and the manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "client/core/net.h"
#include "client/scenes/world/auto_play.h"
#include "client/scenes/world/auto_play_host.h"
#include "client/scripts/exploration.h"
#include "client/scripts/map_loader.h"
#include "client/scripts/zone_map.h"
#include "engine/core/clock.h"
#include "tests/client/scenes/world/fake_auto_host.h"
#include "tests/support/test_loop.h"

class AutoPlayFixture : public testing::Test {
  protected:
    void SetUp() override {
        GameData::instance().load();
        Lang::instance().start();
        Lang::instance().set_language("pt", false);
        Net::instance().my_stats = Json{{"hp", 100}, {"hp_max", 100}, {"range", 1}};
        Net::instance().my_step_ms = 200;
        Net::instance().depleted.clear();
        host.open_map(60, 40);
        host.me = Vec2i{30, 20};
    }
    // Automatic play made now, with the shipped tuning.
    AutoPlay& make() {
        autoplay = std::make_unique<AutoPlay>(host);
        autoplay->changed.connect([this] { ++changes; });
        return *autoplay;
    }
    // One decision: the clock moves on by one tick first.
    void decide() {
        loop.run_for(autoplay->tuning().tick_ms, autoplay->tuning().tick_ms);
        autoplay->tick();
    }

    TestLoop loop;
    FakeAutoHost host;
    std::unique_ptr<AutoPlay> autoplay;
    int changes = 0;
};
