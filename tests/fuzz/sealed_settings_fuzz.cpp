// The encrypted settings path with hostile files. The first byte chooses: an odd one takes the
// rest as the sealed file itself (the magic, salt, nonce and box as they come); an even one
// seals the rest under the phrase first, so that the opened text reaches the settings reader,
// which must then give what a plain file of that text gives.
// fuzz-link: engine_io
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/io/settings.h"
#include "engine/io/settings_cipher.h"
#include "engine/io/vfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        Log::set_level(Log::Level::NONE);
        Vfs::instance().set_user_root(std::filesystem::temp_directory_path() /
                                      "veldrun-sealed-settings-fuzz");
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    constexpr const char* PHRASE = "fuzz-phrase-0123456789";
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    Vfs& vfs = Vfs::instance();
    if (data[0] & 1) {
        vfs.write_user("sealed.cfg", rest);
        Settings s;
        if (!s.load_encrypted("sealed.cfg", PHRASE) && !s.empty()) std::abort();
        return 0;
    }
    vfs.write_user("sealed.cfg", SettingsCipher::seal(rest, PHRASE));
    Settings sealed;
    const bool opened = sealed.load_encrypted("sealed.cfg", PHRASE);
    vfs.write_user("plain.cfg", rest);
    Settings plain;
    const bool read = plain.load("plain.cfg");
    if (opened != read || sealed.to_text() != plain.to_text()) std::abort();
    return 0;
}
