// The stand-in's friends lists: each account's own list starting with the sample friend, who
// can be added (known people only, as they spell their names, once, never oneself), removing,
// and who shows as online.
#include "tools/standin_server/local_friends.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/json.h"

namespace {

class LocalFriendsTest : public testing::Test {
  protected:
    void SetUp() override {
        // The first lookup gives an account's own character name, empty for others. The second
        // turns a typed name into its proper spelling, empty when unknown. Bruna is in neither, so
        // LocalFriends knows her by itself.
        friends.set_people({[](const std::string& user) { return user == "u1" ? "Lia" : ""; },
                            [](const std::string& name) {
                                return name == "rui" || name == "Rui" ? std::string("Rui") : "";
                            }});
    }
    // The handlers are called directly, without a server, but the name still goes in and the reply
    // comes out as JSON text. An id other than the first two goes to friend_remove, and an
    // unreadable reply becomes a null Json.
    Json call(const std::string& id, const std::string& user, const std::string& name = "") {
        StandinServer::RpcCall c{id, JsonIo::dump(Json{{"name", name}}), user, user};
        StandinServer::Reply r = id == "friends_list" ? friends.friends_list(c)
                                 : id == "friend_add" ? friends.friend_add(c)
                                                      : friends.friend_remove(c);
        return JsonIo::parse(r.payload).value_or(Json());
    }
    LocalFriends friends;
};

TEST_F(LocalFriendsTest, AddsKnownPeopleOnceAsTheySpellTheirNames) {
    struct Case {
        const char* name;
        bool ok;
        const char* line;
    };
    // The cases share one list and their order matters: "BRUNA" is refused because "  bruna " was
    // added before it. Spaces at the ends and letter case do not make a name different, and "lia"
    // is recognised as the player's own Lia.
    const Case cases[] = {
        {"  bruna ", true, "Bruna agora é seu amigo."},
        {"BRUNA", false, "Bruna já é seu amigo."},
        {"rui", true, "Rui agora é seu amigo."},
        {"Caio", false, "Caio já é seu amigo."},  // the sample friend is there from the start
        {"lia", false, "Você não pode adicionar a si mesmo."},
        {"Zeca", false, "Jogador não encontrado."},
        {"   ", false, "Escreva o nome do personagem."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json reply = call("friend_add", "u1", c.name);
        EXPECT_EQ(jbool(reply, "ok"), c.ok);
        EXPECT_EQ(jstr(reply, c.ok ? "text" : "error"), c.line);
    }
    // The list keeps the order of adding, after the sample friend, and holds the stored spelling
    // instead of the typed one.
    EXPECT_EQ(friends.names("u1"), (std::vector<std::string>{"Caio", "Bruna", "Rui"}));
    EXPECT_EQ(friends.names("u2"), std::vector<std::string>{"Caio"});  // lists are per account
}

TEST_F(LocalFriendsTest, TheListShowsWhoIsOnlineAndRemovesByName) {
    call("friend_add", "u1", "Bruna");
    call("friend_add", "u1", "Rui");
    const Json list = call("friends_list", "u1");
    ASSERT_TRUE(jbool(list, "ok"));
    // Rui, whom the people lookup knows, is online. Bruna, whom it does not know, is offline.
    EXPECT_EQ(jget(list, "friends"), (*JsonIo::parse(R"([{"name": "Caio", "online": true},
        {"name": "Bruna", "online": false}, {"name": "Rui", "online": true}])")));

    EXPECT_TRUE(jbool(call("friend_remove", "u1", "Bruna"), "ok"));
    // The second removal finds no Bruna left and is refused, so removing is not silently
    // repeatable.
    const Json again = call("friend_remove", "u1", "Bruna");
    EXPECT_FALSE(jbool(again, "ok"));
    EXPECT_EQ(jstr(again, "error"), "Esse jogador não está na sua lista.");
    EXPECT_EQ(friends.names("u1"), (std::vector<std::string>{"Caio", "Rui"}));
}

}  // namespace
