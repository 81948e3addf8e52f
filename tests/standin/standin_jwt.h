#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/io/json.h"

// HS256 JSON web tokens as the game server makes them (base64url segments without padding).
class StandinJwt {
  public:
    static std::string sign(const Json& claims, const std::string& secret);
    // The claims of a token signed with secret whose "exp" is still ahead of now_s.
    static std::optional<Json> verify(const std::string& token, const std::string& secret,
                                      int64_t now_s);
};
