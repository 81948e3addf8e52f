/*
 * Builds small archives with ZipWriter in the user root and opens them with ZipPack, checking
 * lookups by normalised path and the grounds on which a pack is refused. Bad names and
 * non-archives make open return null, while damage inside one entry shows up only when that entry
 * is read. The last test mounts a pack in the shared Vfs, where it takes precedence over the data
 * root, and DataRoot puts that shared state back afterwards.
 */
#include "engine/io/zip_pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/vfs.h"
#include "tests/support/zip_writer.h"

namespace fs = std::filesystem;

namespace {

using Entries = ZipWriter::Entries;

// Uses EXPECT because ASSERT needs a function that returns void. With store set the entries are
// written uncompressed, so their bytes can be found in the archive.
fs::path make_zip(const std::string& file, const Entries& entries, bool store = false) {
    const fs::path path = Vfs::instance().user_root() / file;
    EXPECT_TRUE(ZipWriter::write(path, entries, store));
    return path;
}

struct QuietLog {
    Log::Level old = Log::level();
    QuietLog() { Log::set_level(Log::Level::NONE); }
    ~QuietLog() { Log::set_level(old); }
};

// A data root of its own for the test, restored afterwards.
struct DataRoot {
    // Read before the constructor body replaces the root, so the destructor can put the earlier
    // one back.
    fs::path old = Vfs::instance().data_root();
    fs::path dir = Vfs::instance().user_root() / "data_root";
    DataRoot() {
        fs::create_directories(dir / "shared/data");
        Vfs::write_file_atomic(dir / "shared/data/items.json", "{\"from\": \"root\"}", false);
        Vfs::write_file_atomic(dir / "shared/data/zones.json", "{\"zones\": 1}", false);
        Vfs::instance().set_data_root(dir);
    }
    ~DataRoot() {
        // The singleton outlives the test, so the pack is unmounted as well; otherwise later tests
        // would still read from it.
        Vfs::instance().mount(nullptr);
        Vfs::instance().set_data_root(old);
    }
};

}  // namespace

TEST(ZipPack, ReadsEntriesByNormalisedPath) {
    const auto path = make_zip("game.zip", {{"shared/", ""},
                                            {"shared/data/items.json", "{\"from\": \"pack\"}"},
                                            {"./client/config/build.json", "{\"build\": 7}"},
                                            {"big.bin", std::string(300000, 'z')}});
    auto pack = ZipPack::open(path);
    ASSERT_NE(pack, nullptr);
    // Paths come back sorted, without the directory entry and without the leading "./".
    EXPECT_EQ(pack->paths(), (std::vector<std::string>{"big.bin", "client/config/build.json",
                                                       "shared/data/items.json"}));
    EXPECT_TRUE(pack->contains("shared/data/items.json"));
    EXPECT_TRUE(pack->contains("shared/./data/items.json"));
    EXPECT_FALSE(pack->contains("shared"));
    EXPECT_EQ(pack->read("client/config/build.json"), "{\"build\": 7}");
    EXPECT_EQ(pack->read("big.bin"), std::string(300000, 'z'));
    EXPECT_EQ(pack->read("missing.json"), std::nullopt);
    // A path that climbs out finds nothing, rather than being trimmed to the big.bin that does
    // exist.
    EXPECT_EQ(pack->read("../big.bin"), std::nullopt);
}

TEST(ZipPack, AnEntryThatLeavesThePackRefusesTheWholePack) {
    QuietLog quiet;
    // Any ".." part is refused, even in a/../b.json, which would resolve to a place inside the
    // pack. Absolute paths and backslashes are refused too.
    const char* bad_names[] = {
        "../evil.json", "shared/../../evil.json", "shared/data/..",
        "/etc/passwd",  "shared\\data.json",      "a/../b.json",
        "../",
    };
    for (const char* bad : bad_names) {
        SCOPED_TRACE(bad);
        // The bad entry sits between two good ones, so finding it takes a check of the whole list
        // and not just of its ends.
        const auto path =
            make_zip("bad.zip", {{"shared/data/items.json", "{}"}, {bad, "x"}, {"z.json", "{}"}});
        EXPECT_EQ(ZipPack::open(path), nullptr);
    }
    // Two entries for one path: which one wins would be up to the archive's order.
    const auto dup = make_zip("dup.zip", {{"a/b.json", "1"}, {"a/./b.json", "2"}});
    EXPECT_EQ(ZipPack::open(dup), nullptr);
}

