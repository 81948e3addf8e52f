// The exploration record against the stand-in game server: the merge with the server's copy and
// the pacing of the sends.
#include <initializer_list>
#include <string>
#include <vector>

#include "client/scripts/exploration.h"
#include "engine/io/vfs.h"
#include "tests/client/core/net_server_fixture.h"

namespace {

// 2400 cells at one bit each pack into 300 bytes, so a valid "bits" text for this grid has 600
// hexadecimal digits.
constexpr int W = 60, H = 40;
// The name that character "c1" and zone "z" give, the ids used by the records under test.
const char* const FILE_PATH = "explored/c1_z.bin";

class ExplorationRemote : public NetServerTest {
  protected:
    void SetUp() override {
        NetServerTest::SetUp();
        server->on_rpc("explored_save", [this](const StandinServer::RpcCall& c) {
            // With exceptions turned off, a payload that is not JSON becomes a discarded value
            // that fails the later checks, instead of throwing inside the server's handler.
            saves.push_back(Json::parse(c.payload, nullptr, false));
            return StandinServer::Reply::ok(R"({"ok":true})");
        });
        sign_in();
    }
    void serve_bits(const std::string& bits) {
        // bits is captured by value because callers pass temporaries that are gone by the time the
        // request arrives.
        server->on_rpc("explored_get", [this, bits](const StandinServer::RpcCall& c) {
            gets.push_back(Json::parse(c.payload, nullptr, false));
            return StandinServer::Reply::ok(Json{{"ok", true}, {"bits", bits}}.dump());
        });
    }
    // Cells seen after revealing these centres on an empty grid.
    static std::vector<uint8_t> revealed(std::initializer_list<Vec2i> centres) {
        // Has a zone and character id of its own, so this helper record does not share a file with
        // the records under test.
        Exploration e("scratch", W, H, "");
        for (Vec2i c : centres)
            e.reveal(c);
        return e.seen;
    }
    // Both grids must have the same size, as b is indexed by a's length. Results are normalized to
    // 0 or 1, so they can be compared byte for byte.
    static std::vector<uint8_t> unite(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = (a[i] || b[i]) ? 1 : 0;
        return a;
    }
    // Lets a send that nobody awaits reach the server.
    void settle_saves(size_t expected) {
        // Waits up to 2 s of real time for the expected count, then a little longer so that one
        // send too many is noticed. With 0 expected the first wait ends at once and only the
        // second one counts.
        loop.run_until_real([&] { return saves.size() >= expected; }, 2000);
        settle(100);
    }
    std::string file_bytes() const {
        // The marker keeps a missing file apart from an empty one.
        return Vfs::instance().read_user(FILE_PATH).value_or("<none>");
    }

    std::vector<Json> saves;
    std::vector<Json> gets;
};

}  // namespace

TEST_F(ExplorationRemote, MergingKeepsTheUnionOnBothSides) {
    struct Case {
        const char* name;
        std::vector<uint8_t> local, remote;
        // added: the server had cells the local grid lacked, which is also what load_remote()
        // returns. sent: the local grid had cells the server lacked, so the union goes back.
        bool added, sent;
    };
    const auto a = revealed({{10, 10}});
    // The window reaches 10 columns and 6 rows from its centre, so these two areas do not overlap
    // and each side really has cells of its own.
    const auto b = revealed({{45, 25}});
    const auto ab = unite(a, b);
    const auto none = std::vector<uint8_t>(size_t(W) * H, 0);
    for (const auto& c : std::initializer_list<Case>{
             {"both sides have cells of their own", a, b, true, true},
             {"the server has more", a, ab, true, false},
             {"the server lacks cells", ab, b, false, true},
             {"the server has nothing", a, none, false, true},
             {"both the same", ab, ab, false, false},
         }) {
        SCOPED_TRACE(c.name);
        saves.clear();
        gets.clear();
        // A new record starts from its file, so the union written by the previous case would
        // otherwise leak into this one.
        Vfs::instance().remove_user(FILE_PATH);
        serve_bits(Exploration::pack(c.remote));
        Exploration e("z", W, H, "c1");
        // Set directly rather than through reveal(), so whatever is written or sent comes from the
        // merge alone.
        e.seen = c.local;
        EXPECT_EQ(await(e.load_remote()), c.added);
        settle_saves(c.sent ? 1 : 0);

        const auto want = unite(c.local, c.remote);
        EXPECT_EQ(e.seen, want);
        ASSERT_EQ(gets.size(), 1u);
        EXPECT_EQ(gets[0], Json({{"zone_id", "z"}}));
        // The file is written at once when the server added cells, and only then.
        EXPECT_EQ(file_bytes(), c.added ? std::string(want.begin(), want.end()) : "<none>");
        ASSERT_EQ(saves.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(jstr(saves[0], "zone_id"), "z");
            EXPECT_EQ(jstr(saves[0], "bits"), Exploration::pack(want));
        }
    }
}

