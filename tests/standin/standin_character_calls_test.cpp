// The character calls of the stand-in, as the entry screens make them: several characters per
// account, selection and deletion, the name check, the cities of the sample table and creation.
#include <gtest/gtest.h>

#include "tests/standin/standin_characters.h"
#include "tests/support/standin_fixture.h"

namespace {

// Runs the calls through a real client against the fixture's server. The constructor dereferences
// `server`, so the base class must have it ready in its own constructor and not in SetUp.
class StandinCharacterCalls : public StandinFixture {
  protected:
    StandinCharacterCalls() { characters.install(*server); }

    // Each new device id stands for a separate account, which is how a test gets several players.
    // A failed sign-in is recorded and returns an empty Session, so the test goes on and later
    // calls fail too.
    Session sign_in(const std::string& device) {
        auto r = finish(client.authenticate_device(device, true));
        EXPECT_TRUE(r.ok());
        return r.value.value_or(Session());
    }
    // Expects the call itself to succeed. A refusal by the game's rules still arrives as a normal
    // reply with ok false and an error text, which the tests read. A failed call or a reply that
    // is not an object becomes {}.
    Json call(const Session& s, const std::string& id, const Json& body = Json::object()) {
        auto r = finish(client.rpc(s, id, JsonIo::dump(body)));
        EXPECT_TRUE(r.ok()) << id;
        return r.ok() ? JsonIo::parse_object(*r.value).value_or(Json::object()) : Json::object();
    }

    StandinCharacters characters;
    GameClient client{client_config()};
};

// One fixed appearance, so that the creation test can compare the whole object that comes back.
Json look() {
    return {{"sex", 1}, {"skin", 2}, {"hair", 0}, {"shirt", 1}, {"pants", 0}};
}

}  // namespace

// The steps build on each other: the second character takes the selection from the first, and the
// deletion at the end relies on the first being selected again.
TEST_F(StandinCharacterCalls, CreateListSelectAndDelete) {
    Session s = sign_in("device-chars-0001");
    EXPECT_TRUE(call(s, "get_character")["character"].is_null());
    Json list = call(s, "character_list");
    EXPECT_EQ(list["characters"], Json::array());
    EXPECT_EQ(list["max"], StandinCharacters::MAX_CHARACTERS);

    Json cities = call(s, "list_cities");
    ASSERT_TRUE(jbool(cities, "ok"));
    ASSERT_GE(jarr(cities, "cities").size(), 2u);
    const Json& first = cities["cities"][0];
    EXPECT_EQ(jstr(first, "id"), "porto_velho");
    EXPECT_EQ(jstr(first, "name"), "Porto Velho");
    for (const char* key : {"specialization", "residents", "tier", "favored_vocations",
                            "needed_vocation", "arrival_bonus", "description", "open"})
        EXPECT_TRUE(first.contains(key)) << key;
    EXPECT_EQ(first["favored_vocations"], Json::parse(R"(["mecanico", "cozinheiro"])"));
    EXPECT_EQ(jstr(first, "needed_vocation"), "cientista");

    // The reply carries the trimmed name, so a client can show what will really be stored.
    Json checked = call(s, "check_name", {{"name", "  Lia  "}});
    EXPECT_TRUE(jbool(checked, "ok"));
    EXPECT_EQ(jstr(checked, "name"), "Lia");
    Json made = call(s, "create_character",
                     {{"name", "Lia"}, {"appearance", look()}, {"city_id", "porto_velho"}});
    ASSERT_TRUE(jbool(made, "ok")) << made.dump();
    // Kept because the next creation moves the selection away from Lia, and the id is needed to
    // select and delete her.
    const std::string lia = jstr(made["character"], "id");
    EXPECT_EQ(jstr(made["character"], "zone_id"), StandinCharacters::START_ZONE);
    EXPECT_EQ(made["character"]["appearance"], look());
    EXPECT_EQ(jstr(made["character"], "vocation"), "sobrevivente");  // every new one starts so
    EXPECT_EQ(jint(made["character"], "cash_carried_coins"), StandinCharacters::ARRIVAL_BONUS_CASH);
    Json bo = call(s, "create_character",
                   {{"name", "Bo Ri"}, {"appearance", look()}, {"city_id", "vila_serra"}});
    ASSERT_TRUE(jbool(bo, "ok"));
    EXPECT_EQ(jstr(call(s, "get_character")["character"], "name"), "Bo Ri");  // the newest

    list = call(s, "character_list");
    ASSERT_EQ(list["characters"].size(), 2u);
    EXPECT_EQ(jstr(list["characters"][0], "name"), "Lia");
    // The list is in order of creation, and only the newest character is active at this point.
    EXPECT_FALSE(jbool(list["characters"][0], "active"));
    EXPECT_TRUE(jbool(list["characters"][1], "active"));
    // The count is per city: Lia lives in porto_velho and Bo Ri in vila_serra, so two characters
    // give 1 here.
    EXPECT_EQ(jint(call(s, "list_cities")["cities"][0], "residents"), 1);

    EXPECT_TRUE(jbool(call(s, "character_select", {{"id", lia}}), "ok"));
    EXPECT_EQ(jstr(call(s, "get_character")["character"], "id"), lia);
    EXPECT_FALSE(jbool(call(s, "character_select", {{"id", "nope"}}), "ok"));

    // Deleting needs the name; blanks and letter case do not matter.
    Json wrong = call(s, "character_delete", {{"id", lia}, {"name", "Lua"}});
    EXPECT_FALSE(jbool(wrong, "ok"));
    EXPECT_EQ(jstr(wrong, "error"), "O nome digitado não confere.");
    EXPECT_TRUE(jbool(call(s, "character_delete", {{"id", lia}, {"name", " lIA "}}), "ok"));
    list = call(s, "character_list");
    ASSERT_EQ(list["characters"].size(), 1u);
    EXPECT_TRUE(jbool(list["characters"][0], "active"));  // the other takes the selection
    EXPECT_EQ(characters.characters(s.user_id()).size(), 1u);
}

