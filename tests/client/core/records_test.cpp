// The typed views over server records: the defaults their readers rely on, wrong types taking
// those defaults, and the few rules the views themselves hold.
#include <gtest/gtest.h>

#include "client/core/records/ability_fx_event.h"
#include "client/core/records/creature_entry.h"
#include "client/core/records/crafted_notice.h"
#include "client/core/records/field_mission.h"
#include "client/core/records/house_record.h"
#include "client/core/records/inventory_entry.h"
#include "client/core/records/move_entry.h"
#include "client/core/records/player_entry.h"
#include "client/core/records/profile_record.h"
#include "client/core/records/rift_portal.h"
#include "client/core/records/story_record.h"
#include "client/core/records/trap_event.h"
#include "client/core/records/tutorial_record.h"
#include "client/core/records/weather_event.h"

namespace {

Json parse(const char* text) {
    return Json::parse(text);
}

}  // namespace

// An empty object stands for a record whose keys are all absent, so these numbers and strings are
// what callers get when the server leaves a key out. Changing a default in a view means changing
// it here.
TEST(Records, EmptyRecordsReadTheirDefaults) {
    const Json empty = Json::object();
    const PlayerEntry p(empty);
    EXPECT_EQ(p.i(), -1);
    EXPECT_EQ(p.name(), "?");
    EXPECT_EQ(p.d(), "s");
    EXPECT_EQ(p.held(), "");
    EXPECT_FALSE(p.skull());
    const CreatureEntry c(empty);
    EXPECT_EQ(c.hp(), 1);
    EXPECT_EQ(c.hp_max(), 1);
    EXPECT_FALSE(c.passive());
    const SkillProgress s(empty);
    EXPECT_EQ(s.level(), 1);
    EXPECT_EQ(s.xp(), 0);
    EXPECT_EQ(s.xp_next(), 20);
    const ProfileRecord profile(empty);
    EXPECT_FALSE(profile.weapon().present());  // bare hands
    EXPECT_EQ(profile.hit_pct(), 100);
    EXPECT_EQ(profile.attack_ms(), 1000);
    // A skill the profile does not list still gives a usable view, with the same 20 that an empty
    // SkillProgress reports.
    EXPECT_EQ(profile.skill("faca").xp_next(), 20);
    const StoryRecord story(empty);
    EXPECT_EQ(story.step(), -1);
    EXPECT_EQ(story.obj(), "radio");
    const InventoryEntry row(empty);
    EXPECT_EQ(row.qty(), 1);
    // The caller may pass its own fallback: qty() reads a missing quantity as 1, qty(0) as 0.
    EXPECT_EQ(row.qty(0), 0);
    EXPECT_FALSE(row.has_durability());
}

TEST(Records, ValuesOfTheWrongTypeTakeTheDefault) {
    // Apart from x, each key holds a type its reader does not take. The string "7" is not
    // converted to a number, so i() falls back to -1.
    const Json c = parse(R"({"i":"7","hp":"lots","d":5,"el":true,"x":2.9})");
    const CreatureEntry e(c);
    EXPECT_EQ(e.i(), -1);
    EXPECT_EQ(e.hp(), 1);
    EXPECT_EQ(e.d(), "s");
    EXPECT_FALSE(e.elite());  // a 1/0 flag counts only as the number 1
    EXPECT_EQ(e.x(), 2);      // reals are taken as whole numbers
    // A record that is not an object at all.
    const Json arr = parse("[1,2]");
    EXPECT_EQ(PlayerEntry(arr).name(), "?");
}

TEST(Records, NullHandAndSkullMark) {
    const Json held = parse(R"({"w":"faca","sk":1})");
    // An explicit null for the hand reads as the empty string, the same result as a missing key.
    const Json none = parse(R"({"w":null,"sk":0})");
    EXPECT_EQ(PlayerEntry(held).held(), "faca");
    EXPECT_TRUE(PlayerEntry(held).skull());
    EXPECT_EQ(PlayerEntry(none).held(), "");
    EXPECT_FALSE(PlayerEntry(none).skull());
}

