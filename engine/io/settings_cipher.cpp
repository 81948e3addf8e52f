/*
 * Turns text and a pass phrase into one self-contained sealed string, and back, with libsodium.
 * seal and open cut the buffer at the same offsets (salt at 8, nonce at 24, box at 48) and both
 * call ready, then derive, so layout and key agree. A failure comes back as an empty result.
 */
#include "engine/io/settings_cipher.h"

#include <sodium.h>

#include <cstring>

#include "engine/core/log.h"

namespace {
constexpr char MAGIC[8] = {'V', 'L', 'D', 'S', 'E', 'A', 'L', '1'};
// Fixed by the layout version: a file cannot ask for more work or memory than this.
constexpr unsigned long long OPS = 2;
// OPS and MEM shape the key but are not stored in the sealed form, so changing either makes
// existing files impossible to open.
constexpr size_t MEM = 16u * 1024u * 1024u;

static_assert(crypto_pwhash_SALTBYTES == 16);
static_assert(crypto_secretbox_NONCEBYTES == 24);
static_assert(crypto_secretbox_MACBYTES == 16);
static_assert(SettingsCipher::OVERHEAD == sizeof(MAGIC) + crypto_pwhash_SALTBYTES +
                                              crypto_secretbox_NONCEBYTES +
                                              crypto_secretbox_MACBYTES);

bool ready() {
    // Runs once, on first use; sodium_init gives 1 when the library was already started, which
    // also counts as success.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

bool derive(unsigned char* key, std::string_view phrase, const unsigned char* salt) {
    return crypto_pwhash(key, crypto_secretbox_KEYBYTES, phrase.data(), phrase.size(), salt, OPS,
                         MEM, crypto_pwhash_ALG_ARGON2ID13) == 0;
}
}  // namespace

std::string SettingsCipher::seal(std::string_view plain, std::string_view phrase) {
    if (!ready()) return {};
    std::string out(OVERHEAD + plain.size(), '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    std::memcpy(p, MAGIC, sizeof(MAGIC));
    unsigned char* salt = p + sizeof(MAGIC);
    unsigned char* nonce = salt + crypto_pwhash_SALTBYTES;
    unsigned char* box = nonce + crypto_secretbox_NONCEBYTES;
    randombytes_buf(salt, crypto_pwhash_SALTBYTES);
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!derive(key, phrase, salt)) {
        Log::error("SettingsCipher: key derivation failed");
        return {};
    }
    crypto_secretbox_easy(box, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                          nonce, key);
    sodium_memzero(key, sizeof(key));
    return out;
}

std::optional<std::string> SettingsCipher::open(std::string_view sealed, std::string_view phrase) {
    if (!ready()) return std::nullopt;
    // The size test comes first: it keeps memcmp inside the data and box_len at 16 or more, so
    // subtracting the tag size cannot wrap. Foreign files are refused before the costly
    // derivation.
    if (sealed.size() < OVERHEAD || std::memcmp(sealed.data(), MAGIC, sizeof(MAGIC)) != 0) {
        return std::nullopt;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(sealed.data());
    const unsigned char* salt = p + sizeof(MAGIC);
    const unsigned char* nonce = salt + crypto_pwhash_SALTBYTES;
    const unsigned char* box = nonce + crypto_secretbox_NONCEBYTES;
    const size_t box_len = sealed.size() - (box - p);
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!derive(key, phrase, salt)) return std::nullopt;
    // A sealed form of 164 bytes has a box of 116 and a text of 100. One of exactly 64 bytes can
    // hold an empty text, which is a success.
    std::string plain(box_len - crypto_secretbox_MACBYTES, '\0');
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box,
                                              box_len, nonce, key);
    sodium_memzero(key, sizeof(key));
    if (rc != 0) return std::nullopt;
    return plain;
}
