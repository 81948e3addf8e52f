/*
 * Creates signing keys and signs packs with them. keygen stores the secret as hex text that sign
 * later decodes, so to_hex and from_hex must agree on the format. sign checks the numbers, the key
 * and the pack before it signs, and writes the signature file last, so a refused call writes none.
 */
#include "tools/sign_pack/pack_signer.h"

#include <cctype>
#include <optional>
#include <string_view>
#include <system_error>

#include "client/core/patcher.h"
#include "engine/io/file_signature.h"
#include "engine/io/vfs.h"
#include "engine/io/zip_pack.h"

namespace {

constexpr char DIGITS[] = "0123456789abcdef";

std::string to_hex(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    // The loop variable is unsigned because a negative char would index outside DIGITS. The byte
    // 0xAF becomes "af".
    for (unsigned char c : bytes) {
        out += DIGITS[c >> 4];
        out += DIGITS[c & 15];
    }
    return out;
}

// Takes digits of either case and drops trailing whitespace, such as the newline keygen writes. An
// odd length or any other character gives nullopt; "4f" decodes to 4 * 16 + 15 = 79.
std::optional<std::string> from_hex(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (text.size() % 2 != 0) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = nibble(text[i]);
        const int lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

PackSigner::Outcome failure(std::string what) {
    return PackSigner::Outcome{std::move(what), {}};
}

}  // namespace

PackSigner::Outcome PackSigner::keygen(const std::filesystem::path& secret_file) {
    std::error_code ec;
    if (std::filesystem::exists(secret_file, ec))
        return failure(secret_file.string() + " exists already; it is never overwritten");
    auto [public_hex, secret] = FileSignature::generate_keypair();
    // The public key is returned only after this write succeeds, so no build gets configured with
    // a key whose secret was not stored.
    if (!Vfs::write_file_atomic(secret_file, to_hex(secret) + "\n", true))
        return failure("cannot write " + secret_file.string());
    return Outcome{{}, public_hex};
}

PackSigner::Outcome PackSigner::sign(const std::filesystem::path& secret_file,
                                     const std::filesystem::path& pack, int64_t build,
                                     int64_t apk_min, std::filesystem::path signature_file) {
    if (build <= 0 || apk_min < 0)
        return failure("the build must be positive, apk_min not negative");
    const auto text = Vfs::read_file(secret_file, 4096);
    if (!text) return failure("cannot read " + secret_file.string());
    const auto secret = from_hex(*text);
    if (!secret || secret->size() != FileSignature::SECRET_KEY_BYTES)
        return failure(secret_file.string() + " does not hold a secret key");
    // The opened pack is not kept; opening it is only a test, and the signing below works from the
    // path.
    if (!ZipPack::open(pack))
        return failure(pack.string() + " is not a pack the client would mount");
    // The build numbers go into the signature along with the pack, so the same pack needs a new
    // signature when either number changes.
    const auto sig = FileSignature::sign(pack, Patcher::signed_suffix(build, apk_min), *secret);
    if (!sig) return failure("cannot sign " + pack.string());
    // The suffix is appended, not swapped for the extension: "a.zip" gives "a.zip.sig".
    if (signature_file.empty()) signature_file = pack.string() + ".sig";
    if (!Vfs::write_file_atomic(signature_file, *sig, false))
        return failure("cannot write " + signature_file.string());
    return Outcome{};
}