// The caller passes the base radius, 2.5 here. A charge of 0 or below gives that base in place of
// the item's 6, and a charge of 30 gives the 6. The last case has charge but no radius of its own,
// so it falls back to the base while still not counting as out of charge.
TEST(Records, LightOutOfChargeGivesTheBaseRadius) {
    struct Case {
        const char* light;
        bool out;
        double radius;
    };
    for (const Case& c : std::initializer_list<Case>{
             {R"({"item_id":"lanterna","charge_s":0,"radius":6})", true, 2.5},
             {R"({"item_id":"lanterna","charge_s":-4,"radius":6})", true, 2.5},
             {R"({"item_id":"lanterna","charge_s":30,"radius":6})", false, 6.0},
             {R"({"item_id":"lanterna","charge_s":30})", false, 2.5},
         }) {
        SCOPED_TRACE(c.light);
        const Json profile = Json{{"light", parse(c.light)}};
        const WornItem light = ProfileRecord(profile).light();
        EXPECT_TRUE(light.present());
        // None of the cases has an "on" key, so a light without it counts as switched on, even
        // with its charge used up.
        EXPECT_TRUE(light.on());
        EXPECT_EQ(light.out_of_charge(), c.out);
        EXPECT_DOUBLE_EQ(light.radius(2.5), c.radius);
    }
}

TEST(Records, HouseWithoutTiersReadsEveryRoomAsTierZero) {
    // Two keys are called rooms: the outer one is the number of rooms owned, the one inside data
    // is the list of room contents. With a count of 2, index 1 is owned and index 2 is not,
    // although the list has a single entry.
    const Json h = parse(R"({"rooms":2,"jeweler":false,"data":{"rooms":[{"ws":null}]}})");
    const HouseRecord house(h);
    for (size_t room = 0; room < 4; ++room)
        EXPECT_EQ(house.tier(room), 0);
    EXPECT_TRUE(house.owns_room(1));
    EXPECT_FALSE(house.owns_room(2));
    EXPECT_FALSE(house.owns_room(3));
    // The worker slot is present but null, which reads as an empty name and no worker.
    EXPECT_EQ(house.room(0).ws(), "");
    EXPECT_FALSE(house.room(0).has_worker());
    EXPECT_EQ(house.room(7).piece_tier(0), 0);  // a room index beyond the list
    const Json t = parse(R"({"tiers":[1,2]})");
    EXPECT_EQ(HouseRecord(t).tier(1), 2);
    // Index 3 lies past the two tiers given, so it reads as 0 and not as an error.
    EXPECT_EQ(HouseRecord(t).tier(3), 0);
}

// The cases with several keys fix the precedence: item wins over boss, cancel over warn, and warn
// over reload. A thrown item without "r" gets 1, the other shapes without it get 0, and a given
// value such as 2 is kept.
TEST(Records, AbilityFxShapeIsTheFirstKeyPresent) {
    using S = AbilityFxEvent::Shape;
    struct Case {
        const char* body;
        S shape;
        int64_t r;
    };
    for (const Case& c : std::initializer_list<Case>{
             {R"({"item":"granada","boss":"pisao","i":3})", S::THROWN, 1},
             {R"({"cancel":1,"warn":1})", S::CANCEL, 0},
             {R"({"warn":1,"reload":1,"r":2})", S::WARN, 2},
             {R"({"reload":1})", S::RELOAD, 0},
             {R"({"boss":"pisao"})", S::BOSS, 0},
             {R"({"id":"cura"})", S::PROFESSION, 0},
         }) {
        SCOPED_TRACE(c.body);
        const Json b = parse(c.body);
        EXPECT_EQ(AbilityFxEvent(b).shape(), c.shape);
        EXPECT_EQ(AbilityFxEvent(b).r(), c.r);
    }
}

