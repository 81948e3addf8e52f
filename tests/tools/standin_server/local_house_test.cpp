// The stand-in's houses: the offer, a purchase paid from the bag and then the bank, rooms only
// in order and the extra room at any time, refusals that take no money, the guide's seen flag,
// and the tile inside the house beside its exit where an entry arrives.
#include "tools/standin_server/local_house.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/io/vfs.h"
#include "tests/standin/standin_characters.h"
#include "veldrun/build_settings.h"

namespace {

constexpr const char* USER = "u1";

class LocalHouseTest : public testing::Test {
  protected:
    LocalHouseTest() : _old(Vfs::instance().data_root()) {
        // The data root must be set before the house object is made, which is why the house is a
        // pointer filled in here and not a plain member. The shared root is put back by the
        // destructor.
        Vfs::instance().set_data_root(VELDRUN_SOURCE_DIR);
        // Together the bag and the bank hold 750 coins, the sum the price checks start from.
        characters.set_character(USER, Json{{"id", "c1"},
                                            {"name", "Ana"},
                                            {"cash_carried_coins", 250},
                                            {"cash_bank_coins", 500}});
        house = std::make_unique<LocalHouse>(characters);
    }
    ~LocalHouseTest() override { Vfs::instance().set_data_root(_old); }

    Json call(Json body) { return house->call(USER, body); }

    StandinCharacters characters;
    std::unique_ptr<LocalHouse> house;

  private:
    std::filesystem::path _old;
};

TEST_F(LocalHouseTest, ABoughtHouseIsPaidFromTheBagFirstAndGrowsRoomByRoom) {
    const Json offer = call({{"action", "get"}});
    EXPECT_TRUE(jbool(offer, "ok"));
    // Without a house the field is null, and the reply still carries the prices for the offer.
    EXPECT_TRUE(jget(offer, "house").is_null());
    EXPECT_EQ(jint(jobj(offer, "prices"), "house"), LocalHouse::HOUSE_PRICE);
    EXPECT_FALSE(jbool(offer, "guide_seen"));

    const Json bought = call({{"action", "buy"}, {"layout", "casa_simples"}, {"pay", "cash"}});
    ASSERT_TRUE(jbool(bought, "ok")) << jstr(bought, "error");
    EXPECT_EQ(jstr(bought, "text"), "Casa comprada!");
    // The bag's 250 coins go first and the bank pays the rest, 500 - (price - 250), which is the
    // 750 - price checked next.
    EXPECT_EQ(jint(bought, "carried"), 0);
    EXPECT_EQ(jint(bought, "bank"), 750 - LocalHouse::HOUSE_PRICE);
    EXPECT_EQ(jstr(jobj(bought, "house"), "layout"), "casa_simples");
    // An account can hold one house, so a second purchase is refused.
    EXPECT_FALSE(jbool(call({{"action", "buy"}, {"layout", "casa_simples"}}), "ok"));

    // Room 2 before room 1 is refused and costs nothing; the extra room comes at any time.
    const Json early = call({{"action", "expand"}, {"room", 2}});
    EXPECT_FALSE(jbool(early, "ok"));
    EXPECT_EQ(characters.wallet(USER)->bank, 750 - LocalHouse::HOUSE_PRICE);
    // Room 4 is the extra room. It is stored as the jeweler flag and not counted in "rooms", which
    // is why that is 1 after two expansions.
    EXPECT_TRUE(jbool(call({{"action", "expand"}, {"room", 4}}), "ok"));
    EXPECT_TRUE(jbool(call({{"action", "expand"}, {"room", 1}}), "ok"));
    const Json h = house->house(USER);
    EXPECT_EQ(jint(h, "rooms"), 1);
    EXPECT_TRUE(jbool(h, "jeweler"));
    // The extra room cannot be bought twice, and room 0 is not for sale because expansions count
    // from 1.
    EXPECT_FALSE(jbool(call({{"action", "expand"}, {"room", 4}}), "ok"));
    EXPECT_FALSE(jbool(call({{"action", "expand"}, {"room", 0}}), "ok"));
}

TEST_F(LocalHouseTest, RefusalsTakeNoMoney) {
    EXPECT_FALSE(jbool(call({{"action", "expand"}, {"room", 1}}), "ok")) << "no house yet";
    EXPECT_FALSE(jbool(call({{"action", "buy"}, {"layout", "castelo"}}), "ok"));
    // This empties both the bag and the bank, so the purchase that follows fails for lack of money
    // and not because of its layout.
    characters.move_cash(USER, -250, -500);
    EXPECT_FALSE(jbool(call({{"action", "buy"}, {"layout", "casa_simples"}}), "ok"));
    // A refused purchase must not leave a half-made house behind.
    EXPECT_TRUE(house->house(USER).empty());
    EXPECT_FALSE(jbool(call({{"action", "voar"}}), "ok"));
}

TEST_F(LocalHouseTest, TheGuideIsSeenOnceToldAndEntriesArriveInsideByTheExit) {
    EXPECT_TRUE(jbool(call({{"action", "guide_seen"}}), "ok"));
    EXPECT_TRUE(jbool(call({{"action", "get"}}), "guide_seen"));
    // The sample layout's exit is on the main room's left wall: one step right is inside.
    const auto [x, y] = house->entry_tile("casa_simples");
    // An unknown layout, as in the last check, has no exit to start from and gives 0, 0.
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 24);
    EXPECT_EQ(house->entry_tile("castelo"), (std::pair<int64_t, int64_t>{0, 0}));
}

