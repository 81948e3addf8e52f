// Downloads and the URL helpers of the HTTP client, against files the stand-in serves.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/io/vfs.h"
#include "engine/net/http_client.h"
#include "tests/support/loopback_http.h"
#include "tests/support/standin_fixture.h"

namespace {
class HttpClientTest : public StandinFixture {
  protected:
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server->port()) + path;
    }
    // Targets lie under the user root of the file system layer, the same place the tests read them
    // back from.
    std::filesystem::path file(const std::string& name) const {
        return Vfs::instance().user_root() / name;
    }
    HttpClient http;
};
}  // namespace

TEST_F(HttpClientTest, DownloadsToAFileWithProgress) {
    std::string body(300000, '\0');
    // Byte i holds i * 7 modulo 256, which runs through all 256 values, so a single lost or
    // doubled byte shifts the pattern and is noticed.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7);
    server->serve("/packs/pack.zip", body);
    // Shared between the test and the transfer, so it stays valid whichever of them ends first.
    auto progress = std::make_shared<DownloadProgress>();
    auto r = finish(http.download(url("/packs/pack.zip"), file("pack.zip.part"), progress, 2000));
    ASSERT_EQ(r.result, HttpResult::OK) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(progress->received.load(), 300000);
    EXPECT_EQ(progress->expected.load(), 300000);
    // Compared inside EXPECT_TRUE so that a failure does not print both 300000-byte strings.
    EXPECT_TRUE(Vfs::read_file(file("pack.zip.part")) == body);
}

TEST_F(HttpClientTest, ADownloadThatStallsFailsAfterTheIdleTimeOut) {
    // The server announces the full 100000 bytes but stops after 1000, as the two progress values
    // below confirm. The status is still 200 because the headers had arrived, so status alone does
    // not prove a complete file.
    server->serve("/slow.bin", std::string(100000, 'x'), 1000);
    auto progress = std::make_shared<DownloadProgress>();
    const auto start = std::chrono::steady_clock::now();
    auto r = finish(http.download(url("/slow.bin"), file("slow.part"), progress, 300), 3000);
    EXPECT_EQ(r.result, HttpResult::TIMED_OUT);
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.error.find("no data for 300 ms"), std::string::npos) << r.error;
    EXPECT_EQ(progress->received.load(), 1000);
    EXPECT_EQ(progress->expected.load(), 100000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
}

TEST_F(HttpClientTest, TheOverallTimeOutHoldsEvenWhileBytesFlow) {
    server->serve("/stall.bin", std::string(5000, 'x'), 10);
    // The idle limit of 5000 ms is longer than the 3000 ms wait, so only the overall limit of 300
    // ms can end this in time. The message tells the two limits apart.
    auto r = finish(http.download(url("/stall.bin"), file("stall.part"), nullptr, 5000, 300), 3000);
    EXPECT_EQ(r.result, HttpResult::TIMED_OUT);
    EXPECT_NE(r.error.find("took too long"), std::string::npos) << r.error;
}

TEST_F(HttpClientTest, OnlyA200IsWritten) {
    const auto target = file("missing.part");
    auto r = finish(http.download(url("/nothing-here"), target, nullptr, 2000));
    // result says whether the exchange worked and status what the server answered, so a 404 is
    // still OK here. Callers must check both before they use the file.
    EXPECT_EQ(r.result, HttpResult::OK);
    EXPECT_EQ(r.status, 404);
    EXPECT_FALSE(std::filesystem::exists(target));
    auto bad = finish(http.download("ftp://x/y", target, nullptr, 2000));
    EXPECT_EQ(bad.result, HttpResult::BAD_URL);
    server->serve("/f", "abc");
    // The missing folders are not created for the caller, so the target's parent has to exist
    // beforehand.
    auto unwritable = finish(http.download(url("/f"), file("no/such/dir/f"), nullptr, 2000));
    EXPECT_EQ(unwritable.result, HttpResult::FILE_ERROR);
}

TEST_F(HttpClientTest, AnAnnouncedLengthPastTheLimitFailsBeforeAnyOfItIsTaken) {
    LoopbackHttp raw;
    LoopbackHttp::Route huge{200, "short"};
    // The announced length is far above the five bytes actually sent. A client that waited for the
    // rest would stall, so it has to decide from the header alone, against the limit of 1024.
    huge.claimed_size = 99999999999999;
    raw.route("/huge", huge);
    HttpRequest req;
    req.port = raw.port();
    req.target = "/huge";
    req.max_body_bytes = 1024;
    auto r = finish(http.request(req), 3000);
    EXPECT_EQ(r.result, HttpResult::TOO_LARGE) << r.error;
    EXPECT_TRUE(r.body.empty());

    DownloadLimits limits;
    limits.idle_timeout_ms = 2000;
    limits.max_bytes = 1024;
    auto d = finish(http.download(raw.url("/huge"), file("huge.part"), nullptr, limits), 3000);
    EXPECT_EQ(d.result, HttpResult::TOO_LARGE) << d.error;
    EXPECT_EQ(d.status, 200);
}

TEST_F(HttpClientTest, CallLaterRunsOnTheMainLoopInRealTime) {
    bool ran = false;
    const auto main_thread = std::this_thread::get_id();
    std::thread::id ran_on;
    // The callback runs on this thread while wait_for turns the main loop, so the captured locals
    // need no lock.
    http.call_later(50, [&] {
        ran = true;
        ran_on = std::this_thread::get_id();
    });
    ASSERT_TRUE(wait_for([&] { return ran; }, 2000));
    EXPECT_TRUE(ran_on == main_thread);
}

TEST(HttpClientUrl, ParsesAndEncodes) {
    struct Case {
        const char* url;
        bool ok;
        const char* scheme;
        const char* host;
        int port;
        const char* target;
    };
    // A missing port becomes 443 or 80 by scheme, a missing path becomes "/", and a query straight
    // after the host gets a slash in front. IPv6 brackets are removed from the host. Blanks, user
    // names, empty hosts, other schemes and ports outside 1 to 65535 are refused.
    for (const auto& c : std::initializer_list<Case>{
             {"https://game.example/apk_version.json?t=5", true, "https", "game.example", 443,
              "/apk_version.json?t=5"},
             {"http://127.0.0.1:7350", true, "http", "127.0.0.1", 7350, "/"},
             {"HTTP://h:80/a b", false, "", "", 0, ""},
             {"http://h?x=1", true, "http", "h", 80, "/?x=1"},
             {"http://[::1]:8080/x", true, "http", "::1", 8080, "/x"},
             {"http://user@h/x", false, "", "", 0, ""},
             {"http://h:0/", false, "", "", 0, ""},
             {"http://h:99999/", false, "", "", 0, ""},
             {"http:///x", false, "", "", 0, ""},
             {"file:///etc/passwd", false, "", "", 0, ""},
             {"nonsense", false, "", "", 0, ""},
         }) {
        SCOPED_TRACE(c.url);
        auto p = HttpClient::parse_url(c.url);
        ASSERT_EQ(p.has_value(), c.ok);
        // Refused rows end here, so their empty strings and zero port are never compared.
        if (!p) continue;
        EXPECT_EQ(p->scheme, c.scheme);
        EXPECT_EQ(p->host, c.host);
        EXPECT_EQ(p->port, c.port);
        EXPECT_EQ(p->target, c.target);
    }
    // A blank must become %20 and not a plus sign, and é gives two escapes because the encoding
    // works on bytes.
    EXPECT_EQ(HttpClient::url_encode("a-b_c.d~e f/g?&=é"), "a-b_c.d~e%20f%2Fg%3F%26%3D%C3%A9");
}
