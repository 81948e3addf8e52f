/*
 * Signs files and checks their signatures with libsodium's multi-part interface, streaming the
 * contents in 64 KiB pieces. Signing and verifying follow one path: initialise the library, check
 * the sizes, start a state, absorb the file and then the suffix, and finish with a signature or a
 * verdict. Both sides must feed the same bytes in the same order, so the path-based and
 * descriptor-based readers have to stay equivalent. Bad sizes and read errors end in false or an
 * empty optional, not in an exception of this code's own.
 */
#include "engine/io/file_signature.h"

#include <sodium.h>
#include <unistd.h>

#include <fstream>
#include <vector>

namespace {

// The static runs sodium_init once, even when threads race here, and a failure is remembered for
// the rest of the process. The library returns 1 when it was already initialised, hence the test
// for >= 0.
bool init_sodium() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// Feeds the file and the suffix to the signature state; false when the file cannot be read.
bool absorb(crypto_sign_state* st, const std::filesystem::path& file, std::string_view suffix) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<char> buf(64 * 1024);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        // The last read usually comes up short and sets the fail bit, yet its bytes count: a file
        // of 100000 bytes gives 65536, then 34464.
        const auto n = in.gcount();
        if (n > 0) {
            crypto_sign_update(st, reinterpret_cast<const unsigned char*>(buf.data()),
                               static_cast<unsigned long long>(n));
        }
    }
    // Reaching the end also sets the fail bit, so only the bad bit tells a read error from a
    // normal finish.
    if (in.bad()) return false;
    crypto_sign_update(st, reinterpret_cast<const unsigned char*>(suffix.data()), suffix.size());
    return true;
}

bool absorb_fd(crypto_sign_state* st, int fd, std::string_view suffix) {
    std::vector<unsigned char> buf(64 * 1024);
    off_t at = 0;
    while (true) {
        // Passing the position explicitly leaves the descriptor's own offset unused and unmoved. A
        // short read is no end: the position advances by what came, and only zero stops the loop.
        const ssize_t n = ::pread(fd, buf.data(), buf.size(), at);
        if (n < 0) return false;
        if (n == 0) break;
        crypto_sign_update(st, buf.data(), static_cast<unsigned long long>(n));
        at += n;
    }
    crypto_sign_update(st, reinterpret_cast<const unsigned char*>(suffix.data()), suffix.size());
    return true;
}

// The public key from hex; false when it is not 32 bytes of hex.
bool key_of(std::string_view hex, unsigned char (&pk)[FileSignature::PUBLIC_KEY_BYTES]) {
    if (hex.size() != FileSignature::PUBLIC_KEY_BYTES * 2) return false;
    size_t pk_len = 0;
    return sodium_hex2bin(pk, sizeof pk, hex.data(), hex.size(), nullptr, &pk_len, nullptr) == 0 &&
           pk_len == sizeof pk;
}

}  // namespace

bool FileSignature::verify_fd(int fd, std::string_view suffix, std::string_view signature,
                              std::string_view public_key_hex) {
    if (!init_sodium() || fd < 0 || signature.size() != SIGNATURE_BYTES) return false;
    unsigned char pk[PUBLIC_KEY_BYTES];
    if (!key_of(public_key_hex, pk)) return false;
    crypto_sign_state st;
    crypto_sign_init(&st);
    if (!absorb_fd(&st, fd, suffix)) return false;
    unsigned char sig[SIGNATURE_BYTES];
    // The size check above makes this copy fill the array exactly.
    std::copy(signature.begin(), signature.end(), sig);
    return crypto_sign_final_verify(&st, sig, pk) == 0;
}

bool FileSignature::verify(const std::filesystem::path& file, std::string_view suffix,
                           std::string_view signature, std::string_view public_key_hex) {
    if (!init_sodium()) return false;
    if (signature.size() != SIGNATURE_BYTES || public_key_hex.size() != PUBLIC_KEY_BYTES * 2) {
        return false;
    }
    unsigned char pk[PUBLIC_KEY_BYTES];
    size_t pk_len = 0;
    if (sodium_hex2bin(pk, sizeof pk, public_key_hex.data(), public_key_hex.size(), nullptr,
                       &pk_len, nullptr) != 0 ||
        pk_len != sizeof pk) {
        return false;
    }
    crypto_sign_state st;
    crypto_sign_init(&st);
    if (!absorb(&st, file, suffix)) return false;
    unsigned char sig[SIGNATURE_BYTES];
    std::copy(signature.begin(), signature.end(), sig);
    return crypto_sign_final_verify(&st, sig, pk) == 0;
}

std::optional<std::string> FileSignature::sign(const std::filesystem::path& file,
                                               std::string_view suffix,
                                               std::string_view secret_key) {
    // The key length must be checked here, as the library gets only a bare pointer.
    if (!init_sodium() || secret_key.size() != SECRET_KEY_BYTES) return std::nullopt;
    crypto_sign_state st;
    crypto_sign_init(&st);
    if (!absorb(&st, file, suffix)) return std::nullopt;
    unsigned char sig[SIGNATURE_BYTES];
    crypto_sign_final_create(&st, sig, nullptr,
                             reinterpret_cast<const unsigned char*>(secret_key.data()));
    return std::string(reinterpret_cast<const char*>(sig), sizeof sig);
}

std::pair<std::string, std::string> FileSignature::generate_keypair() {
    init_sodium();
    unsigned char pk[PUBLIC_KEY_BYTES];
    unsigned char sk[SECRET_KEY_BYTES];
    crypto_sign_keypair(pk, sk);
    char hex[PUBLIC_KEY_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
    // The raw key may contain zero bytes, so its length is passed; the hex text ends at its
    // terminator.
    return {std::string(hex), std::string(reinterpret_cast<const char*>(sk), sizeof sk)};
}
