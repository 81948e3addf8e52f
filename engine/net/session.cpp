#include "engine/net/session.h"

#include "engine/io/json.h"
#include "engine/net/base64.h"

namespace {
// Claims are small; a token whose payload is bigger than this is not one of the server's.
constexpr size_t MAX_CLAIMS_BYTES = 64 * 1024;

// The claims of a JWT: its middle segment, base64url without padding, as a JSON object.
std::optional<Json> read_claims(const std::string& token) {
    const size_t a = token.find('.');
    if (a == std::string::npos) return std::nullopt;
    const size_t b = token.find('.', a + 1);
    if (b == std::string::npos || token.find('.', b + 1) != std::string::npos) return std::nullopt;
    const std::string_view middle(token.data() + a + 1, b - a - 1);
    if (middle.empty() || middle.size() > MAX_CLAIMS_BYTES) return std::nullopt;
    auto bytes = Base64::decode(middle);
    if (!bytes) return std::nullopt;
    return JsonIo::parse_object(*bytes, MAX_CLAIMS_BYTES);
}

// `exp` is a number of seconds; a numeric string is taken too.
std::optional<int64_t> read_exp(const Json& claims) {
    const Json& v = jget(claims, "exp");
    if (v.is_number()) return as_int(v);
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s.empty() || s.size() > 18) return std::nullopt;
        int64_t n = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        return n;
    }
    return std::nullopt;
}
}  // namespace

std::optional<Session> Session::from_tokens(std::string token, std::string refresh_token,
                                            bool created) {
    auto claims = read_claims(token);
    if (!claims) return std::nullopt;
    auto exp = read_exp(*claims);
    std::string uid = jstr(*claims, "uid");
    if (!exp || uid.empty()) return std::nullopt;

    Session s;
    s._user_id = std::move(uid);
    s._username = jstr(*claims, "usn");
    s._expire_time = *exp;
    for (const auto& [k, v] : jobj(*claims, "vrs").items()) {
        if (v.is_string()) s._vars[k] = v.get<std::string>();
    }
    // An unreadable refresh token counts as expired: the session then needs a new sign-in
    // once the access token runs out.
    if (auto rclaims = read_claims(refresh_token)) {
        s._refresh_expire_time = read_exp(*rclaims).value_or(0);
    }
    s._token = std::move(token);
    s._refresh_token = std::move(refresh_token);
    s._created = created;
    return s;
}
