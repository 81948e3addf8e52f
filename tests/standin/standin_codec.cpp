/*
 * Converts between bytes and the text forms used in web requests, and makes random ids, digests
 * and timestamps. The base64 and query functions share small helpers for the alphabets and
 * percent-decoding; the decoders return nothing on malformed input, while query() drops the bad
 * pair and goes on. uuid() and random_letters() draw from one generator and take its mutex, and
 * the other functions keep no state between calls.
 */
#include "tests/standin/standin_codec.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>

namespace {
constexpr char STD[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char URL[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// `bits` is the number of waiting bits minus 6, so a letter can be written whenever it is 0 or
// more. For "M" (77) the loop writes 77 >> 2 = 19, "T", and two bits remain. The line after the
// loop fills them with zeros to 16, "Q", and padding makes "TQ==".
std::string encode(std::string_view in, const char* alphabet, bool pad) {
    std::string out;
    int val = 0;
    int bits = -6;
    for (unsigned char c : in) {
        val = (val << 8) + c;
        bits += 8;
        while (bits >= 0) {
            out.push_back(alphabet[(val >> bits) & 0x3F]);
            bits -= 6;
        }
    }
    if (bits > -6) out.push_back(alphabet[((val << 8) >> (bits + 8)) & 0x3F]);
    while (pad && out.size() % 4)
        out.push_back('=');
    return out;
}

// Knows both alphabets at once, so unbase64() reads the standard and the URL form alike. "=" isn't
// a digit here and gives -1.
int value_of(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

// Seeded on first use. Drawing a number changes the generator, so callers must hold g_rng_mutex.
std::mt19937_64& rng() {
    static std::mt19937_64 r{std::random_device{}()};
    return r;
}
std::mutex g_rng_mutex;
}  // namespace

std::string StandinCodec::base64(std::string_view bytes) {
    return encode(bytes, STD, true);
}

std::string StandinCodec::base64url(std::string_view bytes) {
    return encode(bytes, URL, false);
}

std::optional<std::string> StandinCodec::unbase64(std::string_view text) {
    std::string_view body = text;
    // Padding is optional, but when present the whole text must be a multiple of 4 long. At most
    // two "=" are removed; any other is caught as a bad digit in the loop.
    if (!body.empty() && body.back() == '=') {
        if (text.size() % 4 != 0) return std::nullopt;
        body.remove_suffix(1);
        if (!body.empty() && body.back() == '=') body.remove_suffix(1);
    }
    // One letter left over carries only 6 bits, too few for a byte, so no input encodes to such a
    // length.
    if (body.size() % 4 == 1) return std::nullopt;
    std::string out;
    int val = 0;
    int bits = -8;
    for (char c : body) {
        const int v = value_of(c);
        if (v < 0) return std::nullopt;
        val = (val << 6) + v;
        bits += 6;
        // `bits` is the waiting bits minus 8. For "TQ", 19 leaves it at -2, then 16 makes val 1232
        // and bits 4, and 1232 >> 4 = 77 gives back "M".
        if (bits >= 0) {
            out.push_back(static_cast<char>((val >> bits) & 0xFF));
            bits -= 8;
        }
    }
    return out;
}

std::optional<std::string> StandinCodec::url_decode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both hex digits must be inside the text: "a%4" has length 3 with "%" at 1, so 1 + 2
            // >= 3 and it is refused. "%41" gives 4 * 16 + 1 = 65, "A".
            if (i + 2 >= text.size()) return std::nullopt;
            auto hex = [](char h) -> int {
                if (h >= '0' && h <= '9') return h - '0';
                if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                if (h >= 'A' && h <= 'F') return h - 'A' + 10;
                return -1;
            };
            const int hi = hex(text[i + 1]);
            const int lo = hex(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::map<std::string, std::string> StandinCodec::query(std::string_view target) {
    std::map<std::string, std::string> out;
    const size_t q = target.find('?');
    if (q == std::string_view::npos) return out;
    std::string_view rest = target.substr(q + 1);
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        // Splitting comes before decoding, so an encoded "%26" or "%3D" stays part of a name or
        // value. Without "=", the whole pair is the name and the value is empty.
        auto name = url_decode(pair.substr(0, eq));
        auto value = eq == std::string_view::npos ? std::optional<std::string>("")
                                                  : url_decode(pair.substr(eq + 1));
        if (!name || !value) continue;
        // emplace doesn't overwrite, so the first of repeated names wins: "a=1&a=2" gives "1".
        out.emplace(*name, *value);
    }
    return out;
}

// Returns the part before "?", or the whole target without one, and leaves percent escapes as they
// are.
std::string StandinCodec::path(std::string_view target) {
    return std::string(target.substr(0, target.find('?')));
}

std::string StandinCodec::uuid() {
    uint64_t a, b;
    {
        std::lock_guard<std::mutex> lock(g_rng_mutex);
        a = rng()();
        b = rng()();
    }
    // These two lines fix the version digit to 4 and the top two bits of `b` to binary 10, as a
    // random UUID requires. The third group thus starts with 4 and the fourth with 8, 9, a or b.
    a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
    b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                  static_cast<unsigned>(b >> 48),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return buf;
}

// Checks only the 8-4-4-4-12 layout and the hex digits, in either case, not the version or
// variant.
bool StandinCodec::is_uuid(std::string_view t) {
    if (t.size() != 36) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

std::string StandinCodec::md5_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        out.push_back(HEX[digest[i] >> 4]);
        out.push_back(HEX[digest[i] & 15]);
    }
    return out;
}

// Returns the raw 32 bytes, not hex. They may include zero bytes, so the string is built with an
// explicit length.
std::string StandinCodec::hmac_sha256(std::string_view key, std::string_view data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &len);
    return std::string(reinterpret_cast<const char*>(mac), len);
}

std::string StandinCodec::rfc3339(int64_t unix_s) {
    const std::time_t t = static_cast<std::time_t>(unix_s);
    std::tm tm{};
    // Converts to UTC, which the literal "Z" in the format promises, and fills the caller's own tm
    // rather than a shared buffer.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string StandinCodec::random_letters(size_t n) {
    static constexpr char L[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string out;
    // Held for the whole loop, so one result is drawn without other threads' draws in between.
    std::lock_guard<std::mutex> lock(g_rng_mutex);
    for (size_t i = 0; i < n; ++i)
        out.push_back(L[rng()() % 52]);
    return out;
}
