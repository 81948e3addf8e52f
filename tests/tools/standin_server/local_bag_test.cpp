// The stand-in's bag: what a character starts with and wears, and how equipping, using,
// discarding and the ground change the rows.
#include "tools/standin_server/local_bag.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/vfs.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin_server/local_zone_objects.h"
#include "veldrun/build_settings.h"

namespace {

// Feeds messages straight into the bag as a match would, without a client. The bag and the floor
// are separate objects: the floor is handed to each handle call, and tests also use it directly to
// place or remove items.
class LocalBagTest : public StandinFixture {
  protected:
    // The old root is saved in the initializer, before the body points the Vfs at the source tree;
    // the destructor puts it back.
    LocalBagTest() : _old(Vfs::instance().data_root()) {
        Vfs::instance().set_data_root(VELDRUN_SOURCE_DIR);
        bag = std::make_unique<LocalBag>();
        ground = std::make_unique<LocalZoneObjects>();
    }
    ~LocalBagTest() override { Vfs::instance().set_data_root(_old); }

    // Opcodes are looked up by name in the protocol file, which is read again on each call. A name
    // that is not there gives -1.
    int64_t op(const char* name) const {
        auto text = Vfs::instance().read_data(LocalBag::PROTOCOL_PATH);
        return jint(jobj(*JsonIo::parse_object(*text), "opcodes"), name, -1);
    }
    // The body travels twice, as text inside data and as parsed JSON. If the bag does not claim
    // the message, the assert leaves this helper before handle is called, but the test itself goes
    // on.
    void send(const char* name, const Json& body) {
        StandinServer::MatchData data;
        data.match_id = "m";
        data.op_code = op(name);
        data.data = JsonIo::dump(body);
        data.from.user_id = USER;
        ASSERT_TRUE(bag->handles(data.op_code, body)) << name;
        bag->handle(*server, data, body, ground.get());
    }
    // Returns a copy of the first row with that item, or a null Json when there is none. The copy
    // does not follow later changes, so tests call this again after each message.
    Json row_of(const std::string& item_id) {
        for (const Json& r : bag->rows(USER))
            if (jstr(r, "item_id") == item_id) return r;
        return Json();
    }
    // Worn rows stay in rows() under another location and take no bag slot, so they are not
    // counted.
    int64_t bag_rows() {
        int64_t n = 0;
        for (const Json& r : bag->rows(USER))
            n += jstr(r, "location") == "bag" ? 1 : 0;
        return n;
    }

