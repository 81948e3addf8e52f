/*
 * Turns the build's configuration macros into typed values; only the feature list needs parsing.
 */
#include "engine/host/build_settings.h"

#include "veldrun/build_settings.h"

std::string_view BuildSettings::app_version() {
    return VELDRUN_APP_VERSION;
}

int64_t BuildSettings::app_build() {
    return VELDRUN_APP_BUILD;
}

std::string_view BuildSettings::login_phrase() {
    return VELDRUN_LOGIN_PHRASE;
}

std::string_view BuildSettings::update_public_key() {
    return VELDRUN_UPDATE_PUBKEY;
}

std::vector<std::string> BuildSettings::features() {
    std::vector<std::string> out;
    std::string_view list = VELDRUN_FEATURES;
    while (!list.empty()) {
        // Any one of the three separators ends a tag, and empty pieces are dropped: "a;, b" gives
        // "a" and "b".
        const size_t cut = list.find_first_of(";, ");
        const std::string_view tag = list.substr(0, cut);
        if (!tag.empty()) out.emplace_back(tag);
        // The last tag has to leave the loop here: npos + 1 wraps to 0, which would remove nothing
        // and repeat forever.
        if (cut == std::string_view::npos) break;
        list.remove_prefix(cut + 1);
    }
    return out;
}
