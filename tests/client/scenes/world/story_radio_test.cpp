// The story object locator: the beeps by distance and by whether the walkie-talkie is worn (heard
// through the recording sound device), the gadget's visibility and bars, the pick-up text around
// the object, the object entries and their defaults, the antenna range and the light masks.
#include "client/scenes/world/story_radio.h"

#include <cmath>
#include <string>
#include <vector>

#include "client/core/net.h"
#include "client/scenes/world/gadget.h"
#include "engine/core/clock.h"
#include "engine/render/image.h"
#include "tests/client/scripts/sound_fixture.h"

namespace {

// The three steps have the indexes 0 to 2. The antenna step a1_radio is index 1, so the longer
// range of 20 applies from step 2 on.
constexpr const char* STORY = R"({
  "acts": [{"id": "ato_1", "steps": [{"id": "a1_chegada"}, {"id": "a1_radio"}, {"id": "a1_fim"}]}],
  "radio": {"antenna_after": "a1_radio", "range": 10, "range_antenna": 20,
            "beep_slow_s": 1.6, "beep_fast_s": 0.12},
  "objects": {"caixa": {"pick": "Pegar a caixa", "beep": "crate_beep"},
              "radio": {"art": "radio_velho", "pick": "Pegar o rádio", "beep": "box_beep"}}})";

constexpr Vec2i OBJECT{20, 12};

class StoryRadioTest : public SoundFixture {
  protected:
    void SetUp() override {
        SoundFixture::SetUp();
        put_data("shared/data/story.json", STORY);
        put_sfx("box_beep", 1);
        put_sfx("crate_beep", 1);
        GameData::instance().load();
        // The manual clock holds for the whole process, so TearDown has to switch back to real
        // time.
        Clock::set_manual();
        Net& net = Net::instance();
        net.zone_id = "floresta";
        net.story = Json{{"kind", "find"}, {"step", 1},     {"zone", "floresta"},
                         {"x", OBJECT.x},  {"y", OBJECT.y}, {"obj", "radio"}};
        worn(true);
        radio = SceneTree::instance().root()->add<StoryRadio>();
        gadget = SceneTree::instance().root()->add<Gadget>();
        radio->set_gadget(gadget);
        // Reads me at each call, so a test moves the player by assigning to it. It starts as
        // NO_TILE, which means no player.
        radio->me_tile = [this] { return me; };
    }
    void TearDown() override {
        SceneTree::instance().reset();
        Net::reset();
        Clock::set_real();
        SoundFixture::TearDown();
    }
    // The walkie-talkie in the tool slot, in another slot, in the bag, or not at all.
    void worn(bool in_tool_slot, const char* slot = "ferramenta") {
        Json row{{"id", 7}, {"item_id", "walkie_talkie"}, {"qty", 1}, {"location", "bag"}};
        if (in_tool_slot) {
            row["location"] = "equipped";
            row["equip_slot"] = slot;
        }
        Net::instance().inventory = Json::array({row});
    }
    // Runs the locator in steps of dt for `seconds`; returns the times of the beeps.
    std::vector<double> run(double seconds, double dt = 0.002) {
        std::vector<double> beeps;
        double t = 0;
        // The clock moves by 2 in each step whatever dt is, in line with the default of 0.002. A
        // caller passing another dt would change the time given to process and leave the clock's
        // pace as it is.
        for (int i = 0; t < seconds; ++i) {
            Clock::advance(2);
            radio->process(dt);
            t += dt;
            // A beep sets the timer to exactly 0 and lights the flash, which is still above 0.98
            // when the same step ends. The timer alone proves nothing, since it is also 0 while
            // there is no player.
            if (radio->beep_timer() == 0.0 && radio->flash() > 0.98) beeps.push_back(t);
        }
        return beeps;
    }
    std::vector<RecordingDevice::Event> beeps_heard(const std::string& sound = "box_beep") const {
        std::vector<RecordingDevice::Event> out;
        for (const auto& e : plays())
            if (e.stream.find(sound) != std::string::npos) out.push_back(e);
        return out;
    }

    StoryRadio* radio = nullptr;
    Gadget* gadget = nullptr;
    Vec2i me = StoryRadio::NO_TILE;
};

