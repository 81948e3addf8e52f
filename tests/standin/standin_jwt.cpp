/*
 * Builds and checks HS256 tokens whose HMAC covers the encoded header and claims with the dot
 * between them. Signing joins three unpadded base64url segments; verification recomputes the HMAC
 * over the text before the second dot and decodes the claims after it matches. Neither keeps
 * state: the caller supplies the secret and the clock.
 */
#include "tests/standin/standin_jwt.h"

#include <openssl/crypto.h>

#include "tests/standin/standin_codec.h"

std::string StandinJwt::sign(const Json& claims, const std::string& secret) {
    const std::string head = StandinCodec::base64url(R"({"alg":"HS256","typ":"JWT"})");
    const std::string body = StandinCodec::base64url(claims.dump());
    const std::string signing_input = head + "." + body;
    return signing_input + "." +
           StandinCodec::base64url(StandinCodec::hmac_sha256(secret, signing_input));
}

std::optional<Json> StandinJwt::verify(const std::string& token, const std::string& secret,
                                       int64_t now_s) {
    const size_t a = token.find('.');
    const size_t b = a == std::string::npos ? a : token.find('.', a + 1);
    if (b == std::string::npos || token.size() > 8192) return std::nullopt;
    const std::string expected =
        StandinCodec::base64url(StandinCodec::hmac_sha256(secret, token.substr(0, b)));
    const std::string given = token.substr(b + 1);
    if (given.size() != expected.size() ||
        CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0)
        return std::nullopt;
    auto bytes = StandinCodec::unbase64(token.substr(a + 1, b - a - 1));
    if (!bytes) return std::nullopt;
    auto claims = JsonIo::parse_object(*bytes);
    if (!claims) return std::nullopt;
    const Json& exp = jget(*claims, "exp");
    // The expiry second itself is refused: with exp 100, now_s 99 passes and 100 does not.
    if (!exp.is_number() || now_s >= as_int(exp)) return std::nullopt;
    return claims;
}