TEST(ZipPack, ANulInAStoredNameRefusesThePackThoughLibzipCutsTheNameThere) {
    QuietLog quiet;
    // "shared/data/items.json\0.exe" reads as the harmless name before the NUL.
    const auto path = make_zip("nul.zip", {{"shared/data/items.jsonX.exe", "{}"}});
    // The X holds the place of the NUL: swapping one byte for another keeps every length and
    // offset in the archive valid.
    std::string bytes = Vfs::read_file(path).value();
    size_t at = 0;
    int patched = 0;
    while ((at = bytes.find("items.jsonX", at)) != std::string::npos) {
        // "items.json" is 10 characters, so the X is at offset 10. Once it is replaced the same
        // spot no longer matches, and the search moves on to the next copy.
        bytes[at + 10] = '\0';
        ++patched;
    }
    ASSERT_EQ(patched, 2);  // the local header and the central directory
    Vfs::write_file_atomic(path, bytes, false);
    EXPECT_EQ(ZipPack::open(path), nullptr);
    // Without the NUL the same archive opens.
    EXPECT_NE(ZipPack::open(make_zip("plain.zip", {{"shared/data/items.json.exe", "{}"}})),
              nullptr);
}

TEST(ZipPack, OnlyAPlainFileOpens) {
    QuietLog quiet;
    const fs::path dir = Vfs::instance().user_root();
    const auto good = make_zip("good.zip", {{"a.json", "{}"}});
    std::error_code ec;
    // create_symlink throws if the name is taken, so a link left by an earlier run is removed
    // first. The link points to a valid archive, which leaves the link itself as the only ground
    // for refusal.
    fs::remove(dir / "link.zip", ec);
    fs::create_symlink(good, dir / "link.zip");
    EXPECT_EQ(ZipPack::open(dir / "link.zip"), nullptr);
    EXPECT_EQ(ZipPack::open(dir), nullptr);
    fs::remove(dir / "link.zip", ec);
}

TEST(ZipPack, FilesThatAreNotArchivesOrAreDamagedFailCleanly) {
    QuietLog quiet;
    const fs::path dir = Vfs::instance().user_root();
    EXPECT_EQ(ZipPack::open(dir / "missing.zip"), nullptr);
    Vfs::write_file_atomic(dir / "text.zip", "not a zip at all", false);
    EXPECT_EQ(ZipPack::open(dir / "text.zip"), nullptr);
    Vfs::write_file_atomic(dir / "empty.zip", "", false);
    EXPECT_EQ(ZipPack::open(dir / "empty.zip"), nullptr);

    // A stored entry whose bytes were changed after packing: the checksum catches it.
    const std::string body(4000, 'q');
    const auto path = make_zip("crc.zip", {{"a.txt", body}}, true);
    std::string bytes = *Vfs::read_file(path);
    // The body appears word for word only because the entry was stored without compression.
    const size_t at = bytes.find(body);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 100] = 'Q';
    Vfs::write_file_atomic(path, bytes, false);
    // Opening still works since the archive's directory was not touched; the checksum is compared
    // when the entry is read.
    auto pack = ZipPack::open(path);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->read("a.txt"), std::nullopt);
}

TEST(ZipPack, MountedPackShadowsTheDataRoot) {
    DataRoot root;
    Vfs& vfs = Vfs::instance();
    EXPECT_EQ(vfs.read_data("shared/data/items.json"), "{\"from\": \"root\"}");
    const auto path = make_zip("update.zip", {{"shared/data/items.json", "{\"from\": \"pack\"}"},
                                              {"shared/data/new.json", "{}"}});
    vfs.mount(ZipPack::open(path));
    ASSERT_TRUE(vfs.has_mount());
    EXPECT_EQ(vfs.read_data("shared/data/items.json"), "{\"from\": \"pack\"}");
    // The pack has no zones.json, so the read falls through to the data root. The listing below
    // merges both sides and names items.json once.
    EXPECT_EQ(vfs.read_data("shared/data/zones.json"), "{\"zones\": 1}");
    EXPECT_EQ(vfs.read_data("shared/data/new.json"), "{}");
    EXPECT_TRUE(vfs.data_exists("shared/data/new.json"));
    EXPECT_EQ(vfs.data_file("shared/data/items.json"), std::nullopt) << "the real file is hidden";
    EXPECT_EQ(vfs.list_data("shared/data"),
              (std::vector<std::string>{"items.json", "new.json", "zones.json"}));
    // Unmounting brings the root's own file back into view and makes the entry that only the pack
    // had disappear.
    vfs.mount(nullptr);
    EXPECT_EQ(vfs.read_data("shared/data/items.json"), "{\"from\": \"root\"}");
    EXPECT_FALSE(vfs.data_exists("shared/data/new.json"));
}
