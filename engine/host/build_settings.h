#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The values a build is configured with (CMake cache options, see README.md); none of them is
// written into the code.
class BuildSettings {
  public:
    // The version shown to the player ("0.1").
    static std::string_view app_version();
    // The application's build number.
    static int64_t app_build();
    // The fixed part of the pass phrase that saved sign-ins are sealed with (17 characters in a
    // release build).
    static std::string_view login_phrase();
    // The Ed25519 key (hex) update packs are verified with; "" when the build has none.
    static std::string_view update_public_key();
    // The build's feature tags ("public", "mobile", ...), possibly none.
    static std::vector<std::string> features();
};
