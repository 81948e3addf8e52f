/*
 * Compresses samples in memory with zlib and checks what Gzip::inflate makes of them: the exact
 * text for whole streams, std::nullopt for output above a cap or for damage. The last test sends
 * the same kinds of stream through the user root on disk to cover Gzip::inflate_file.
 */
#include "engine/io/gzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/vfs.h"

namespace {

// Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer instead of its own. One
// deflate call with Z_FINISH does all the work, so the buffer must hold the whole result up front.
std::string gzip(std::string_view data) {
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, data.size()) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// The member initialiser runs before the constructor body, so old holds the earlier level and not
// NONE.
struct QuietLog {
    Log::Level old = Log::level();
    QuietLog() { Log::set_level(Log::Level::NONE); }
    ~QuietLog() { Log::set_level(old); }
};

}  // namespace

TEST(Gzip, InflatesWholeStreamsAndConcatenatedMembers) {
    const std::string map = R"({"width": 40, "layers": [)" + std::string(100000, '0') + "]}";
    EXPECT_EQ(Gzip::inflate(gzip(map)), map);
    EXPECT_EQ(Gzip::inflate(gzip("first ") + gzip("second")), "first second");
    EXPECT_EQ(Gzip::inflate(gzip("")), "");
}

TEST(Gzip, OutputAboveTheCapIsRefused) {
    QuietLog quiet;
    const std::string zeros(1 << 20, '\0');
    const std::string gz = gzip(zeros);
    EXPECT_LT(gz.size(), 5000u);
    // The cap is inclusive: 1048576 zeros pass a cap of 1048576 and fail one of 1048575. With "x"
    // in front the total is 1048577, so the cap has to cover all members together.
    EXPECT_EQ(Gzip::inflate(gz, zeros.size()), zeros);
    EXPECT_EQ(Gzip::inflate(gz, zeros.size() - 1), std::nullopt);
    EXPECT_EQ(Gzip::inflate(gz, 0), std::nullopt);
    // A bomb inside a second member is caught too.
    EXPECT_EQ(Gzip::inflate(gzip("x") + gz, zeros.size()), std::nullopt);
}

TEST(Gzip, DamagedInputFailsCleanly) {
    QuietLog quiet;
    const std::string good = gzip(std::string(5000, 'a') + "tileset" + std::string(3000, 'b'));
    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"one byte", "\x1f"},
        {"not gzip", "{\"plain\": \"json\"}"},
        {"zlib not gzip", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)},
        {"trailing garbage", good + "garbage"},
        {"header only", good.substr(0, 10)},
    };
    // A gzip stream ends in a 4-byte checksum and a 4-byte length, so these cuts lose part of the
    // length, all of it, the whole trailer, and half the stream.
    for (size_t cut : {good.size() - 1, good.size() - 4, good.size() - 8, good.size() / 2}) {
        cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});
    }
    // Offset 3 is the header's flag byte and 12 lies in the compressed data past the 10-byte
    // header; size - 6 hits the checksum and size - 2 the length.
    for (size_t at : {size_t(3), size_t(12), good.size() / 2, good.size() - 6, good.size() - 2}) {
        std::string b = good;
        b[at] = static_cast<char>(b[at] ^ 0x55);
        cases.push_back({"byte " + std::to_string(at) + " changed", b});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Gzip::inflate(c.bytes), std::nullopt);
    }
}

TEST(Gzip, Files) {
    QuietLog quiet;
    const auto dir = Vfs::instance().user_root();
    ASSERT_TRUE(Vfs::write_file_atomic(dir / "map.json.gz", gzip("{\"ok\": true}"), false));
    EXPECT_EQ(Gzip::inflate_file(dir / "map.json.gz"), "{\"ok\": true}");
    ASSERT_TRUE(
        Vfs::write_file_atomic(dir / "bad.json.gz", gzip("{\"ok\": true}").substr(0, 15), false));
    EXPECT_EQ(Gzip::inflate_file(dir / "bad.json.gz"), std::nullopt);
    EXPECT_EQ(Gzip::inflate_file(dir / "missing.gz"), std::nullopt);
    EXPECT_EQ(Gzip::inflate_file(dir), std::nullopt);
}
