#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.h"

// A small file of sections of keys ("audio.cfg", "idioma.cfg", ...), loaded and saved whole.
// Values are text, whole numbers, reals, true/false, lists and dictionaries (held as Json; null
// is kept too). The text form is one line per entry, with every section name, key and text
// quoted and escaped, so any bytes round-trip:
//
//     ["audio"]
//     "sfx" = 0.8
//     "muted" = false
//     "slots" = ["fogo", "", 3]
//
// A file that does not parse loads as empty: the caller falls back to its defaults and its next
// save replaces the file. The encrypted form seals the same text under a pass phrase.
class Settings {
  public:
    static constexpr size_t MAX_FILE_BYTES = 4u * 1024u * 1024u;
    static constexpr int MAX_DEPTH = 64;

    // Replaces the contents with those of the per-user file; false, and empty, when the file is
    // missing, too large or malformed (a malformed file is logged once).
    bool load(std::string_view user_path);
    // Writes the whole contents to the per-user file (temporary file and rename); owner_only
    // for files that hold secrets.
    bool save(std::string_view user_path, bool owner_only = false) const;
    // As load, for a file sealed with the pass phrase; a wrong phrase or a damaged file loads as
    // empty and gives false.
    bool load_encrypted(std::string_view user_path, std::string_view phrase);
    // As save, sealed with the pass phrase; always owner-only.
    bool save_encrypted(std::string_view user_path, std::string_view phrase) const;

    // The text form of the contents.
    std::string to_text() const;
    // Replaces the contents with the parsed text; false, and empty, when it is malformed.
    bool parse(std::string_view text);
    // Why the last parse failed ("" after a success).
    const std::string& parse_error() const { return _error; }

    // Stores a value (the section is created when missing).
    void set(std::string_view section, std::string_view key, Json value);
    // The stored value, or null when the section or key is missing.
    const Json& get(std::string_view section, std::string_view key) const;
    // Typed reads: the default when missing or of another kind (whole numbers and reals
    // convert into each other as the Json readers do).
    std::string get_text(std::string_view section, std::string_view key,
                         std::string_view def = "") const;
    int64_t get_int(std::string_view section, std::string_view key, int64_t def = 0) const;
    double get_real(std::string_view section, std::string_view key, double def = 0.0) const;
    bool get_bool(std::string_view section, std::string_view key, bool def = false) const;

    bool has_section(std::string_view section) const;
    bool has(std::string_view section, std::string_view key) const;
    void erase(std::string_view section, std::string_view key);
    void erase_section(std::string_view section);
    // Section names, and a section's keys, in the order they were first set or read.
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;
    void clear();
    bool empty() const { return _data.empty(); }

  private:
    bool _load_text(std::string_view user_path, std::string_view text);
    Json _data = Json::object();
    std::string _error;
};