TEST_F(ExplorationRemote, AFailedFetchChangesNothing) {
    const auto local = revealed({{10, 10}});
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"ok false",
              [&] { server->set_canned_reply("explored_get", R"({"ok":false,"bits":"ff"})"); }},
             {"ok missing", [&] { server->set_canned_reply("explored_get", R"({"bits":"ff"})"); }},
             {"ok not a flag",
              [&] { server->set_canned_reply("explored_get", R"({"ok":"yes"})"); }},
             {"server error", [&] { server->fail_next(500, "boom", 13, "/v2/rpc/explored_get"); }},
             {"not json", [&] { server->malformed_next("/v2/rpc/explored_get"); }},
         }) {
        SCOPED_TRACE(c.name);
        // Puts back a valid reply before each case, so the arranged failure is the only thing
        // wrong. It has to come before arrange(), which may replace the reply itself.
        server->set_canned_reply("explored_get", R"({"ok":true,"bits":""})");
        c.arrange();
        saves.clear();
        Exploration e("z", W, H, "c1");
        e.seen = local;
        // A full server copy would add cells, were the reply taken.
        EXPECT_FALSE(await(e.load_remote()));
        // Gives an unwanted send time to arrive before the list is checked for being empty.
        settle(150);
        EXPECT_EQ(e.seen, local);
        EXPECT_TRUE(saves.empty());
        EXPECT_FALSE(Vfs::instance().user_exists(FILE_PATH));
    }
}

TEST_F(ExplorationRemote, BitsOfTheWrongLengthCountAsAnEmptyServerCopy) {
    const auto local = revealed({{10, 10}, {40, 30}});
    // None of these has the 600 digits that this grid needs.
    for (const char* bits : {"ff", "", "0102", "not hex at all"}) {
        SCOPED_TRACE(bits);
        saves.clear();
        serve_bits(bits);
        Exploration e("z", W, H, "c1");
        e.seen = local;
        // False means only that no cells were added; the local cells are still sent, since the
        // server's copy counts as empty.
        EXPECT_FALSE(await(e.load_remote()));
        settle_saves(1);
        EXPECT_EQ(e.seen, local);
        // The whole local grid goes out.
        ASSERT_EQ(saves.size(), 1u);
        EXPECT_EQ(jstr(saves[0], "bits"), Exploration::pack(local));
    }
}

TEST_F(ExplorationRemote, AMergeThatOutlivesItsRecordTouchesNothing) {
    serve_bits(Exploration::pack(revealed({{10, 10}})));
    server->delay_next(300, "/v2/rpc/explored_get");
    // Declared outside the block so the task outlives the record. The reply is held back for 300
    // ms and arrives when the record is already destroyed; the task then has to end with false.
    Task<bool> merge;
    {
        Exploration e("z", W, H, "c1");
        merge = e.load_remote();
    }
    EXPECT_FALSE(await(std::move(merge)));
    EXPECT_FALSE(Vfs::instance().user_exists(FILE_PATH));
}

TEST_F(ExplorationRemote, RevealsSendTheWholeGridAtMostEveryFifteenSeconds) {
    // Wide enough that centres 30 columns apart mark separate windows, so each new centre adds
    // cells.
    Exploration e("z", 200, 40, "c1");
    e.reveal({10, 10});  // 0 ms since the start: nothing is sent yet
    settle(150);
    EXPECT_TRUE(saves.empty());

    Clock::advance(15001);
    e.reveal({40, 10});
    settle_saves(1);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(jstr(saves[0], "bits"), Exploration::pack(e.seen));

    // Cells marked sooner wait ...
    Clock::advance(14000);
    e.reveal({70, 10});
    settle(150);
    EXPECT_EQ(saves.size(), 1u);
    // ... for the next reveal past the pause, even one that adds nothing ...
    Clock::advance(1001);
    e.reveal({70, 10});
    // 14000 + 1001 ms puts this reveal just past the pause of 15 s.
    settle_saves(2);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(jstr(saves[1], "bits"), Exploration::pack(e.seen));
    // ... and nothing goes out when nothing is behind.
    Clock::advance(20000);
    e.reveal({70, 10});
    e.save_remote();
    settle(150);
    EXPECT_EQ(saves.size(), 2u);

    // A zone change sends what is behind at once.
    Clock::advance(1000);
    e.reveal({100, 10});
    e.save_remote();
    // 21 s have passed since the second send. The count of three holds that reveal() and
    // save_remote() together send the new cells once, not twice.
    settle_saves(3);
    ASSERT_EQ(saves.size(), 3u);
    EXPECT_EQ(jstr(saves[2], "bits"), Exploration::pack(e.seen));
}
