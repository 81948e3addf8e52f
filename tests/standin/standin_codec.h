#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The stand-in server's own encodings, written apart from the client's so that the tests
// check one against the other: base64 in both alphabets, URL decoding, UUIDs, digests, times.
class StandinCodec {
  public:
    // Standard alphabet, padded.
    static std::string base64(std::string_view bytes);
    // URL-safe alphabet without padding (JWT segments).
    static std::string base64url(std::string_view bytes);
    // Either alphabet, padded or not; nothing for any other character or a bad length.
    static std::optional<std::string> unbase64(std::string_view text);
    // %XX and '+' decoding; nothing for a broken escape.
    static std::optional<std::string> url_decode(std::string_view text);
    // The query of a request target as name -> decoded value (the first of repeated names).
    static std::map<std::string, std::string> query(std::string_view target);
    // The path of a request target (before '?').
    static std::string path(std::string_view target);
    // A random version-4 UUID, lower-case.
    static std::string uuid();
    static bool is_uuid(std::string_view text);
    static constexpr const char* NIL_UUID = "00000000-0000-0000-0000-000000000000";
    // Lower-case hex MD5 of the bytes (storage object versions).
    static std::string md5_hex(std::string_view bytes);
    static std::string hmac_sha256(std::string_view key, std::string_view data);
    // RFC 3339 in UTC, whole seconds.
    static std::string rfc3339(int64_t unix_s);
    // A random word of lower- and upper-case letters.
    static std::string random_letters(size_t n);
};
