// Update packs at rest from a hostile hand: the input is the pack file. The central directory's
// stored names are checked and the archive opened from one descriptor, as the start-up does,
// and every entry it admits is read and looked up; then the start-up's own pass runs over it
// (its meta taken from the input's first bytes), which must refuse it without mounting it
// (it is never signed) and leave no update file behind.
// fuzz-max-len: 1048576
// fuzz-link: engine_io engine_core
// fuzz-source: client/core/patcher.cpp
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "client/core/patcher.h"
#include "engine/core/log.h"
#include "engine/io/file_signature.h"
#include "engine/io/vfs.h"
#include "engine/io/zip_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string key = [] {
        Log::set_level(Log::Level::NONE);
        Vfs::instance().set_user_root(std::filesystem::temp_directory_path() /
                                      "veldrun-update-pack-fuzz");
        return FileSignature::generate_keypair().first;
    }();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Vfs& vfs = Vfs::instance();
    if (!vfs.write_user(Patcher::PACK, bytes)) std::abort();
    const auto file = *vfs.user_file(Patcher::PACK);

    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    (void)ZipPack::stored_names_ok(fd, size);
    if (auto pack = ZipPack::open_fd(fd, file.string())) {
        for (const std::string& path : pack->paths()) {
            if (!pack->contains(path)) std::abort();
            (void)pack->read(path);
        }
    }
    ::close(fd);

    // The meta from the first bytes, a signature from the next 64.
    const size_t meta_len = size > 0 ? data[0] : 0;
    vfs.write_user(Patcher::META, bytes.substr(std::min<size_t>(1, size), meta_len));
    vfs.write_user(Patcher::SIG, bytes.substr(std::min(size, 1 + meta_len), 64));
    Patcher::run(key);
    if (vfs.has_mount() || vfs.user_exists(Patcher::PACK) || vfs.user_exists(Patcher::META))
        std::abort();
    return 0;
}
