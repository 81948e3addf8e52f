#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/io/json.h"
#include "tests/standin/standin_outcome.h"

// The stand-in's accounts and tokens, in memory, with the game server's rules and messages:
// device and e-mail sign-in, refresh, logout that revokes. Not thread-safe: the server locks.
class StandinAccounts {
  public:
    struct Account {
        std::string user_id;
        std::string username;
        std::string email;
        std::string password;
        std::string device_id;
        // The character name reserved at sign-up; e-mail sign-in also finds the account by it.
        std::string reserved_name;
        bool banned = false;
    };
    // A live access token's claims.
    struct Caller {
        std::string user_id;
        std::string username;
        std::string token_id;
        std::map<std::string, std::string> vars;
    };

    StandinAccounts(int64_t access_lifetime_s, int64_t refresh_lifetime_s);

    // `create` is the query flag (absent means true); `username` the query value, if any.
    StandinOutcome authenticate_device(const Json& body, bool create,
                                       const std::optional<std::string>& username, int64_t now_s);
    StandinOutcome authenticate_email(const Json& body, bool create,
                                      const std::optional<std::string>& username, int64_t now_s);
    StandinOutcome refresh(const Json& body, int64_t now_s);
    StandinOutcome logout(const Caller& caller, const Json& body, int64_t now_s);

    // The caller behind a live, unexpired access token.
    std::optional<Caller> check_access(const std::string& token, int64_t now_s) const;

    void set_lifetimes(int64_t access_s, int64_t refresh_s);
    // Every live token is forgotten, as a restart of the server does: refreshes and socket
    // upgrades with them are refused from now on (the accounts stay).
    void forget_tokens() {
        _live_access.clear();
        _live_refresh.clear();
    }
    bool ban(const std::string& user_id);
    const Account* find(const std::string& user_id) const;
    const Account* find_email(const std::string& email) const;
    // Reserves a character name for the account (replacing its earlier one); false when the
    // account is unknown or another account holds the name (names compare without case).
    bool reserve_name(const std::string& user_id, const std::string& name);
    // The name reserved by the account, or "".
    std::string reserved_name(const std::string& user_id) const;
    // The account holding the reserved name (compared without case), or "".
    std::string name_holder(const std::string& name) const;
    // A fresh session for an account (tests that skip the sign-in).
    Json issue(const Account& account, int64_t now_s, bool created);

  private:
    StandinOutcome _username_check(const std::optional<std::string>& username) const;
    Account& _create(const std::optional<std::string>& username);
    std::string _token(const Account& a, const std::string& secret, int64_t lifetime_s,
                       int64_t now_s, const std::map<std::string, std::string>& vars,
                       std::map<std::string, std::string>& live);

    std::string _access_secret;
    std::string _refresh_secret;
    int64_t _access_lifetime_s = 60;
    int64_t _refresh_lifetime_s = 3600;
    std::map<std::string, Account> _accounts;  // by user id
    std::map<std::string, std::string> _by_device;
    std::map<std::string, std::string> _by_email;
    std::map<std::string, std::string> _by_username;
    std::map<std::string, std::string> _by_reserved_name;  // lower-case name -> user id
    std::map<std::string, std::string> _live_access;       // token id -> user id
    std::map<std::string, std::string> _live_refresh;      // token id -> user id
};
