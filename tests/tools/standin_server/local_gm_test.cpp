// The stand-in's game-master side: the status by the character's role, the command list with
// one command announced for later, the "/item" lines that fill a bag or are refused, and the
// "/tp" lines that move the sender to another zone.
#include "tools/standin_server/local_gm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "tests/support/standin_fixture.h"

namespace {

class LocalGmTest : public StandinFixture {
  protected:
    void SetUp() override {
        // The callbacks read role, realm, rows and room at the time of each call, so a test can
        // change these members without installing again.
        LocalGm::install(
            gm, *server,
            [this](const std::string&) -> std::optional<Json> {
                // The role "-" stands for an account without a character, which is different from
                // a character whose role is empty.
                if (role == "-") return std::nullopt;
                return Json{{"id", "c-1"}, {"gm_role", role}, {"realm", realm}};
            },
            LocalGm::Bag{[this](const std::string&) { return rows; },
                         [this](const std::string&, Json row) {
                             // Returning false tells the command that the bag is full. The row is
                             // dropped and the bag stays as it was.
                             if (rows.size() >= room) return false;
                             rows.push_back(std::move(row));
                             return true;
                         }});
        // Both the rpc calls and the chat lines need this account: call() uses the session, and
        // say() takes the sender's user id from it.
        auto r = finish(client.authenticate_device("device-0000000001", true));
        ASSERT_TRUE(r.ok());
        session = *r.value;
    }
    // A failed call is recorded as a test failure and then gives an empty object, so the caller
    // can go on without a null check.
    Json call(const std::string& id) {
        auto r = finish(client.rpc(session, id, "{}"));
        EXPECT_TRUE(r.ok()) << id << ": " << r.error.message;
        if (!r.ok()) return Json::object();
        return JsonIo::parse_object(*r.value).value_or(Json::object());
    }
    // A chat line from the signed-in account; whether it was taken as a command.
    bool say(const std::string& text) {
        // The chat message is built by hand and given straight to on_data, so the test needs no
        // joined match.
        StandinServer::MatchData data;
        data.match_id = "m";
        data.op_code = 4;
        data.from.user_id = session.user_id();
        return gm->on_data(*server, data, Json{{"text", text}});
    }
    size_t bag_rows() const { return rows.size(); }

    std::shared_ptr<LocalGm> gm = std::make_shared<LocalGm>();
    std::string role = "gm";
    std::string realm = "world";
    // The bag "/item" fills, with room for `room` rows.
    Json rows = Json::array({Json{{"id", 1}, {"item_id", "flecha"}, {"qty", 30}}});
    // Lowering this to the current number of rows makes the bag full.
    size_t room = 10;
    GameClient client{client_config()};
    Session session;
};

}  // namespace

TEST_F(LocalGmTest, TheStatusFollowsTheCharactersRole) {
    struct Case {
        const char* role;
        const char* want;
    };
    // Just "gm" and "tester" are passed on. An empty role, an unknown one such as "admin" and a
    // missing character are reported alike as "none".
    for (const Case& c :
         {Case{"gm", "gm"}, {"tester", "tester"}, {"", "none"}, {"admin", "none"}, {"-", "none"}}) {
        SCOPED_TRACE(c.role);
        role = c.role;
        const Json status = call("gm_status");
        EXPECT_TRUE(jbool(status, "ok"));
        EXPECT_EQ(jstr(status, "role"), c.want);
        // The command list is empty exactly when the role is "none", so an ordinary player is not
        // shown the commands.
        EXPECT_EQ(jarr(status, "commands").empty(), std::string(c.want) == "none");
    }
    role = "gm";
    realm = "sandbox";
    const Json status = call("gm_status");
    EXPECT_EQ(jstr(status, "realm"), "sandbox");
    size_t later = 0;
    // A command that already works has a null coming_in. One entry is announced for later, and it
    // must be the one LATER_COMMAND names.
    for (const Json& c : jarr(status, "commands")) {
        if (!jget(c, "coming_in").is_null()) {
            ++later;
            EXPECT_EQ(jstr(c, "name"), LocalGm::LATER_COMMAND);
        }
    }
    EXPECT_EQ(later, 1u);
    EXPECT_EQ(jarr(status, "commands").size(), LocalGm::commands().size());
}

TEST_F(LocalGmTest, ItemLinesFillTheBagOnlyWhenWhole) {
    ASSERT_EQ(bag_rows(), 1u) << "the starting bag";
    EXPECT_FALSE(say("bom dia")) << "plain chat is not a command";
    struct Case {
        const char* line;
        bool gives;
    };
    // The upgrade may be left out but needs its plus sign: "5" in its place is refused. The last
    // line passes at +10 and 1000 units, while +11, 1001 and 0 are refused. The 20-digit quantity
    // does not fit 64 bits and must be refused instead of wrapping into a valid number.
    for (const Case& c : {Case{"/item faca comum 1", true},
                          {"/item katana_inexistente comum 1", false},
                          {"/item faca brilhante 1", false},
                          {"/item faca raro +11 1", false},
                          {"/item faca raro 5 1", false},
                          {"/item faca raro +3 0", false},
                          {"/item faca raro +3 1001", false},
                          {"/item faca raro +3 99999999999999999999", false},
                          {"/item faca", false},
                          {"/item faca lendario +10 1000", true}}) {
        SCOPED_TRACE(c.line);
        const size_t before = bag_rows();
        // A refused line still counts as a command, so a mistyped one is not treated as plain
        // chat.
        EXPECT_TRUE(say(c.line));
        EXPECT_EQ(bag_rows(), before + (c.gives ? 1 : 0));
    }
    const Json items = rows;
    // The starting row plus the two accepted lines make three, so index 2 is the row of the last
    // line, where "lendario" is rarity 4.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(jstr(items[2], "item_id"), "faca");
    EXPECT_EQ(jint(items[2], "rarity"), 4);
    EXPECT_EQ(jint(items[2], "upgrade"), 10);
    EXPECT_EQ(jint(items[2], "qty"), 1000);

    // Without the role nothing is given.
    role = "";
    // Without the role the line is still taken as a command, and just the gift is withheld.
    EXPECT_TRUE(say("/item faca comum 1"));
    EXPECT_EQ(bag_rows(), 3u);

    // A full bag takes nothing more.
    role = "gm";
    // The bag holds three rows by now, so this leaves no room for another.
    room = 3;
    EXPECT_TRUE(say("/item faca comum 1"));
    EXPECT_EQ(bag_rows(), 3u);
}

TEST_F(LocalGmTest, TravelLinesMoveTheSenderThroughTheTransfer) {
    std::vector<std::string> asked;
    // The return value says whether the zone exists for this transfer. Each request is recorded
    // first, so refused zones appear in the list too.
    gm->set_transfer([&](const StandinServer::MatchData& data, const std::string& zone) {
        EXPECT_EQ(data.from.user_id, session.user_id());
        asked.push_back(zone);
        return zone == "mina";
    });
    EXPECT_TRUE(say("/tp mina"));
    EXPECT_TRUE(say("/tp atlantida"));
    EXPECT_TRUE(say("/tp"));
    // A line needs exactly one zone. With none or with two it is answered without asking the
    // transfer, so just "mina" and "atlantida" are recorded.
    EXPECT_TRUE(say("/tp mina deserto"));
    EXPECT_EQ(asked, (std::vector<std::string>{"mina", "atlantida"}));
    role = "";
    // The role is checked before the transfer is asked, so the count stays at two.
    EXPECT_TRUE(say("/tp mina"));
    EXPECT_EQ(asked.size(), 2u) << "no travel without the role";
}