TEST(Records, FlagsAndGrades) {
    // The flag is an exact match with the number 1, so neither 2 nor true switches it on. The
    // temporary Json lives until the end of the full expression, which covers the view's use of
    // it.
    EXPECT_TRUE(TrapEvent(parse(R"({"on":1})")).on());
    EXPECT_FALSE(TrapEvent(parse(R"({"on":2})")).on());
    EXPECT_FALSE(TrapEvent(parse(R"({"on":true})")).on());
    // Grades are held within 0 to 4: -3 becomes 0, 2 stays, 9 becomes 4. Both views read the same
    // key and must agree.
    for (auto [raw, grade] : std::initializer_list<std::pair<int, int>>{{-3, 0}, {2, 2}, {9, 4}}) {
        const Json n = Json{{"item_id", "x"}, {"rarity", raw}};
        EXPECT_EQ(CraftedNotice(n).rarity(), grade);
        EXPECT_EQ(InventoryEntry(n).rarity(), grade);
    }
    // The story's "done": the guidance tests the value 1, the tower door its presence.
    const Json s = parse(R"({"done":0})");
    EXPECT_FALSE(StoryRecord(s).done());
    EXPECT_TRUE(StoryRecord(s).done_present());
    EXPECT_TRUE(TutorialRecord(Json::object()).over());
    EXPECT_TRUE(TutorialRecord(parse(R"({"id":"t9","finish":1})")).finish());
}

TEST(Records, MovesWithoutFacingOrSequence) {
    const Json echo = parse(R"({"i":1,"seq":1,"x":6,"y":5})");
    EXPECT_FALSE(MoveEntry(echo).has_facing());
    EXPECT_TRUE(MoveEntry(echo).has_seq());
    const Json placed = parse(R"({"i":1,"x":6,"y":5,"tp":null,"r":false})");
    EXPECT_FALSE(MoveEntry(placed).has_seq());
    // A missing sequence reads as -1, so has_seq is the clear way to ask whether one was sent.
    EXPECT_EQ(MoveEntry(placed).seq(), -1);
    EXPECT_TRUE(MoveEntry(placed).teleport());  // presence flags count whatever their value
    EXPECT_TRUE(MoveEntry(placed).refused());
}

TEST(Records, DefaultsThatDependOnOtherKeys) {
    // No kind is sent in these two records, so it is derived from the npc.
    EXPECT_EQ(FieldMission(parse(R"({"npc":"delegado"})")).kind(), "capture");
    EXPECT_EQ(FieldMission(parse(R"({"npc":"bombeiro"})")).kind(), "rescue");
    EXPECT_FALSE(FieldMission(parse(R"({"zone":null})")).accepted());
    // Without an "ms" key the length depends on the phase: 5000 for a warning, 10000 when no phase
    // is given.
    EXPECT_EQ(WeatherEvent(parse(R"({"kind":"sandstorm","phase":"warn"})")).ms(), 5000);
    EXPECT_EQ(WeatherEvent(parse(R"({"kind":"sandstorm"})")).ms(), 10000);
    const Json p = parse(R"({"kind":"entry","opens_at":1000})");
    // An entry portal counts as opening for less than 1500 after opens_at. With 1000, the value
    // 2499 is still inside and 2500 is the first one outside. An exit portal is not opening even
    // at 1001.
    EXPECT_TRUE(RiftPortal(p).opening(2499));
    EXPECT_FALSE(RiftPortal(p).opening(2500));
    const Json exit = parse(R"({"kind":"exit","opens_at":1000})");
    EXPECT_FALSE(RiftPortal(exit).opening(1001));
    // With no maximum attack in the summary, the plain attack value 4 serves as the maximum.
    EXPECT_EQ(ProfileRecord(parse(R"({"summary":{"atk":4}})")).atk_max(), 4);
}
