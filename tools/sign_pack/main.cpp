// Signs update packs for the update feed (see README.md, "Update packs").
//   sign-pack keygen SECRET_FILE
//   sign-pack sign SECRET_FILE PACK BUILD APK_MIN [SIGNATURE_FILE]
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "tools/sign_pack/pack_signer.h"

namespace {

// The caller picks the stream: stdout when help was asked for, stderr when the command line was
// wrong.
void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: sign-pack keygen SECRET_FILE\n"
                 "       sign-pack sign SECRET_FILE PACK BUILD APK_MIN [SIGNATURE_FILE]\n"
                 "keygen writes a new secret key (owner-only) and prints the public key to build\n"
                 "the client with (-DVELDRUN_UPDATE_PUBKEY=...). sign writes PACK.sig (or\n"
                 "SIGNATURE_FILE), to be served beside the pack, for the feed's \"build\" and\n"
                 "\"apk_min\".\n");
}

// Accepts text only if all of it is one decimal number that fits in 64 bits. from_chars skips no
// leading blanks and takes no plus sign, and the end check refuses leftovers: "12" gives 12, while
// "12x", "+12" and "" give nullopt.
std::optional<int64_t> whole(const char* text) {
    int64_t v = 0;
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, v);
    if (ec != std::errc() || p != end) return std::nullopt;
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view cmd = argc > 1 ? argv[1] : "";
    if (cmd == "--help" || cmd == "-h") {
        usage(stdout);
        return 0;
    }
    // argc counts the program name too, so a wrong number of arguments matches no command and ends
    // at the usage text with status 2.
    if (cmd == "keygen" && argc == 3) {
        const auto out = PackSigner::keygen(argv[2]);
        if (!out.ok()) {
            std::fprintf(stderr, "sign-pack: %s\n", out.error.c_str());
            return 1;
        }
        // Only the key goes to stdout, so a script can capture it.
        std::printf("%s\n", out.public_key_hex.c_str());
        return 0;
    }
    if (cmd == "sign" && (argc == 6 || argc == 7)) {
        const auto build = whole(argv[4]);
        const auto apk_min = whole(argv[5]);
        if (!build || !apk_min) {
            std::fprintf(stderr, "sign-pack: BUILD and APK_MIN are whole numbers\n");
            return 2;
        }
        // Ranges are checked in sign: "-5" parses here, but is refused there and ends with status
        // 1.
        const auto out = PackSigner::sign(argv[2], argv[3], *build, *apk_min,
                                          argc == 7 ? argv[6] : std::filesystem::path());
        if (!out.ok()) {
            std::fprintf(stderr, "sign-pack: %s\n", out.error.c_str());
            return 1;
        }
        return 0;
    }
    usage(stderr);
    return 2;
}
