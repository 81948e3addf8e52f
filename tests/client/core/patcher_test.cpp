/*
 * Puts a zip pack, its meta and its signature in the user update folder, calls Patcher::run with
 * the fixture's public key, and checks what is left on disk, what is mounted and what was logged.
 * The app build is fixed at 5, so the two numbers in the meta decide whether a correctly signed
 * pack is wanted. Reading note.txt through Vfs then tells the outcome: "pack" when the zip is
 * mounted over the app files, "app" when it was refused. Data root, mount and log sink are
 * process-wide, so the fixture saves or clears them around each test.
 */
#include "client/core/patcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/file_signature.h"
#include "engine/io/vfs.h"
#include "tests/support/zip_writer.h"

namespace fs = std::filesystem;

namespace {

// A data root with an app build of 5 and one file a pack can shadow, and an empty update folder.
class PatcherTest : public testing::Test {
  public:
    // The process id keeps test processes running side by side out of each other's folder, and
    // remove_all clears what an earlier process with the same id may have left. The old data root
    // is read before the new one is set, since TearDown has to put it back.
    void SetUp() override {
        _data = fs::temp_directory_path() / ("veldrun-patcher-" + std::to_string(::getpid()));
        fs::remove_all(_data);
        fs::create_directories(_data / "client/config");
        fs::create_directories(_data / "shared/data");
        Vfs::write_file_atomic(_data / "client/config/build.json", R"({"build": 5})", false);
        Vfs::write_file_atomic(_data / "shared/data/note.txt", "app", false);
        _old_root = Vfs::instance().data_root();
        Vfs::instance().set_data_root(_data);
        Vfs::instance().mount(nullptr);
        fs::create_directories(Vfs::instance().user_root() / "update");
        // Each test gets its own key pair. The public half goes to Patcher::run and the secret
        // half signs the packs.
        auto [pk, sk] = FileSignature::generate_keypair();
        _public = pk;
        _secret = sk;
        _old_sink =
            Log::set_sink([this](Log::Level, std::string_view line) { _lines.emplace_back(line); });
    }
    void TearDown() override {
        // The sink captures this, so it has to be replaced before the fixture is destroyed, or a
        // later log line would write into a dead object.
        Log::set_sink(_old_sink);
        Vfs::instance().mount(nullptr);
        Vfs::instance().set_data_root(_old_root);
        fs::remove_all(_data);
        Patcher::delete_pack();
    }

    // The result is dereferenced without a test, so p must be a path that user_file accepts.
    fs::path user(const char* p) { return *Vfs::instance().user_file(p); }

    // Writes a pack (shadowing note.txt), its meta and, when asked, a signature over the given
    // numbers (which may differ from the meta's, to test replays).
    void make_pack(int build, int apk_min, bool sign = true, int signed_build = -1) {
        ASSERT_TRUE(ZipWriter::write(user(Patcher::PACK), {{"shared/data/note.txt", "pack"}}));
        Vfs::instance().write_user(Patcher::META, "{\"build\": " + std::to_string(build) +
                                                      ", \"apk_min\": " + std::to_string(apk_min) +
                                                      "}");
        if (sign) {
            // A negative signed_build means the signature uses the meta's own number. With
            // make_pack(7, 0, true, 6) the meta says 7 while the signature is made for 6.
            const int b = signed_build < 0 ? build : signed_build;
            // Signing reads the pack from disk, so the zip must already be written here. Changing
            // the zip, the build or apk_min afterwards leaves a signature that no longer fits.
            auto sig = FileSignature::sign(user(Patcher::PACK), Patcher::signed_suffix(b, apk_min),
                                           _secret);
            ASSERT_TRUE(sig.has_value());
            Vfs::instance().write_user(Patcher::SIG, *sig);
        }
    }
    bool pack_files_gone() {
        return !Vfs::instance().user_exists(Patcher::PACK) &&
               !Vfs::instance().user_exists(Patcher::META) &&
               !Vfs::instance().user_exists(Patcher::SIG);
    }
    std::string note() { return Vfs::instance().read_data("shared/data/note.txt").value_or(""); }
    // Compares whole lines, so a message with any extra text does not count.
    bool logged(const std::string& line) {
        for (const auto& l : _lines) {
            if (l == line) return true;
        }
        return false;
    }