TEST_F(LocalHouseTest, HouseActionsBuildAWorkshopHireAndRunItsWorker) {
    // The steps need an ordinary empty house, bought and expanded by hand, not one that comes
    // finished.
    house->set_ready(false);
    ASSERT_TRUE(jbool(call({{"action", "buy"}, {"layout", "casa_simples"}}), "ok"));
    ASSERT_TRUE(jbool(call({{"action", "expand"}, {"room", 1}}), "ok"));
    // The steps work on this copy and on the bag below. apply changes both in place, so each step
    // sees what the earlier ones left.
    Json h = house->house(USER);
    // The 25 bricks pay for two pieces at 10 each and leave 5 for the third. There is a single
    // chair, so it can be placed once.
    Json bag =
        Json::array({Json{{"id", 1}, {"item_id", "tabua"}, {"qty", 40}, {"location", "bag"}},
                     Json{{"id", 2}, {"item_id", "tijolo"}, {"qty", 25}, {"location", "bag"}},
                     Json{{"id", 3}, {"item_id", "cadeira_madeira"}, {"qty", 1}}});
    // The time is passed in instead of read from a clock, so the worker's times can be checked
    // exactly.
    const int64_t now = 1767225600000;
    struct Step {
        Json body;
        bool ok;
        const char* text;
    };
    // The order matters, since each step builds on the state before it. Room numbers are indexes
    // from 0 here, while expand counts from 1: the bought room 1 is room 0, and index 1 is a room
    // not yet bought.
    const std::vector<Step> steps = {
        {{{"a", "place"}, {"slot", "cadeira"}, {"item_id", "cadeira_madeira"}},
         true,
         "Móvel colocado."},
        {{{"a", "place"}, {"slot", "cadeira"}, {"item_id", "cadeira_madeira"}},
         false,
         "Você não tem esse móvel."},
        {{{"a", "hire"}, {"room", 0}}, false, "Escolha o workshop primeiro."},
        {{{"a", "workshop"}, {"room", 1}, {"ws", "oficina_casa"}}, false, "Cômodo não comprado."},
        {{{"a", "workshop"}, {"room", 0}, {"ws", "joalheria"}}, false, "Workshop desconhecido."},
        {{{"a", "workshop"}, {"room", 0}, {"ws", "oficina_casa"}}, true, "Workshop escolhido."},
        {{{"a", "hire"}, {"room", 0}}, false, "Termine os 3 móveis."},
        {{{"a", "deposit"}, {"room", 0}, {"piece", 0}}, true, "Peça construída!"},
        {{{"a", "deposit"}, {"room", 0}, {"piece", 1}}, true, "Peça construída!"},
        // 5 bricks are left for the third piece's 10: a part goes in.
        {{{"a", "deposit"}, {"room", 0}, {"piece", 2}}, true, "Material guardado na obra."},
        {{{"a", "deposit"}, {"room", 0}, {"piece", 2}}, false, "Nada para guardar na obra."},
        {{{"a", "upgrade"}, {"room", 0}, {"piece", 0}}, false, "Falta material na mochila."},
    };
    for (const Step& s : steps) {
        const LocalHouse::Outcome out = house->apply(h, s.body, bag, now);
        // The message is checked along with the result, so a step refused for the wrong reason
        // fails too.
        EXPECT_EQ(out.ok, s.ok) << s.body;
        EXPECT_EQ(out.text, s.text) << s.body;
    }
    EXPECT_EQ(jstr(jobj(jobj(h, "data"), "main"), "cadeira"), "cadeira_madeira");
    const Json& room = jarr(jobj(h, "data"), "rooms")[0];
    // The third piece holds 5 of its 10 bricks in "dep". Until the rest is paid it stays at tier
    // 0.
    EXPECT_EQ(jint(jarr(room, "pieces")[2], "tier"), 0);
    EXPECT_EQ(jint(jobj(jarr(room, "pieces")[2], "dep"), "tijolo"), 5);
    // Two of the three pieces are built, but the room's own tier rises just when the last one is
    // done too.
    EXPECT_EQ(as_int(jarr(h, "tiers")[0]), 0);

    // Built to tier 1, the room takes a worker with a day's wage and a queue.
    for (Json& p : h["data"]["rooms"][0]["pieces"])
        p["tier"] = 1;
    // The pieces were raised by hand, without a deposit to work out the room's tier, so the tier
    // list has to be set to match.
    h["tiers"][0] = 1;
    // Quantities are brought into range instead of refused: 500 becomes 99 and 0 becomes 1. The
    // queue holds three orders, so the fourth is refused; index 3 is then past the end, and
    // removing index 2 leaves the first two.
    const std::vector<Step> worker = {
        {{{"a", "play"}, {"room", 0}, {"on", true}}, false, "Este cômodo não tem funcionário."},
        {{{"a", "hire"}, {"room", 0}}, true, "Funcionário contratado."},
        {{{"a", "play"}, {"room", 0}, {"on", true}}, false, "A fila está vazia."},
        {{{"a", "queue_add"}, {"room", 0}, {"recipe", "r_bolo"}, {"qty", 1}},
         false,
         "Receita desconhecida."},
        {{{"a", "queue_add"}, {"room", 0}, {"recipe", "r_kit_ferramentas"}, {"qty", 500}},
         true,
         "Adicionado à fila."},
        {{{"a", "queue_add"}, {"room", 0}, {"recipe", "r_barra_ferro"}, {"qty", 0}},
         true,
         "Adicionado à fila."},
        {{{"a", "queue_add"}, {"room", 0}, {"recipe", "r_barra_ferro"}, {"qty", 2}},
         true,
         "Adicionado à fila."},
        {{{"a", "queue_add"}, {"room", 0}, {"recipe", "r_barra_ferro"}, {"qty", 2}},
         false,
         "A fila está cheia."},
        {{{"a", "queue_remove"}, {"room", 0}, {"index", 3}}, false, "Pedido desconhecido."},
        {{{"a", "queue_remove"}, {"room", 0}, {"index", 2}}, true, "Tirado da fila."},
        {{{"a", "play"}, {"room", 0}, {"on", true}}, true, "Produção iniciada."},
    };
    for (const Step& s : worker) {
        const LocalHouse::Outcome out = house->apply(h, s.body, bag, now);
        EXPECT_EQ(out.ok, s.ok) << s.body;
        EXPECT_EQ(out.text, s.text) << s.body;
    }
    const Json& w = jobj(jarr(jobj(h, "data"), "rooms")[0], "worker");
    EXPECT_TRUE(jbool(w, "running"));
    EXPECT_EQ(jint(w, "since"), now);
    // Hiring happened at the same fixed time, so the wage covers exactly one day from now.
    EXPECT_EQ(jint(w, "paid_until"), now + LocalHouse::DAY_MS);
    EXPECT_EQ(jarr(w, "queue"),
              Json::parse(R"([{"recipe": "r_kit_ferramentas", "qty": 99, "left": 99},
        {"recipe": "r_barra_ferro", "qty": 1, "left": 1}])"));
    // A pause keeps the work done on the current unit.
    EXPECT_TRUE(house->apply(h, {{"a", "play"}, {"room", 0}, {"on", false}}, bag, now + 4000).ok);
    // Work started at now and paused 4000 ms later, so 4000 is carried over to the next start. The
    // worker is looked up again because apply has changed the house since.
    EXPECT_EQ(jint(jobj(jarr(jobj(h, "data"), "rooms")[0], "worker"), "carry"), 4000);
    // Firing clears the worker to null, together with the queue and the carried time stored in it.
    EXPECT_TRUE(house->apply(h, {{"a", "fire"}, {"room", 0}}, bag, now).ok);
    EXPECT_TRUE(jget(jarr(jobj(h, "data"), "rooms")[0], "worker").is_null());
}

TEST_F(LocalHouseTest, AReadyHouseComesWithAFinishedWorkshopRoom) {
    // With this set, the first "get" already finds a house, without a purchase.
    house->set_ready(true);
    const Json got = call({{"action", "get"}});
    // This reference points into the reply, so the reply is kept in a variable of its own.
    const Json& h = jobj(got, "house");
    EXPECT_EQ(jint(h, "rooms"), 1);
    EXPECT_EQ(as_int(jarr(h, "tiers")[0]), 1);
    EXPECT_EQ(jstr(jarr(jobj(h, "data"), "rooms")[0], "ws"), "oficina_casa");
    // The ready house counts as owned, so buying is refused as it is after a normal purchase.
    EXPECT_FALSE(jbool(call({{"action", "buy"}, {"layout", "casa_simples"}}), "ok"));
}

}  // namespace
