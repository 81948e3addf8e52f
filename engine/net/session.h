#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

// A signed-in session: the access and refresh tokens and what their claims say. The client
// does not verify the signatures; it reads the claims to know who it is and when to refresh.
class Session {
  public:
    // Reads the claims of both tokens; nothing when the access token cannot be read.
    static std::optional<Session> from_tokens(std::string token, std::string refresh_token,
                                              bool created = false);

    const std::string& token() const { return _token; }
    const std::string& refresh_token() const { return _refresh_token; }
    const std::string& user_id() const { return _user_id; }
    const std::string& username() const { return _username; }
    const std::map<std::string, std::string>& vars() const { return _vars; }
    bool created() const { return _created; }
    int64_t expire_time() const { return _expire_time; }
    int64_t refresh_expire_time() const { return _refresh_expire_time; }

    // The access token is expired at the given Unix time (now >= exp).
    bool is_expired(int64_t now_s) const { return now_s >= _expire_time; }
    // The access token expires within the next `seconds` (exp < now + seconds).
    bool expires_within(int64_t seconds, int64_t now_s) const {
        return _expire_time < now_s + seconds;
    }
    // The refresh token is expired (now >= its exp).
    bool refresh_expired(int64_t now_s) const { return now_s >= _refresh_expire_time; }

  private:
    std::string _token;
    std::string _refresh_token;
    std::string _user_id;
    std::string _username;
    std::map<std::string, std::string> _vars;
    bool _created = false;
    int64_t _expire_time = 0;
    int64_t _refresh_expire_time = 0;
};