    fs::path _data;
    fs::path _old_root;
    std::string _public;
    std::string _secret;
    // Grows through the whole test. Loops that expect a line in each case must clear it first.
    std::vector<std::string> _lines;
    Log::Sink _old_sink;
};

// Must equal the patcher's log line byte for byte. If the wording changed in the patcher alone,
// the checks that this line is absent would still pass and prove nothing.
const char* INVALID = "Pacote de atualização inválido: apagado.";

}  // namespace

TEST_F(PatcherTest, NewerSignedPackIsMountedOverTheAppFiles) {
    // Build 7 is above the app's 5, and the required app build 3 is not above 5, so both
    // conditions hold.
    make_pack(7, 3);
    Patcher::run(_public);
    EXPECT_EQ(Patcher::apk_build(), 5);
    EXPECT_TRUE(Vfs::instance().has_mount());
    EXPECT_EQ(note(), "pack");
    EXPECT_TRUE(logged("Patcher: versão 7 carregada do pacote (APK 5)."));
    EXPECT_TRUE(Vfs::instance().user_exists(Patcher::PACK));
}

TEST_F(PatcherTest, StaleOrTooNewPacksAreDeletedQuietly) {
    struct Case {
        int build, apk_min;
    };
    // Against app build 5: 5 is equal and so not newer, 4 is older, and 9 is newer but asks for
    // app build 6. The signatures are good, so the numbers alone cause the refusal.
    for (Case c : {Case{5, 0}, Case{4, 0}, Case{9, 6}}) {
        SCOPED_TRACE(testing::Message() << c.build << "/" << c.apk_min);
        make_pack(c.build, c.apk_min);
        Patcher::run(_public);
        EXPECT_FALSE(Vfs::instance().has_mount());
        EXPECT_TRUE(pack_files_gone());
        EXPECT_EQ(note(), "app");
        EXPECT_FALSE(logged(INVALID));
    }
}

