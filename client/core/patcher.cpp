#include "client/core/patcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/io/file_signature.h"
#include "engine/io/json.h"
#include "engine/io/vfs.h"
#include "engine/io/zip_pack.h"
#include "veldrun/build_settings.h"

namespace {
const char* INVALID_LINE = "Pacote de atualização inválido: apagado.";
}

std::string Patcher::signed_suffix(int64_t build, int64_t apk_min) {
    return "\n" + std::to_string(build) + "\n" + std::to_string(apk_min);
}

int64_t Patcher::read_build_file() {
    auto text = Vfs::instance().read_data(BUILD_FILE);
    if (!text) return 0;
    auto j = JsonIo::parse_object(*text);
    return j ? jint(*j, "build", 0) : 0;
}

void Patcher::delete_pack() {
    Vfs& vfs = Vfs::instance();
    vfs.remove_user(PACK);
    vfs.remove_user(SIG);
    vfs.remove_user(META);
}

void Patcher::run() {
    run(VELDRUN_UPDATE_PUBKEY);
}

void Patcher::run(const std::string& public_key_hex) {
    Vfs& vfs = Vfs::instance();
    _apk_build = read_build_file();

    const bool has_pack = vfs.user_exists(PACK);
    const bool has_meta = vfs.user_exists(META);
    if (!has_pack || !has_meta) {
        // A lone file (an interrupted update, or leftovers) can never be used: clear it.
        if (has_pack || has_meta || vfs.user_exists(SIG)) delete_pack();
        return;
    }

    int64_t build = 0;
    int64_t apk_min = 0;
    if (auto text = vfs.read_user(META)) {
        if (auto meta = JsonIo::parse_object(*text, 64 * 1024)) {
            build = jint(*meta, "build", 0);
            apk_min = jint(*meta, "apk_min", 0);
        }
    }
    if (build <= _apk_build || _apk_build < apk_min) {
        delete_pack();
        return;
    }

    const auto pack_path = *vfs.user_file(PACK);
    const auto sig = vfs.read_user(SIG, 4096);
    // One descriptor, refused unless it is a plain file of a pack's size, is both verified and
    // mounted: a link, a device or a FIFO in the pack's place would hang the start, and a file
    // swapped between the check and the open would go unchecked.
    const int fd = ::open(pack_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    const bool plain = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
                       st.st_size <= MAX_PACK_BYTES;
    std::shared_ptr<ZipPack> pack;
    if (plain && sig &&
        FileSignature::verify_fd(fd, signed_suffix(build, apk_min), *sig, public_key_hex))
        pack = ZipPack::open_fd(fd, pack_path.string());
    if (fd >= 0) ::close(fd);
    if (!pack) {
        Log::error(INVALID_LINE);
        delete_pack();
        return;
    }
    vfs.mount(std::move(pack));
    Log::info("Patcher: versão " + std::to_string(build) + " carregada do pacote (APK " +
              std::to_string(_apk_build) + ").");
}