    static constexpr const char* USER = "u1";
    std::filesystem::path _old;
    std::unique_ptr<LocalBag> bag;
    std::unique_ptr<LocalZoneObjects> ground;
};

TEST_F(LocalBagTest, ANewCharacterCarriesOneOfEachKindAndWearsAWeaponAHelmetAndALight) {
    const Json profile = bag->profile(USER);
    EXPECT_EQ(jint(profile, "bag_slots"), LocalBag::BAG_SLOTS);
    EXPECT_EQ(jstr(jobj(profile, "weapon"), "item_id"), "pistola_9mm");
    ASSERT_EQ(jarr(profile, "armor").size(), 1u);
    EXPECT_EQ(jstr(jarr(profile, "armor")[0], "slot"), "cabeca");
    EXPECT_EQ(bag_rows(), 15);
    for (const char* id : {"faca", "flecha", "colete_balistico", "machado", "carne_crua",
                           "bandagem", "pilha", "carta_lacrada", "kit_reparo", "mochila_pequena"})
        EXPECT_FALSE(row_of(id).is_null()) << id;
    // The light comes from the light's own state once the world gives it.
    EXPECT_FALSE(jhas(profile, "light"));
    // The profile asks this hook for the light's state, so the lantern appears in it only once the
    // hook is set.
    bag->light_of = [](const std::string&) { return Json{{"charge_s", 30}, {"on", true}}; };
    EXPECT_EQ(jstr(jobj(bag->profile(USER), "light"), "item_id"), "lanterna");
}

TEST_F(LocalBagTest, EquippingSwapsWithWhatTheSlotHeldAndUnequippingNeedsRoom) {
    // Knife and pistol share the hand slot, so equipping one sends the other to the bag and
    // removes its equip_slot.
    send("EQUIP", Json{{"inventory_id", jint(row_of("faca"), "id")}});
    EXPECT_EQ(jstr(row_of("faca"), "equip_slot"), "mao");
    EXPECT_EQ(jstr(row_of("pistola_9mm"), "location"), "bag");
    EXPECT_FALSE(jhas(row_of("pistola_9mm"), "equip_slot"));
    EXPECT_EQ(jstr(jobj(bag->profile(USER), "weapon"), "item_id"), "faca");

    send("EQUIP", Json{{"inventory_id", jint(row_of("colete_balistico"), "id")}});
    EXPECT_EQ(jstr(row_of("colete_balistico"), "equip_slot"), "colete");
    // The vest has a slot of its own, so it joins the helmet instead of replacing it.
    EXPECT_EQ(jarr(bag->profile(USER), "armor").size(), 2u);
    // A material is not worn.
    send("EQUIP", Json{{"inventory_id", jint(row_of("couro"), "id")}});
    EXPECT_EQ(jstr(row_of("couro"), "location"), "bag");

    send("EQUIP", Json{{"unequip", "cabeca"}});
    EXPECT_EQ(jstr(row_of("capacete_metal"), "location"), "bag");
    // The light's switch goes to the light, and its fuel fills it.
    std::vector<std::string> light;
    // Both hooks write to one list, so the comparison below checks the order of the calls as well
    // as the user they were made for.
    bag->toggle_light = [&](const std::string& u) { light.push_back("toggle " + u); };
    bag->recharge_light = [&](const std::string& u) { light.push_back("fill " + u); };
    send("EQUIP", Json{{"light_toggle", true}});
    send("USE_ITEM", Json{{"inventory_id", jint(row_of("pilha"), "id")}});
    EXPECT_EQ(light, (std::vector<std::string>{"toggle u1", "fill u1"}));
    // Filling the light spends one unit and leaves the other.
    EXPECT_EQ(jint(row_of("pilha"), "qty"), 1);
    // With the bag full the helmet cannot come off.
    send("EQUIP", Json{{"inventory_id", jint(row_of("capacete_metal"), "id")}});
    // Each stone has to open a row of its own. If single stones were stacked, bag_rows() would
    // stop growing and this loop would not end.
    while (bag_rows() < LocalBag::BAG_SLOTS) {
        send("GROUND", Json{{"a", "take"}, {"id", ground->put(*server, "m", 1, 1, "pedra", 1)}});
    }
    send("EQUIP", Json{{"unequip", "cabeca"}});
    // The refused request leaves the helmet in its slot and does not drop or lose it.
    EXPECT_EQ(jstr(row_of("capacete_metal"), "equip_slot"), "cabeca");
}

TEST_F(LocalBagTest, UsingDiscardingAndRepairingChangeTheRows) {
    // The id is read once, as using and partly discarding change the same row: one use leaves 11,
    // discarding 5 leaves 6, and asking for 99 then removes the row.
    const int64_t bandage = jint(row_of("bandagem"), "id");
    send("USE_ITEM", Json{{"inventory_id", bandage}});
    EXPECT_EQ(jint(row_of("bandagem"), "qty"), 11);
    send("DISCARD", Json{{"inventory_id", bandage}, {"qty", 5}});
    EXPECT_EQ(jint(row_of("bandagem"), "qty"), 6);
    // More than the stack holds discards the stack.
    send("DISCARD", Json{{"inventory_id", bandage}, {"qty", 99}});
    EXPECT_TRUE(row_of("bandagem").is_null());

    // A material is not used; a worn-down knife is repaired by the kit, which is spent.
    send("USE_ITEM", Json{{"inventory_id", jint(row_of("couro"), "id")}});
    EXPECT_EQ(jint(row_of("couro"), "qty"), 5);
    // inventory_id names the kit that is spent and target_id the row it repairs.
    send("USE_ITEM", Json{{"inventory_id", jint(row_of("kit_reparo"), "id")},
                          {"target_id", jint(row_of("faca"), "id")}});
    EXPECT_EQ(jint(row_of("faca"), "durability"), 40);
    EXPECT_TRUE(row_of("kit_reparo").is_null());
}

TEST_F(LocalBagTest, DroppingPutsTheAmountOnTheGroundAndTakingBringsItBack) {
    const int64_t leather = jint(row_of("couro"), "id");
    // Of the 5 pieces 2 are dropped, which leaves 3 in the row.
    send("GROUND", Json{{"a", "drop"}, {"inventory_id", leather}, {"x", 4}, {"y", 5}, {"qty", 2}});
    EXPECT_EQ(jint(row_of("couro"), "qty"), 3);
    // The first thing put on the floor gets id 100. Taking it from the floor directly bypasses the
    // bag, so these 2 pieces are gone for the rest of the test.
    const Json taken = ground->take(*server, "m", 100);
    EXPECT_EQ(jstr(taken, "item_id"), "couro");
    EXPECT_EQ(jint(taken, "qty"), 2);
    EXPECT_EQ(jint(taken, "x"), 4);
    // Without an amount the whole row goes.
    send("GROUND", Json{{"a", "drop"}, {"inventory_id", leather}, {"x", 4}, {"y", 5}});
    EXPECT_TRUE(row_of("couro").is_null());
    // The second drop got the next id, 101. It held the 3 pieces that were left, so 3 come back
    // and not 5.
    send("GROUND", Json{{"a", "take"}, {"id", 101}});
    EXPECT_EQ(jint(row_of("couro"), "qty"), 3);
    // A move stays with the floor.
    EXPECT_FALSE(bag->handles(op("GROUND"), Json{{"a", "move"}, {"id", 1}}));
}

}  // namespace
