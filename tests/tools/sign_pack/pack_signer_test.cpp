/*
 * Makes a key and signs a pack with the tool, then lets the client's Patcher judge the result, so
 * both sides have to agree on what is signed. The order is keygen, sign, install, run, and whether
 * the Vfs has a mount afterwards is the verdict. The Vfs is shared by the whole process, so the
 * fixture swaps its data root for a scratch one and puts it back.
 */
#include "tools/sign_pack/pack_signer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "client/core/patcher.h"
#include "engine/io/vfs.h"
#include "tests/support/zip_writer.h"

namespace fs = std::filesystem;

namespace {

// A key made by the tool, a pack signed by it, and an app of build 5 that receives the pack.
class PackSignerTest : public testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("veldrun-sign-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data/client/config");
        Vfs::write_file_atomic(dir / "data/client/config/build.json", R"({"build": 5})", false);
        // Has to be read before the next line replaces it, as TearDown restores it.
        old_root = Vfs::instance().data_root();
        Vfs::instance().set_data_root(dir / "data");
        // Starting without a mount means that a later has_mount() reflects only what Patcher::run
        // did.
        Vfs::instance().mount(nullptr);
        // The note exists only inside the zip and not in the scratch data root, so reading it back
        // shows that the pack is mounted.
        ASSERT_TRUE(ZipWriter::write(dir / "game.zip", {{"shared/data/note.txt", "pack"}}));
    }
    void TearDown() override {
        // The mount is dropped before the pack's file is deleted.
        Vfs::instance().mount(nullptr);
        Vfs::instance().set_data_root(old_root);
        // The installed copies lie under the user root, outside dir, so remove_all does not reach
        // them.
        Patcher::delete_pack();
        fs::remove_all(dir);
    }

    // Puts the pack, its signature and a meta of (build, apk_min) where the client keeps them.
    void install(int64_t build, int64_t apk_min) {
        fs::create_directories(*Vfs::instance().user_file(Patcher::DIR));
        fs::copy_file(dir / "game.zip", *Vfs::instance().user_file(Patcher::PACK),
                      fs::copy_options::overwrite_existing);
        // The signature file is there only after PackSigner::sign has run on this zip; without it
        // copy_file throws.
        fs::copy_file(dir / "game.zip.sig", *Vfs::instance().user_file(Patcher::SIG),
                      fs::copy_options::overwrite_existing);
        // The numbers are written as given, not taken from the signature, so a test can make the
        // two disagree.
        Vfs::instance().write_user(Patcher::META, "{\"build\": " + std::to_string(build) +
                                                      ", \"apk_min\": " + std::to_string(apk_min) +
                                                      "}");
    }

    fs::path dir;
    fs::path old_root;
};

}  // namespace

TEST_F(PackSignerTest, APackSignedByTheToolIsMountedForItsNumbersOnly) {
    const auto key = PackSigner::keygen(dir / "secret.key");
    ASSERT_TRUE(key.ok()) << key.error;
    // 32 bytes written as hex take 64 digits.
    EXPECT_EQ(key.public_key_hex.size(), 64u);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "secret.key").c_str(), &st), 0);
    // The mask keeps the group and other bits: mode 0600 gives 0, while 0644 would leave 0044 and
    // fail.
    EXPECT_EQ(st.st_mode & 0077, 0u);

    const auto signed_pack = PackSigner::sign(dir / "secret.key", dir / "game.zip", 7, 3);
    ASSERT_TRUE(signed_pack.ok()) << signed_pack.error;
    install(7, 3);
    Patcher::run(key.public_key_hex);
    EXPECT_TRUE(Vfs::instance().has_mount());
    EXPECT_EQ(Vfs::instance().read_data("shared/data/note.txt").value_or(""), "pack");

    // The same signature under other numbers is refused.
    Vfs::instance().mount(nullptr);
    // Only the build number differs from the accepted case. 8 is above the app's build 5 just as 7
    // was, so the refusal comes from the signature covering 7.
    install(8, 3);
    Patcher::run(key.public_key_hex);
    EXPECT_FALSE(Vfs::instance().has_mount());
}

TEST_F(PackSignerTest, RefusesWhatWouldHurtARelease) {
    ASSERT_TRUE(PackSigner::keygen(dir / "secret.key").ok());
    // A key is never overwritten.
    EXPECT_FALSE(PackSigner::keygen(dir / "secret.key").ok());
    // A pack the client would refuse is not signed.
    ASSERT_TRUE(ZipWriter::write(dir / "evil.zip", {{"../outside.txt", "x"}}));
    EXPECT_FALSE(PackSigner::sign(dir / "secret.key", dir / "evil.zip", 7, 3).ok());
    // A refused pack must leave no signature file behind.
    EXPECT_FALSE(fs::exists(dir / "evil.zip.sig"));
    Vfs::write_file_atomic(dir / "bad.key", "not hex", false);
    EXPECT_FALSE(PackSigner::sign(dir / "bad.key", dir / "game.zip", 7, 3).ok());
    // Key and pack are the good ones here, so it is the build number 0 that is refused.
    EXPECT_FALSE(PackSigner::sign(dir / "secret.key", dir / "game.zip", 0, 3).ok());
}