TEST_F(PatcherTest, UnverifiablePacksAreDeletedWithTheLogLine) {
    struct Case {
        const char* what;
        std::function<void(PatcherTest&)> spoil;
    };
    const std::vector<Case> cases = {
        {"unsigned", [](PatcherTest& t) { t.make_pack(7, 0, false); }},
        {"signed for another build", [](PatcherTest& t) { t.make_pack(7, 0, true, 6); }},
        {"tampered after signing",
         [](PatcherTest& t) {
             // The zip is written again after make_pack, so the meta and signature on disk still
             // belong to the earlier content.
             t.make_pack(7, 0);
             ASSERT_TRUE(
                 ZipWriter::write(t.user(Patcher::PACK), {{"shared/data/note.txt", "evil"}}));
         }},
        {"signed with another key",
         [](PatcherTest& t) {
             t._secret = FileSignature::generate_keypair().second;
             t.make_pack(7, 0);
         }},
        {"an entry that leaves the data root",
         [](PatcherTest& t) {
             t.make_pack(7, 0);
             ASSERT_TRUE(ZipWriter::write(t.user(Patcher::PACK), {{"shared/data/note.txt", "pack"},
                                                                  {"../escape.txt", "x"}}));
             auto sig = FileSignature::sign(t.user(Patcher::PACK), Patcher::signed_suffix(7, 0),
                                            t._secret);
             Vfs::instance().write_user(Patcher::SIG, *sig);
         }},
        {"not a zip",
         [](PatcherTest& t) {
             Vfs::instance().write_user(Patcher::PACK, "not a zip at all");
             Vfs::instance().write_user(Patcher::META, R"({"build": 7, "apk_min": 0})");
             auto sig = FileSignature::sign(t.user(Patcher::PACK), Patcher::signed_suffix(7, 0),
                                            t._secret);
             Vfs::instance().write_user(Patcher::SIG, *sig);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the line logged for the previous case would satisfy the check below.
        _lines.clear();
        c.spoil(*this);
        Patcher::run(_public);
        EXPECT_FALSE(Vfs::instance().has_mount());
        EXPECT_TRUE(pack_files_gone());
        EXPECT_TRUE(logged(INVALID));
        EXPECT_EQ(note(), "app");
    }
}

// Reading a FIFO blocks until a writer opens it, and /dev/zero has no end, so a patcher that read
// these would hang the test instead of failing it.
TEST_F(PatcherTest, APackAtRestThatIsNoPlainFileIsRefusedWithoutReadingIt) {
    struct Case {
        const char* what;
        std::function<void(PatcherTest&)> place;
    };
    // Each stands in the pack's place beside a valid meta and the signature of a good pack.
    const std::vector<Case> cases = {
        {"a FIFO",
         [](PatcherTest& t) { ASSERT_EQ(::mkfifo(t.user(Patcher::PACK).c_str(), 0600), 0); }},
        {"a link to an endless device",
         [](PatcherTest& t) { fs::create_symlink("/dev/zero", t.user(Patcher::PACK)); }},
        {"a link to a good pack",
         [](PatcherTest& t) {
             // The link leads to the very bytes that were signed, so the refusal has to come from
             // the kind of file and not from its content.
             const fs::path real = t.user("update/real.zip");
             fs::rename(t.user("update/good.zip"), real);
             fs::create_symlink(real, t.user(Patcher::PACK));
         }},
        {"a sparse file of 8 GiB",
         [](PatcherTest& t) {
             const fs::path p = t.user(Patcher::PACK);
             Vfs::write_file_atomic(p, "", false);
             // Extends the empty file without writing data; 8 << 30 is 8589934592 bytes.
             fs::resize_file(p, 8ull << 30);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        _lines.clear();
        make_pack(7, 0);
        fs::rename(user(Patcher::PACK), user("update/good.zip"));
        c.place(*this);
        Patcher::run(_public);
        EXPECT_FALSE(Vfs::instance().has_mount());
        EXPECT_TRUE(logged(INVALID));
        EXPECT_EQ(note(), "app");
        std::error_code ec;
        // symlink_status looks at the link itself. A plain exists would follow it, and a leftover
        // link with a missing target would pass as deleted.
        EXPECT_FALSE(fs::exists(fs::symlink_status(user(Patcher::PACK), ec)));
        fs::remove(user("update/good.zip"), ec);
        fs::remove(user("update/real.zip"), ec);
    }
}

TEST_F(PatcherTest, MetaThatIsNotAnObjectCountsAsBuildZero) {
    make_pack(7, 0);
    // This is valid JSON but an array, so no build can be read from it. Zero is not above 5, and
    // the pack is dropped as stale.
    Vfs::instance().write_user(Patcher::META, "[7]");
    Patcher::run(_public);
    EXPECT_FALSE(Vfs::instance().has_mount());
    EXPECT_TRUE(pack_files_gone());
}

// Tries three incomplete sets in turn: pack and signature without meta, meta alone, signature
// alone. Each starts from the empty folder that the check before it has confirmed.
TEST_F(PatcherTest, LoneFilesAreDeleted) {
    make_pack(7, 0);
    Vfs::instance().remove_user(Patcher::META);
    Patcher::run(_public);
    EXPECT_TRUE(pack_files_gone());
    Vfs::instance().write_user(Patcher::META, R"({"build": 7})");
    Patcher::run(_public);
    EXPECT_TRUE(pack_files_gone());
    Vfs::instance().write_user(Patcher::SIG, "signature alone");
    Patcher::run(_public);
    EXPECT_TRUE(pack_files_gone());
    EXPECT_FALSE(Vfs::instance().has_mount());
}

TEST_F(PatcherTest, MissingBuildFileMeansBuildZero) {
    fs::remove(_data / "client/config/build.json");
    EXPECT_EQ(Patcher::read_build_file(), 0);
    // The file exists again, but holds an array instead of an object, which must read the same as
    // no file.
    Vfs::write_file_atomic(_data / "client/config/build.json", "[1]", false);
    EXPECT_EQ(Patcher::read_build_file(), 0);
}