TEST_F(StoryRadioTest, TheBeepsQuickenAndGrowLouderWithNearnessWhileWorn) {
    struct Case {
        const char* what;
        Vec2i tile;
        bool worn;
        double period;  // 0: silent
        double db;
        int bars;
        bool gadget;
    };
    const double vol = Sound::sfx_volume();
    // Nearness falls evenly from 1 on the tile to 0 at the range of 10. The offset (6, 8) is
    // sqrt(36 + 64) = 10 tiles away and still heard. At 5 tiles nearness is 0.5: the period uses
    // its square, 1.6 - 1.48 * 0.25 = 1.23 s, while the loudness uses it as it is, -6 + 4 * 0.5 =
    // -4 dB.
    for (const Case& c : std::initializer_list<Case>{
             {"on the tile", OBJECT, true, 0.12, -2.0, 5, true},
             {"at the range", OBJECT + Vec2i{6, 8}, true, 1.6, -6.0, 1, true},
             {"halfway", OBJECT + Vec2i{5, 0}, true, 1.6 + (0.12 - 1.6) * 0.25, -4.0, 3, true},
             {"one farther", OBJECT + Vec2i{11, 0}, true, 0, 0, 0, true},
             {"in the bag", OBJECT, false, 0, 0, 0, false},
         }) {
        SCOPED_TRACE(c.what);
        worn(c.worn);
        me = c.tile;
        rec->clear_events();
        // Two and a half periods have room for at least two beeps. The silent cases run 4.0 s,
        // which is 2.5 times the slowest period, so even a slow beep would be noticed.
        const std::vector<double> beeps = run(c.period > 0 ? c.period * 2.5 : 4.0);
        settle();
        if (c.period > 0) {
            ASSERT_GE(beeps.size(), 2u);
            // The gap between two beeps is measured, not the time of the first, because the timer
            // carries over from the case before. The tolerance of 0.005 leaves room for two steps
            // of 0.002.
            EXPECT_NEAR(beeps[1] - beeps[0], c.period, 0.005);
            const auto heard = beeps_heard();
            ASSERT_FALSE(heard.empty());
            EXPECT_NEAR(heard.front().gain_db, sfx_db(vol, c.db), 0.01);
            EXPECT_DOUBLE_EQ(heard.front().pitch, 1.0);
        } else {
            EXPECT_TRUE(beeps.empty());
            EXPECT_TRUE(beeps_heard().empty());
        }
        EXPECT_EQ(StoryRadio::lit_bars(gadget->near), c.bars);
        EXPECT_EQ(gadget->is_visible(), c.gadget);
        EXPECT_EQ(StoryRadio::hint_text().empty(), c.worn);
    }
}

TEST_F(StoryRadioTest, WornElsewhereIsNotWornAndLeavingTheRangeKeepsTheTimer) {
    // The item worn in another slot counts as owned but does not work. With no item at all it is
    // neither, and the hint goes away, since there is nothing to equip.
    worn(true, "mao");
    EXPECT_FALSE(StoryRadio::works());
    EXPECT_TRUE(StoryRadio::owned_not_equipped());
    Net::instance().inventory = Json::array();
    EXPECT_FALSE(StoryRadio::owned_not_equipped());
    EXPECT_TRUE(StoryRadio::hint_text().empty());

    worn(true);
    // At 9 of 10 tiles nearness is 0.1 and the period about 1.585 s, so half a second ends in
    // mid-count, before a beep can reset the timer.
    me = OBJECT + Vec2i{9, 0};
    run(0.5);
    const double kept = radio->beep_timer();
    EXPECT_GT(kept, 0.4);
    me = OBJECT + Vec2i{12, 0};
    run(0.5);
    // Exact equality: out of range the timer stands still, neither running on nor starting over.
    EXPECT_DOUBLE_EQ(radio->beep_timer(), kept);
    // Without a player the timer starts over.
    me = StoryRadio::NO_TILE;
    run(0.01);
    EXPECT_DOUBLE_EQ(radio->beep_timer(), 0.0);
}

TEST_F(StoryRadioTest, AnObjectInAnotherZoneIsNeitherHeardNorPickedButTheGadgetShows) {
    Net::instance().zone_id = "cidade";
    me = OBJECT;
    run(1.0);
    EXPECT_TRUE(beeps_heard().empty());
    EXPECT_FALSE(StoryRadio::target());
    EXPECT_EQ(StoryRadio::pick_text(OBJECT), "");
    // Being shown and having bars are separate matters. A "find" step with the walkie-talkie worn
    // keeps the gadget on the screen, and the foreign zone only empties its bars.
    EXPECT_TRUE(gadget->is_visible());
    EXPECT_EQ(StoryRadio::lit_bars(gadget->near), 0);
    // Another kind of step hides it.
    Net::instance().story["kind"] = "talk";
    run(0.01);
    EXPECT_FALSE(gadget->is_visible());
}

TEST_F(StoryRadioTest, ThePickTextIsOfferedOnTheObjectsTileAndTheEightAroundIt) {
    for (bool on : {true, false}) {
        worn(on);
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                SCOPED_TRACE(testing::Message() << on << " " << dx << "," << dy);
                // Diagonals count as near, so 9 of the 25 tiles offer the text. The outer loop
                // shows that picking up does not depend on wearing the walkie-talkie.
                const bool near = std::abs(dx) <= 1 && std::abs(dy) <= 1;
                EXPECT_EQ(StoryRadio::pick_text(OBJECT + Vec2i{dx, dy}),
                          near ? "Pegar o rádio" : "");
            }
        }
    }
    // A record without a tile gives nothing to find.
    Net::instance().story.erase("x");
    EXPECT_EQ(StoryRadio::pick_text(OBJECT), "");
}

