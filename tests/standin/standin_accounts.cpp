/*
 * Holds the accounts by user id, with four indexes that lead from a device, an e-mail address, a
 * username or a reserved name back to that id. A sign-in checks the shape of its input, looks the
 * account up or makes it, and ends in issue, which signs an access and a refresh token and records
 * their ids in two live tables. Later calls trust a token only if its signature verifies and its
 * id is still in the matching table, which is how logout can revoke it. The caller passes the time
 * in as now_s, so expiry can be tested without waiting.
 */
#include "tests/standin/standin_accounts.h"

#include <regex>

#include "tests/standin/standin_codec.h"
#include "tests/standin/standin_jwt.h"

namespace {
// Bytes are read as unsigned, so UTF-8 bytes from 0x80 up pass. As signed chars they would be
// negative and count as control characters.
bool has_space_or_control(const std::string& s) {
    for (unsigned char c : s) {
        if (c <= ' ' || c == 0x7f) return true;
    }
    return false;
}

// Keeps string values only: {"a": "x", "b": 1} yields just a. Anything that is not an object
// yields an empty map, so callers need no check of their own.
std::map<std::string, std::string> vars_of(const Json& v) {
    std::map<std::string, std::string> out;
    if (!v.is_object()) return out;
    for (const auto& [k, val] : v.items()) {
        if (val.is_string()) out[k] = val.get<std::string>();
    }
    return out;
}

// Folds byte by byte. In the default C locale only ASCII letters change, so an accented capital
// and its small letter stay different keys. The inner cast matters because tolower is undefined
// for negative values other than EOF.
std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

// Each kind of token has its own random secret, so an access token does not verify as a refresh
// token or the other way round.
StandinAccounts::StandinAccounts(int64_t access_lifetime_s, int64_t refresh_lifetime_s)
    : _access_secret(StandinCodec::uuid()),
      _refresh_secret(StandinCodec::uuid()),
      _access_lifetime_s(access_lifetime_s),
      _refresh_lifetime_s(refresh_lifetime_s) {}

// Affects tokens signed from now on. Those already out keep the exp written into their claims.
void StandinAccounts::set_lifetimes(int64_t access_s, int64_t refresh_s) {
    _access_lifetime_s = access_s;
    _refresh_lifetime_s = refresh_s;
}

// Signs one token and enters its id in `live`. The secret and the table must be of the same kind,
// both access or both refresh, because verification later uses them as a pair.
std::string StandinAccounts::_token(const Account& a, const std::string& secret, int64_t lifetime_s,
                                    int64_t now_s, const std::map<std::string, std::string>& vars,
                                    std::map<std::string, std::string>& live) {
    Json claims = Json::object();
    const std::string tid = StandinCodec::uuid();
    claims["tid"] = tid;
    claims["uid"] = a.user_id;
    claims["usn"] = a.username;
    if (!vars.empty()) {
        Json v = Json::object();
        for (const auto& [k, val] : vars)
            v[k] = val;
        claims["vrs"] = std::move(v);
    }
    claims["exp"] = now_s + lifetime_s;
    claims["iat"] = now_s;
    // Without this entry the token would verify and still be refused, since check_access and
    // refresh both look its tid up.
    live[tid] = a.user_id;
    return StandinJwt::sign(claims, secret);
}

// The two tokens get separate ids, so a logout that names one leaves the other live. The created
// key is present only for a new account; it is left out rather than set to false.
Json StandinAccounts::issue(const Account& a, int64_t now_s, bool created) {
    Json out = Json::object();
    if (created) out["created"] = true;
    out["token"] = _token(a, _access_secret, _access_lifetime_s, now_s, {}, _live_access);
    out["refresh_token"] =
        _token(a, _refresh_secret, _refresh_lifetime_s, now_s, {}, _live_refresh);
    return out;
}

// An absent or empty username passes, because _create then draws one. This judges the form only;
// whether the name is taken is checked just before creation.
StandinOutcome StandinAccounts::_username_check(const std::optional<std::string>& username) const {
    if (!username || username->empty()) return StandinOutcome::success({});
    if (username->size() > 128)
        return StandinOutcome::error(3, "Username invalid, must be 1-128 bytes.");
    if (has_space_or_control(*username))
        return StandinOutcome::error(3,
                                     "Username invalid, no spaces or control characters allowed.");
    return StandinOutcome::success({});
}

// The caller must have checked that a given username is free: the index entry is overwritten here
// without a test. The returned reference stays valid while other accounts are added, as std::map
// does not move its nodes.
StandinAccounts::Account& StandinAccounts::_create(const std::optional<std::string>& username) {
    Account a;
    a.user_id = StandinCodec::uuid();
    if (username && !username->empty()) {
        a.username = *username;
    } else {
        do {
            a.username = StandinCodec::random_letters(10);
        } while (_by_username.count(a.username));
    }
    _by_username[a.username] = a.user_id;
    auto& stored = _accounts[a.user_id];
    stored = std::move(a);
    return stored;
}

StandinOutcome StandinAccounts::authenticate_device(const Json& body, bool create,
                                                    const std::optional<std::string>& username,
                                                    int64_t now_s) {
    const std::string id = jstr(body, "id");
    if (id.empty()) return StandinOutcome::error(3, "Device ID is required.");
    // Both bounds are inclusive and count bytes: 9 is refused, 10 and 128 pass.
    if (id.size() < 10 || id.size() > 128)
        return StandinOutcome::error(3, "Device ID invalid, must be 10-128 bytes.");
    if (has_space_or_control(id))
        return StandinOutcome::error(3,
                                     "Device ID invalid, no spaces or control characters allowed.");
    auto u = _username_check(username);
    if (!u.ok()) return u;
    // A known device signs in whatever `create` says. A username sent along has been checked for
    // form but does not rename the account.
    auto it = _by_device.find(id);
    if (it != _by_device.end()) {
        const Account& a = _accounts.at(it->second);
        if (a.banned) return StandinOutcome::error(7, "User account banned.");
        return StandinOutcome::success(issue(a, now_s, false));
    }
    if (!create) return StandinOutcome::error(5, "User account not found.");
    // Has to come before _create. The comparison is exact, since usernames are stored as given:
    // "Ana" and "ana" are two names.
    if (username && !username->empty() && _by_username.count(*username))
        return StandinOutcome::error(6, "Username is already in use.");
    Account& a = _create(username);
    a.device_id = id;
    _by_device[id] = a.user_id;
    return StandinOutcome::success(issue(a, now_s, true));
}

// The e-mail slot is tried as a reserved name first and as an address second. Only the address
// path can create an account, and it applies its length and password rules before the lookup, so
// they hold for existing accounts too.
StandinOutcome StandinAccounts::authenticate_email(const Json& body, bool create,
                                                   const std::optional<std::string>& username,
                                                   int64_t now_s) {
    if (!body.is_object() || body.empty())
        return StandinOutcome::error(3, "Email address and password is required.");
    const std::string raw_email = jstr(body, "email");
    const std::string password = jstr(body, "password");
    if (raw_email.empty()) {
        if (!username || username->empty())
            return StandinOutcome::error(
                3, "Username is required when email address is not supplied.");
        return StandinOutcome::error(3, "Email address and password is required.");
    }
    // The game's sign-in sends a character name in the e-mail slot: a name reserved at sign-up
    // finds its account before the slot is judged as an address.
    if (auto r = _by_reserved_name.find(lower(raw_email)); r != _by_reserved_name.end()) {
        const Account& a = _accounts.at(r->second);
        // An account made by device has no password. Without the empty test, a request that leaves
        // the password out would match it.
        if (a.password.empty() || a.password != password)
            return StandinOutcome::error(16, "Invalid credentials.");
        if (a.banned) return StandinOutcome::error(7, "User account banned.");
        return StandinOutcome::success(issue(a, now_s, false));
    }
    // Static, so the pattern is compiled once. It is only a rough form check, and a short address
    // that matches it still fails the 10-byte minimum below.
    static const std::regex EMAIL("^.+@.+\\..+$");
    // A sign-in with a name that nobody reserved is an unknown account, as the game's module
    // answers it, not a malformed address.
    const bool address = std::regex_match(raw_email, EMAIL);
    if (!address && !create) return StandinOutcome::error(5, "User account not found.");
    if (!address) return StandinOutcome::error(3, "Invalid email address format.");
    if (raw_email.size() < 10 || raw_email.size() > 255)
        return StandinOutcome::error(3, "Invalid email address, must be 10-255 bytes.");
    if (has_space_or_control(raw_email))
        return StandinOutcome::error(
            3, "Invalid email address, no spaces or control characters allowed.");
    if (password.size() < 8)
        return StandinOutcome::error(3, "Password must be at least 8 characters long.");
    auto u = _username_check(username);
    if (!u.ok()) return u;
    // The index is keyed by the lower-case form, and find_email folds its argument the same way.
    // Storing the raw spelling would let one address open two accounts.
    const std::string email = lower(raw_email);
    auto it = _by_email.find(email);
    if (it != _by_email.end()) {
        // An existing address signs in, also with create=true; there is no "already registered".
        const Account& a = _accounts.at(it->second);
        // The password is judged before the ban, so only someone who knows it learns that the
        // account is banned.
        if (a.password != password) return StandinOutcome::error(16, "Invalid credentials.");
        if (a.banned) return StandinOutcome::error(7, "User account banned.");
        return StandinOutcome::success(issue(a, now_s, false));
    }
    if (!create) return StandinOutcome::error(5, "User account not found.");
    if (username && !username->empty() && _by_username.count(*username))
        return StandinOutcome::error(6, "Username is already in use.");
    Account& a = _create(username);
    a.email = email;
    a.password = password;
    _by_email[email] = a.user_id;
    return StandinOutcome::success(issue(a, now_s, true));
}

// Gives a new access token but does not extend the refresh token. With a refresh lifetime of 3600,
// a sign-in at 0 and a refresh at 3000, the refresh token still runs out around 3600.
StandinOutcome StandinAccounts::refresh(const Json& body, int64_t now_s) {
    const std::string token = jstr(body, "token");
    if (token.empty()) return StandinOutcome::error(3, "Refresh token is required.");
    auto claims = StandinJwt::verify(token, _refresh_secret, now_s);
    if (!claims || !_live_refresh.count(jstr(*claims, "tid")))
        return StandinOutcome::error(16, "Refresh token invalid or expired.");
    auto it = _accounts.find(jstr(*claims, "uid"));
    if (it == _accounts.end()) return StandinOutcome::error(5, "User account not found.");
    if (it->second.banned) return StandinOutcome::error(7, "User account banned.");
    // Vars in the body replace the whole set, and an empty object clears it. They go into the new
    // access token only, so a later refresh has to send them again.
    const auto vars =
        jhas(body, "vars") ? vars_of(jget(body, "vars")) : vars_of(jget(*claims, "vrs"));
    Json out = Json::object();
    out["token"] =
        _token(it->second, _access_secret, _access_lifetime_s, now_s, vars, _live_access);
    // The server hands back the refresh token it was given.
    out["refresh_token"] = token;
    return StandinOutcome::success(std::move(out));
}

// Each token given must verify and belong to the caller. Both are checked before either is erased,
// so a bad refresh token leaves the access token live as well.
StandinOutcome StandinAccounts::logout(const Caller& caller, const Json& body, int64_t now_s) {
    const std::string token = jstr(body, "token");
    const std::string refresh_token = jstr(body, "refresh_token");
    if (token.empty() && refresh_token.empty()) {
        // Neither token: every session of the user ends.
        std::erase_if(_live_access, [&](const auto& kv) { return kv.second == caller.user_id; });
        std::erase_if(_live_refresh, [&](const auto& kv) { return kv.second == caller.user_id; });
        return StandinOutcome::success(Json::object());
    }
    std::string access_tid, refresh_tid;
    if (!token.empty()) {
        auto claims = StandinJwt::verify(token, _access_secret, now_s);
        if (!claims || jstr(*claims, "uid") != caller.user_id)
            return StandinOutcome::error(3, "Session token invalid.");
        access_tid = jstr(*claims, "tid");
    }
    if (!refresh_token.empty()) {
        auto claims = StandinJwt::verify(refresh_token, _refresh_secret, now_s);
        if (!claims || jstr(*claims, "uid") != caller.user_id)
            return StandinOutcome::error(3, "Refresh token invalid.");
        refresh_tid = jstr(*claims, "tid");
    }
    // Erasing an id that is already gone does nothing, so a token revoked earlier does not turn
    // the call into an error.
    if (!access_tid.empty()) _live_access.erase(access_tid);
    if (!refresh_tid.empty()) _live_refresh.erase(refresh_tid);
    return StandinOutcome::success(Json::object());
}

// The username comes from the account and the vars from the token, so a caller sees the account's
// current name but the vars fixed at signing.
std::optional<StandinAccounts::Caller> StandinAccounts::check_access(const std::string& token,
                                                                     int64_t now_s) const {
    auto claims = StandinJwt::verify(token, _access_secret, now_s);
    if (!claims) return std::nullopt;
    const std::string tid = jstr(*claims, "tid");
    if (!_live_access.count(tid)) return std::nullopt;
    auto it = _accounts.find(jstr(*claims, "uid"));
    if (it == _accounts.end()) return std::nullopt;
    return Caller{it->second.user_id, it->second.username, tid, vars_of(jget(*claims, "vrs"))};
}

// Sets a flag that sign-in and refresh read. The live tables are not touched, so access tokens
// already issued remain in them.
bool StandinAccounts::ban(const std::string& user_id) {
    auto it = _accounts.find(user_id);
    if (it == _accounts.end()) return false;
    it->second.banned = true;
    return true;
}

// The pointer refers to the stored account, so it shows later changes such as a ban. Accounts are
// not erased by this class, so it holds for the object's lifetime.
const StandinAccounts::Account* StandinAccounts::find(const std::string& user_id) const {
    auto it = _accounts.find(user_id);
    return it == _accounts.end() ? nullptr : &it->second;
}

const StandinAccounts::Account* StandinAccounts::find_email(const std::string& email) const {
    auto it = _by_email.find(lower(email));
    return it == _by_email.end() ? nullptr : find(it->second);
}

bool StandinAccounts::reserve_name(const std::string& user_id, const std::string& name) {
    auto it = _accounts.find(user_id);
    // An empty name is refused because "" stands for "no reservation" in the account and in
    // name_holder's answer.
    if (it == _accounts.end() || name.empty()) return false;
    const std::string key = lower(name);
    if (auto held = _by_reserved_name.find(key);
        held != _by_reserved_name.end() && held->second != user_id)
        return false;
    // The old key goes before the new one is written. When an account changes "Lia" to "LIA" both
    // fold to "lia", and erasing last would remove the new entry.
    if (!it->second.reserved_name.empty()) _by_reserved_name.erase(lower(it->second.reserved_name));
    it->second.reserved_name = name;
    _by_reserved_name[key] = user_id;
    return true;
}

// Gives the spelling as it was reserved, not the lower-case key.
std::string StandinAccounts::reserved_name(const std::string& user_id) const {
    auto it = _accounts.find(user_id);
    return it == _accounts.end() ? std::string() : it->second.reserved_name;
}

std::string StandinAccounts::name_holder(const std::string& name) const {
    auto it = _by_reserved_name.find(lower(name));
    return it == _by_reserved_name.end() ? std::string() : it->second;
}