// The first account holds one name by reservation and another by a character, so both ways of
// owning a name are tried from the second account.
TEST_F(StandinCharacterCalls, NamesAreCheckedForLengthAndOwners) {
    Session one = sign_in("device-chars-0002");
    Session two = sign_in("device-chars-0003");
    ASSERT_TRUE(jbool(call(one, "reserve_name", {{"name", "Reservada"}}), "ok"));
    ASSERT_TRUE(jbool(call(one, "create_character",
                           {{"name", "Tomada"}, {"appearance", look()}, {"city_id", "vila_serra"}}),
                      "ok"));
    // An empty `error` means that the name is accepted.
    struct Case {
        const Session* who;
        const char* name;
        const char* error;
    };
    // "Al" has 2 letters and the long name 23 characters, on either side of the 3 to 16 range. The
    // others that get the same message are refused for their characters or blanks, not their
    // length. "João Ávila" shows that accented letters count as letters.
    for (Case c : std::initializer_list<Case>{
             {&two, "Al", "O nome deve ter de 3 a 16 letras."},
             {&two, "Um nome comprido demais", "O nome deve ter de 3 a 16 letras."},
             // Letters only, one blank between words, whatever the length.
             {&two, "Ana \xF0\x9F\x98\x80", "O nome deve ter de 3 a 16 letras."},
             {&two, "<b>Ana</b>", "O nome deve ter de 3 a 16 letras."},
             {&two, "Ana  Clara", "O nome deve ter de 3 a 16 letras."},
             {&two, "Ana3", "O nome deve ter de 3 a 16 letras."},
             {&two, "Ana\xC3", "O nome deve ter de 3 a 16 letras."},  // cut short
             {&two, "João Ávila", ""},
             {&two, "  Bia  ", ""},  // blanks around it are trimmed
             {&two, "tomada", "Esse nome já está em uso."},
             {&two, "RESERVADA", "Esse nome já está em uso."},
             {&one, "Reservada", ""},  // its own reservation
             {&two, "Livre", ""},
         }) {
        SCOPED_TRACE(c.name);
        Json r = call(*c.who, "check_name", {{"name", c.name}});
        // Ties the two fields together: ok is true exactly when no error is expected, and the next
        // check then wants an empty error text.
        EXPECT_EQ(jbool(r, "ok"), std::string(c.error).empty());
        EXPECT_EQ(jstr(r, "error"), c.error);
    }
    // Creation checks the same, and that the city takes people.
    characters.set_cities(Json::parse(R"([{"id": "forte", "name": "Forte", "open": false}])"));
    // "Livre" passed the name check above, so the closed city is the only reason left for a
    // refusal.
    Json closed = call(two, "create_character",
                       {{"name", "Livre"}, {"appearance", look()}, {"city_id", "forte"}});
    EXPECT_EQ(jstr(closed, "error"), "Essa cidade não recebe moradores.");
    // A null value drops the one-city script. With it in place, the next refusal could be about
    // the city and not about the name.
    characters.set_cities(Json());
    Json taken = call(two, "create_character",
                      {{"name", "Tomada"}, {"appearance", look()}, {"city_id", "vila_serra"}});
    EXPECT_EQ(jstr(taken, "error"), "Esse nome já está em uso.");
}