TEST_F(StoryRadioTest, AnUnknownObjectTakesTheCrateAndNoEntriesAtAllTakeTheDefaults) {
    // The table has no "bau", so the "caixa" entry answers for it, with its text and its sound.
    EXPECT_EQ(jstr(StoryRadio::object_cfg("bau"), "pick"), "Pegar a caixa");
    EXPECT_EQ(jstr(StoryRadio::object_cfg("bau"), "beep"), "crate_beep");
    Net::instance().story["obj"] = "bau";
    me = OBJECT;
    run(0.3);
    settle();
    EXPECT_FALSE(beeps_heard("crate_beep").empty());
    EXPECT_EQ(StoryRadio::pick_text(OBJECT), "Pegar a caixa");
    // The record's object defaults to the radio.
    Net::instance().story.erase("obj");
    EXPECT_EQ(StoryRadio::pick_text(OBJECT), "Pegar o rádio");

    put_data("shared/data/story.json", R"({"radio": {}})");
    GameData::instance().load();
    EXPECT_EQ(jstr(StoryRadio::object_cfg("radio"), "pick"), "Pegar");
    EXPECT_EQ(jstr(StoryRadio::object_cfg("radio"), "beep"), "box_beep");
}

TEST_F(StoryRadioTest, TheAntennaRangeAppliesAfterItsStepOrOnceTheStoryIsDone) {
    Net& net = Net::instance();
    struct Case {
        const char* story;
        const char* table;
        double range;
    };
    // antenna_after names an id that no step has, so no step can come after it: step 1 keeps 10,
    // and only a finished story gets 20. The cases hold pointers into this string, so it has to
    // outlive the loop.
    const std::string no_step =
        R"({"acts": [{"steps": [{"id": "a"}, {"id": "b"}]}],
            "radio": {"antenna_after": "sumiu", "range": 10, "range_antenna": 20}})";
    // Step 1 is the antenna step itself and still has 10; step 2 is past it and has 20. A "done"
    // of 0 counts as unfinished, and a table without ranges gives 30.
    for (const Case& c : std::initializer_list<Case>{
             {R"({"step": 1})", STORY, 10},
             {R"({"step": 2})", STORY, 20},
             {R"({"step": 0, "done": 1})", STORY, 20},
             {R"({"step": 0, "done": 0})", STORY, 10},
             {R"({"step": 1})", no_step.c_str(), 10},
             {R"({"step": 1, "done": 1})", no_step.c_str(), 20},
             {R"({"step": 1})", R"({"radio": {}})", 30},
         }) {
        SCOPED_TRACE(testing::Message() << c.story << " " << c.table);
        put_data("shared/data/story.json", c.table);
        GameData::instance().load();
        net.story = Json::parse(c.story);
        EXPECT_DOUBLE_EQ(StoryRadio::range_tiles(), c.range);
    }
}

TEST_F(StoryRadioTest, TheLightMaskPathAndCentre) {
    EXPECT_EQ(StoryRadio::light_of("client/assets/story/radio.png"),
              "client/assets/story/radio_luz.png");
    Image mask(10, 8);
    EXPECT_EQ(StoryRadio::light_centre(mask), (Vec2{0, 0}));
    mask.set_pixel(2, 1, Color(1, 1, 1, 1));
    mask.set_pixel(5, 4, Color(1, 1, 1, 0.5f));
    // The centre is that of the box around the lit pixels: x spans 2 to 6 and y spans 1 to 5,
    // which gives (4, 3). The half-transparent pixel counts in full; a mean weighted by alpha
    // would put x at 3.5.
    EXPECT_EQ(StoryRadio::light_centre(mask), (Vec2{4, 3}));
}

TEST_F(StoryRadioTest, BarsAndGlow) {
    // One bar plus one for each full quarter of nearness: 0.74 holds two quarters and lights 3,
    // and the fifth bar needs a full 1. The -1 of an object out of reach lights none.
    for (const auto& [near, bars] : std::vector<std::pair<double, int>>{
             {-1, 0}, {0, 1}, {0.24, 1}, {0.25, 2}, {0.74, 3}, {0.99, 4}, {1, 5}}) {
        SCOPED_TRACE(near);
        EXPECT_EQ(StoryRadio::lit_bars(near), bars);
    }
    gadget->clock = 0;
    gadget->flash = 0;
    EXPECT_NEAR(gadget->glow(), 0.35 + 0.125, 1e-9);
    gadget->flash = 0.9;
    // The flash takes the place of the resting glow of 0.475 and is not added to it.
    EXPECT_NEAR(gadget->glow(), 0.9, 1e-9);
    // Without its picture the gadget is as high as it says and draws nothing.
    EXPECT_FALSE(gadget->has_art());
    EXPECT_FLOAT_EQ(gadget->custom_minimum_size().y, Gadget::HEIGHT_WITHOUT_ART);
}

}  // namespace
