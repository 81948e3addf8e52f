#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/core/name_matcher.h"
#include "client/core/server_pattern.h"
#include "engine/core/signal.h"
#include "engine/io/json.h"

// Translation: every user-visible text is written in Portuguese, and the Portuguese text is the
// key of the translation. Lang holds the current language, translates texts written in the
// client (t) and texts made by the game server (server, by pattern rules), remembers the
// player's choice and lays the translated names over the data tables through GameData.
class Lang {
  public:
    struct Language {
        std::string_view code;
        std::string_view name;  // the language's own name, as the settings screen lists it
    };
    // The offered languages in menu order; the first is the source language (no file).
    static constexpr std::array<Language, 2> LANGUAGES{{{"pt", "Português"}, {"en", "English"}}};
    // The per-user preferences file; this service owns "jogo" / "idioma".
    static constexpr std::string_view SAVE = "idioma.cfg";
    // Server texts longer than this come back untranslated: no real one comes near it.
    static constexpr size_t MAX_SERVER_TEXT = 4096;

    static Lang& instance();

    // Loads the language files, then applies the saved language, else the device's, without
    // saving. GameData must be loaded first.
    void start();
    // Forgets every loaded language and goes back to "pt" without touching the tables.
    void reset();

    // The current language code ("pt" until the start sets it).
    const std::string& code() const { return _code; }
    // Whether the current language is English.
    bool is_en() const { return _code == "en"; }
    // Whether the code is one of LANGUAGES.
    static bool has_language(std::string_view code);
    // The device's language code when it is offered, else "en".
    std::string detect() const;
    // Where detect reads the device locale ("pt_BR.UTF-8", "en-US", ...); for tests.
    void set_locale_source(std::function<std::string()> source);

    // The translation of a Portuguese text, or the text itself; "" for "".
    std::string t(std::string_view text) const;
    // The translation of a Portuguese text in one of its senses: the language's "contexts"
    // section holds the words that differ by sense ("Jogar" is "Play" on the selection but
    // "Drop" on an item); falls back to t. The Portuguese text never changes.
    std::string t_in(std::string_view context, std::string_view text) const;
    // The translation of a text made by the server: the catalogue whole, else the first
    // matching pattern rule with its pieces translated, else the text unchanged.
    std::string server(std::string_view text) const;

    // Switches the language (an unknown code gives "pt"), lays it over the data tables, saves
    // the choice when asked, then emits changed.
    void set_language(std::string_view code, bool save = true);

    // Emitted at the end of every set_language, with the new code.
    Signal<std::string> changed;

  private:
    struct Rule {
        ServerPattern pattern;
        std::string translated;
    };
    struct Pack {
        std::unordered_map<std::string, std::string> catalogue;
        // context + "\x04" + text -> translation
        std::unordered_map<std::string, std::string> in_context;
        std::vector<Rule> rules;                             // longest pattern first
        std::unordered_map<std::string, std::string> names;  // Portuguese data name -> translated
        std::vector<std::string> name_keys;                  // longest first
        std::vector<std::string> name_values;  // their translations, in the same order
        NameMatcher matcher;                   // finds name_keys inside a piece
        Json data = Json::object();
    };

    Lang() = default;
    void _load_pack(std::string_view code);
    const Pack* _pack() const;
    std::string _fill_rule(const Rule& rule, const std::vector<std::string_view>& pieces) const;
    std::string _piece(std::string_view piece) const;
    std::string _saved_code() const;
    void _save_code(std::string_view code) const;

    std::string _code = "pt";
    std::map<std::string, Pack, std::less<>> _packs;
    std::function<std::string()> _locale_source;
};