TEST_F(StandinCharacterCalls, AnAccountHoldsAtMostTheLimitAndCannedCharactersAreListed) {
    Session s = sign_in("device-chars-0004");
    for (int i = 0; i < StandinCharacters::MAX_CHARACTERS; ++i) {
        // The suffix is a letter (NomeA, NomeB and so on) because a digit would fail the name
        // rule.
        Json made = call(s, "create_character",
                         {{"name", "Nome" + std::string(1, char('A' + i))},
                          {"appearance", look()},
                          {"city_id", "vila_serra"}});
        ASSERT_TRUE(jbool(made, "ok"));
    }
    // The name is valid and the city is one that just took the others, so only the limit can
    // refuse this.
    Json over = call(s, "create_character",
                     {{"name", "Demais"}, {"appearance", look()}, {"city_id", "vila_serra"}});
    EXPECT_FALSE(jbool(over, "ok"));

    server->set_canned_reply("get_character",
                             R"({"ok": true, "character": {"id": "c1", "name": "Teste"}})");
    // A fresh account that creates nothing, so the one character in its list must come from the
    // canned reply.
    Session guest = sign_in("device-chars-0005");
    Json list = call(guest, "character_list");
    ASSERT_EQ(list["characters"].size(), 1u);
    EXPECT_EQ(jstr(list["characters"][0], "name"), "Teste");
    EXPECT_EQ(jstr(call(guest, "get_character")["character"], "id"), "c1");

    // Scripted cities replace the sample ones.
    characters.set_cities(Json::parse(R"([{"id": "x", "name": "X", "open": false}])"));
    // The city is closed and still listed; being closed stops creation, not display.
    EXPECT_EQ(call(guest, "list_cities")["cities"].size(), 1u);
}

TEST_F(StandinCharacterCalls, MoneyMovesBetweenPurseAndBankAndNeverBelowZero) {
    Session s = sign_in("device-chars-wallet");
    EXPECT_FALSE(characters.wallet(s.user_id()).has_value());  // no character yet
    EXPECT_FALSE(characters.move_cash(s.user_id(), 10, 0).has_value());
    ASSERT_TRUE(jbool(call(s, "create_character",
                           {{"name", "Lia"}, {"appearance", look()}, {"city_id", "porto_velho"}}),
                      "ok"));
    const int64_t start = StandinCharacters::ARRIVAL_BONUS_CASH;
    // The last two fields are the balances expected afterwards. For a refused move they repeat the
    // previous row.
    struct Case {
        int64_t carried_delta, bank_delta;
        bool ok;
        int64_t carried, bank;  // after the case
    };
    // The order matters, since each row starts from the balances the one before left. After the
    // deposit the purse holds start - 200, so taking out `start` is 200 too much; the withdrawal
    // of 150 then leaves start - 50 and 50.
    for (const Case& c : std::vector<Case>{
             {-200, 200, true, start - 200, 200},      // a deposit
             {0, -201, false, start - 200, 200},       // more than the bank holds: nothing moves
             {-start, 0, false, start - 200, 200},     // more than carried
             {INT64_MAX, 0, false, start - 200, 200},  // would overflow
             {150, -150, true, start - 50, 50},        // a withdrawal
         }) {
        SCOPED_TRACE(std::to_string(c.carried_delta) + "/" + std::to_string(c.bank_delta));
        EXPECT_EQ(characters.move_cash(s.user_id(), c.carried_delta, c.bank_delta).has_value(),
                  c.ok);
        // Read again after refusals too, since an empty result alone would not show that neither
        // balance changed.
        const auto w = characters.wallet(s.user_id());
        ASSERT_TRUE(w.has_value());
        EXPECT_EQ(w->carried, c.carried);
        EXPECT_EQ(w->bank, c.bank);
    }
    // The client's view must agree with the wallet, so the moves reach the character that the
    // calls return.
    const Json mine = call(s, "get_character")["character"];
    EXPECT_EQ(jint(mine, "cash_carried_coins"), start - 50);
    EXPECT_EQ(jint(mine, "cash_bank_coins"), 50);
}
