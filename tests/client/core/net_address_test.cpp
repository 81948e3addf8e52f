// Where Net finds the server: the address files, the public build, the web page rule and the
// environment override, in the order they apply.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/core/net.h"
#include "engine/core/log.h"
#include "engine/host/host.h"
#include "engine/io/vfs.h"

namespace {

class NetAddress : public ::testing::Test {
  protected:
    // The process id in the path keeps test processes that run at the same time out of each
    // other's files.
    void SetUp() override {
        _old_root = Vfs::instance().data_root();
        _root = std::filesystem::temp_directory_path() /
                ("veldrun-net-address-" + std::to_string(::getpid()));
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root / "client/config");
        Vfs::instance().set_data_root(_root);
        _old_sink =
            Log::set_sink([this](Log::Level, std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override {
        // Net, Vfs, Host and the log are shared by the whole process, so each is put back here.
        // The sink matters most: its lambda holds this fixture, which is destroyed after the test.
        Net::reset();
        Log::set_sink(_old_sink);
        Vfs::instance().set_data_root(_old_root);
        std::filesystem::remove_all(_root);
        Host::instance().clear_env_overrides();
        Host::instance().set_features({});
        Host::instance().set_page_location({});
    }
    // A null pointer becomes nullopt, which is not the same as an empty text; the cases below use
    // both.
    static void env(const char* name, const char* value) {
        Host::instance().set_env(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    void write(const std::string& path, const std::string& text) {
        std::ofstream(_root / path) << text;
    }
    // The client Net makes at its start.
    const GameClient::Config& started() {
        // Drops the Net of the previous call, so that instance() builds its client from the files,
        // features, page and environment set by now. The returned reference belongs to that
        // client, so read it before calling started() again.
        Net::reset();
        return Net::instance().client->config();
    }

    std::vector<std::string> lines;

  private:
    std::filesystem::path _root;
    std::filesystem::path _old_root;
    Log::Sink _old_sink;
};

const char* FILE_ADDRESS =
    R"({"server_key":"k1","host":"game.example","port":7443,"scheme":"https"})";

}  // namespace

TEST_F(NetAddress, TheFileGivesTheAddressAndTheClientTheFixedSettings) {
    write("client/config/server.json", FILE_ADDRESS);
    const auto& c = started();
    EXPECT_EQ(c.server_key, "k1");
    EXPECT_EQ(c.host, "game.example");
    EXPECT_EQ(c.port, 7443);
    EXPECT_EQ(c.scheme, "https");
    EXPECT_EQ(c.timeout_ms, 5000);
    EXPECT_EQ(c.log_level, Log::Level::ERROR);
    EXPECT_TRUE(lines.empty());
}

// Page and environment are set here to show that neither is applied once the file fails: the port
// is the default 7350, not 8443 or 9999, and the host is not the page's. The failure is logged
// once.
TEST_F(NetAddress, AFileThatIsNotAnObjectGivesDefaultsWithoutPageOrEnvironment) {
    for (const char* text : {"[1,2,3]", "{broken", ""}) {
        SCOPED_TRACE(text);
        write("client/config/server.json", text);
        Host::instance().set_features({"web"});
        Host::instance().set_page_location({"https:", "page.example", "8443"});
        env("QX_PORT", "9999");
        lines.clear();
        const auto& c = started();
        EXPECT_EQ(c.server_key, "");
        EXPECT_EQ(c.host, "127.0.0.1");
        EXPECT_EQ(c.port, 7350);
        EXPECT_EQ(c.scheme, "http");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "Net: configuração do servidor ausente em client/config/server.json");
    }
}

TEST_F(NetAddress, APublicBuildReadsThePublicFileWhenItExists) {
    write("client/config/server.json", FILE_ADDRESS);
    Host::instance().set_features({"public"});
    EXPECT_EQ(started().host, "game.example");  // no public file yet
    write("client/config/server_public.json", R"({"host":"public.example"})");
    EXPECT_EQ(started().host, "public.example");
    // The public file is used in place of the other, not merged with it: it names no port, so the
    // default 7350 applies and not the 7443 of server.json.
    EXPECT_EQ(started().port, 7350);
    Host::instance().set_features({});
    EXPECT_EQ(started().host, "game.example");
}

TEST_F(NetAddress, TheWebPageAddressReplacesTheFileAddress) {
    write("client/config/server.json", FILE_ADDRESS);
    Host::instance().set_features({"web"});
    struct Case {
        Host::PageLocation page;
        std::string host;
        int port;
        std::string scheme;
    };
    // A page without a port gets the one of its scheme, 443 for https and 80 for http. The
    // protocol is compared exactly, so "HTTPS:" counts as http with port 80. Without a host name
    // the page is ignored as a whole, its port 9000 included, and the file's address stands. The
    // server key comes from the file in each case.
    for (const Case& c : std::initializer_list<Case>{
             {{"https:", "play.example", ""}, "play.example", 443, "https"},
             {{"http:", "play.example", ""}, "play.example", 80, "http"},
             {{"http:", "play.example", "8080"}, "play.example", 8080, "http"},
             {{"HTTPS:", "play.example", ""}, "play.example", 80, "http"},
             {{"https:", "", "9000"}, "game.example", 7443, "https"},
         }) {
        SCOPED_TRACE(c.page.protocol + "//" + c.page.hostname + ":" + c.page.port);
        Host::instance().set_page_location(c.page);
        const auto& cfg = started();
        EXPECT_EQ(cfg.host, c.host);
        EXPECT_EQ(cfg.port, c.port);
        EXPECT_EQ(cfg.scheme, c.scheme);
        EXPECT_EQ(cfg.server_key, "k1");
    }
}

TEST_F(NetAddress, TheEnvironmentOverridesAfterThePageRule) {
    write("client/config/server.json", FILE_ADDRESS);
    struct Case {
        const char* qx_host;
        const char* qx_port;
        std::string host;
        int port;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"10.0.0.5", nullptr, "game.example", 7443},  // a host alone changes nothing
             {nullptr, "7360", "127.0.0.1", 7360},
             {"", "7360", "127.0.0.1", 7360},
             {"10.0.0.5", "7360", "10.0.0.5", 7360},
             {"10.0.0.5", "", "game.example", 7443},
         }) {
        SCOPED_TRACE(std::string(c.qx_host ? c.qx_host : "-") + " " +
                     (c.qx_port ? c.qx_port : "-"));
        env("QX_HOST", c.qx_host);
        env("QX_PORT", c.qx_port);
        const auto& cfg = started();
        EXPECT_EQ(cfg.host, c.host);
        EXPECT_EQ(cfg.port, c.port);
    }
    // On the web as well, the environment has the last word.
    Host::instance().set_features({"web"});
    Host::instance().set_page_location({"https:", "play.example", ""});
    env("QX_HOST", nullptr);
    env("QX_PORT", "7360");
    EXPECT_EQ(started().host, "127.0.0.1");
    EXPECT_EQ(started().port, 7360);
    // The override covers host and port alone, so the scheme is still the one the page rule set.
    EXPECT_EQ(started().scheme, "https");
}

TEST_F(NetAddress, PortsThatAreNoPortsAreRefusedWithALogLine) {
    write("client/config/server.json", R"({"host":"game.example","port":"7443"})");
    EXPECT_EQ(started().port, 7443);  // a numeric text is a port too
    // 70000 is above 65535, the highest port number. The file offers no other, so the default is
    // used.
    write("client/config/server.json", R"({"host":"game.example","port":70000})");
    lines.clear();
    EXPECT_EQ(started().port, 7350);
    EXPECT_EQ(lines.size(), 1u);
    write("client/config/server.json", FILE_ADDRESS);
    env("QX_PORT", "abc");
    lines.clear();
    const auto& cfg = started();
    EXPECT_EQ(cfg.port, 7443);
    EXPECT_EQ(cfg.host, "127.0.0.1");
    EXPECT_EQ(lines.size(), 1u);
}
