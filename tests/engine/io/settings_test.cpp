/*
 * Exercises Settings as a store of sections, keys and JSON values: first through its text form
 * with to_text and parse, then through plain files with save and load, and last through files
 * sealed with a phrase. The rule that recurs is that a failed parse or load returns false and
 * leaves the object empty, whatever it held before. The file tests write into the user root
 * through Vfs, and some reuse a file name, so each writes its file before reading it.
 */
#include "engine/io/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/vfs.h"

namespace {

// Built once and shared by reference. Each text tries something the format gives meaning to: line
// ends, comment marks, brackets, quotes, backslashes, outer blanks. The NUL case passes its
// length, as a plain literal would end at the NUL.
const std::vector<std::string>& hostile_texts() {
    static const std::vector<std::string> texts = {
        "plain",
        "",
        "=",
        "a = b",
        "]",
        "[jogo]",
        "\"quoted\"",
        "back\\slash\\",
        "line\nbreak",
        "cr\r\nlf",
        "  spaces around  ",
        "tab\there",
        "; not a comment",
        "# nor this",
        std::string("nul\0byte", 8),
        "\x01\x1f\x7f",
        "Configurações é ção",
        "\xff\xfe not utf-8 \xc3",
        "\\x41 is not an escape here",
        "{\"k\": [1, 2]}",
    };
    return texts;
}

// Gives -1, which no permission value equals, when the path is refused or the file can't be read.
// The mask drops the file type and keeps the permission bits, such as 0600.
int mode_of(std::string_view user_path) {
    struct stat st {};
    auto p = Vfs::instance().user_file(user_path);
    if (!p || ::stat(p->c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 0777);
}

// Quiet the expected warnings of damaged files.
struct QuietLog {
    Log::Level old = Log::level();
    QuietLog() { Log::set_level(Log::Level::NONE); }
    // Runs on every way out of the test, including the early return of a failed ASSERT.
    ~QuietLog() { Log::set_level(old); }
};

}  // namespace

TEST(Settings, HostileSectionsKeysAndTextsRoundTrip) {
    for (const auto& text : hostile_texts()) {
        // PrintToString escapes control bytes, so a failing case stays readable in the report.
        SCOPED_TRACE(testing::PrintToString(text));
        Settings s;
        // The same text serves as section, key and value at once. The next call nests it in a list
        // and an object, and "after" shows that the parser picks up correctly behind it.
        s.set(text, text, text);
        s.set("s", text, Json::array({text, Json::object({{text, text}})}));
        s.set(text, "after", 1);
        Settings back;
        ASSERT_TRUE(back.parse(s.to_text())) << back.parse_error() << "\n" << s.to_text();
        EXPECT_EQ(back.get_text(text, text), text);
        EXPECT_EQ(back.get("s", text), Json::array({text, Json::object({{text, text}})}));
        EXPECT_EQ(back.get_int(text, "after"), 1);
        EXPECT_EQ(back.sections(), s.sections());
    }
}

TEST(Settings, EveryKindOfValueRoundTripsWithItsKind) {
    struct Case {
        const char* name;
        Json value;
    };
    // The risky values are those that could return as another kind: 5.0 as the integer 5, -0.0
    // without its sign, or the unsigned maximum, which is beyond the signed range.
    const Case cases[] = {
        {"int", 42},
        {"negative", -7},
        {"int min", std::numeric_limits<int64_t>::min()},
        {"int max", std::numeric_limits<int64_t>::max()},
        {"unsigned max", std::numeric_limits<uint64_t>::max()},
        {"real", 0.1},
        {"whole real", 5.0},
        {"negative zero", -0.0},
        {"huge real", 1e300},
        {"tiny real", 4.9e-324},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"minus infinity", -std::numeric_limits<double>::infinity()},
        {"true", true},
        {"false", false},
        {"null", nullptr},
        {"empty list", Json::array()},
        {"list", Json::array({"fogo", "", 3, 2.5, false, Json::array({Json::array()})})},
        {"empty dict", Json::object()},
        {"dict", Json::object({{"b", 1}, {"a", Json::object({{"x", "y"}})}})},
    };
    Settings s;
    for (const auto& c : cases)
        s.set("values", c.name, c.value);
    // Kept out of the table because a NaN is not equal to itself, so the equality check below
    // would fail on it.
    s.set("values", "nan", std::numeric_limits<double>::quiet_NaN());
    Settings back;
    ASSERT_TRUE(back.parse(s.to_text())) << back.parse_error();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json& got = back.get("values", c.name);
        EXPECT_EQ(got, c.value);
        // Equality holds between 5 and 5.0, and between 0.0 and -0.0, so kind and sign are checked
        // on their own.
        EXPECT_EQ(got.type(), c.value.type());
        if (c.value.is_number_float()) {
            EXPECT_EQ(std::signbit(got.get<double>()), std::signbit(c.value.get<double>()));
        }
    }
    EXPECT_TRUE(std::isnan(back.get("values", "nan").get<double>()));
    EXPECT_EQ(back.get_real("values", "nan", 1.0), 1.0) << "a NaN reads as the default";
    EXPECT_EQ(back.keys("values").front(), "int");  // order kept
}

TEST(Settings, MalformedTextLoadsAsEmpty) {
    struct Case {
        const char* name;
        std::string text;
    };
    // An entry must fit on one line, even inside brackets, and a name outside ASCII can't be
    // written bare. The depth case closes all its brackets, so only the nesting is at fault.
    const Case cases[] = {
        {"entry before any section", "\"k\" = 1\n"},
        {"unterminated text", "[s]\n\"k\" = \"abc\n"},
        {"text across lines", "[s]\n\"k\" = \"a\nb\"\n"},
        {"bad escape", "[s]\n\"k\" = \"\\q\"\n"},
        {"short hex escape", "[s]\n\"k\" = \"\\x4\"\n"},
        {"missing equals", "[s]\n\"k\" 1\n"},
        {"missing value", "[s]\n\"k\" =\n"},
        {"junk after value", "[s]\n\"k\" = 1 2\n"},
        {"unclosed section", "[\"s\"\n"},
        {"unclosed list", "[s]\nk = [1, 2\n"},
        {"list across lines", "[s]\nk = [1,\n2]\n"},
        {"number too large", "[s]\nk = 99999999999999999999999\n"},
        {"bad number", "[s]\nk = 1.2.3\n"},
        {"bare word value", "[s]\nk = yes\n"},
        {"bare name beyond ASCII", "[s]\nZé = 1\n"},
        {"nested too deep", "[s]\nk = " + std::string(Settings::MAX_DEPTH + 2, '[') +
                                std::string(Settings::MAX_DEPTH + 2, ']') + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s;
        // An entry from before the parse shows that failure clears the object and does not just
        // add nothing.
        s.set("old", "k", 1);
        EXPECT_FALSE(s.parse(c.text));
        EXPECT_TRUE(s.empty());
        EXPECT_NE(s.parse_error(), "");
    }
}

TEST(Settings, LenientReadingOfHandWrittenFiles) {
    Settings s;
    // Mixes CRLF and LF line ends, bare and quoted names, blanks around the equals sign, trailing
    // commas, and a last line with no line end. [audio] and ["audio"] name the same section.
    ASSERT_TRUE(
        s.parse("; a comment\n"
                "# another\n"
                "\n"
                "[audio]\r\n"
                "  sfx = 0.5\r\n"
                "muted=true\n"
                "\t\"zoom_minimapa\"\t=\t3\n"
                "[\"audio\"]\n"
                "music = 0.25\n"
                "[slots]\n"
                "s = [\"a\", \"\", ]\n"
                "k = {a: 1, \"b c\": [], }"))
        << s.parse_error();
    EXPECT_EQ(s.get_real("audio", "sfx"), 0.5);
    EXPECT_TRUE(s.get_bool("audio", "muted"));
    EXPECT_EQ(s.get_int("audio", "zoom_minimapa"), 3);
    EXPECT_EQ(s.get_real("audio", "music"), 0.25);  // a repeated section adds to the first
    // The trailing comma adds no third element, while the empty text before it is kept.
    EXPECT_EQ(s.get("slots", "s"), Json::array({"a", ""}));
    EXPECT_EQ(s.get("slots", "k"), Json::parse(R"({"a": 1, "b c": []})"));
}

TEST(Settings, TypedReadsFallBackToTheirDefaults) {
    Settings s;
    s.set("audio", "sfx", 0.8);
    s.set("audio", "level", 2);
    s.set("audio", "name", "x");
    EXPECT_EQ(s.get_real("audio", "missing", 0.6), 0.6);
    EXPECT_EQ(s.get_real("nope", "sfx", 0.6), 0.6);
    // An integer is accepted where a real is asked for. In the next check 0.8 becomes 0 and not
    // the default 9, because the default is only for missing values and wrong kinds.
    EXPECT_EQ(s.get_real("audio", "level"), 2.0);
    EXPECT_EQ(s.get_int("audio", "sfx", 9), 0);  // reals truncate
    EXPECT_EQ(s.get_text("audio", "level", "def"), "def");
    EXPECT_FALSE(s.get_bool("audio", "name", false));
    EXPECT_TRUE(s.get("audio", "missing").is_null());
    s.erase("audio", "sfx");
    EXPECT_FALSE(s.has("audio", "sfx"));
    s.erase_section("audio");
    EXPECT_FALSE(s.has_section("audio"));
}

TEST(Settings, FilesAreWrittenWholeAndReadBack) {
    Settings s;
    s.set("jogo", "idioma", "en");
    s.set("tutoriais", "bag", true);
    ASSERT_TRUE(s.save("idioma.cfg"));
    Settings back;
    ASSERT_TRUE(back.load("idioma.cfg"));
    EXPECT_EQ(back.get_text("jogo", "idioma"), "en");
    // A load, change and save cycle has to carry along entries it never touched, which the
    // tutoriais check confirms.
    back.set("jogo", "zoom_minimapa", 4);
    ASSERT_TRUE(back.save("idioma.cfg"));
    Settings again;
    ASSERT_TRUE(again.load("idioma.cfg"));
    EXPECT_TRUE(again.get_bool("tutoriais", "bag"));
    EXPECT_EQ(again.get_int("jogo", "zoom_minimapa"), 4);

    // The object still holds the settings loaded above, so this also shows that a missing file
    // empties it.
    EXPECT_FALSE(again.load("missing.cfg"));
    EXPECT_TRUE(again.empty());
    EXPECT_FALSE(s.save("../outside.cfg"));

    // The second argument asks for a private file, readable and writable by its owner alone.
    ASSERT_TRUE(s.save("session.cfg", true));
    EXPECT_EQ(mode_of("session.cfg"), 0600);
}

TEST(Settings, DamagedOrOversizedFilesLoadAsEmpty) {
    QuietLog quiet;
    ASSERT_TRUE(Vfs::instance().write_user("bad.cfg", "[audio]\nsfx = \"unterminated\n"));
    Settings s;
    EXPECT_FALSE(s.load("bad.cfg"));
    EXPECT_TRUE(s.empty());
    std::string big = "[s]\n";
    // Adds well-formed lines of 1007 bytes until the text is past the limit, overshooting by at
    // most one line.
    while (big.size() <= Settings::MAX_FILE_BYTES)
        big += "k = \"" + std::string(1000, 'x') + "\"\n";
    ASSERT_TRUE(Vfs::instance().write_user("big.cfg", big));
    EXPECT_FALSE(s.load("big.cfg"));
    EXPECT_TRUE(s.empty());
}

TEST(Settings, EncryptedFileOpensOnlyWithItsPhrase) {
    QuietLog quiet;
    Settings s;
    s.set("login", "name", "Zé");
    s.set("login", "password", "p=ss\"word\n");
    s.set("login", "save_name", true);
    ASSERT_TRUE(s.save_encrypted("login.cfg", "veldrun-dev-0017cDEVICE"));
    EXPECT_EQ(mode_of("login.cfg"), 0600);
    const std::string sealed = *Vfs::instance().read_user("login.cfg");
    // Neither a key name nor a stored value may appear in the file's bytes.
    EXPECT_EQ(sealed.find("password"), std::string::npos);
    EXPECT_EQ(sealed.find("Zé"), std::string::npos);

    Settings back;
    ASSERT_TRUE(back.load_encrypted("login.cfg", "veldrun-dev-0017cDEVICE"));
    EXPECT_EQ(back.get_text("login", "password"), "p=ss\"word\n");
    EXPECT_TRUE(back.get_bool("login", "save_name"));

    // At this point back holds the opened login, so a wrong phrase must also wipe what was there.
    EXPECT_FALSE(back.load_encrypted("login.cfg", "veldrun-dev-0017cOTHER"));
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(back.load("login.cfg")) << "the sealed form is not readable as plain text";

    // Fresh salt and nonce on every save.
    ASSERT_TRUE(s.save_encrypted("login2.cfg", "veldrun-dev-0017cDEVICE"));
    EXPECT_NE(*Vfs::instance().read_user("login2.cfg"), sealed);
}

TEST(Settings, DamagedEncryptedFileReadsAsEmpty) {
    QuietLog quiet;
    Settings s;
    s.set("login", "name", "x");
    ASSERT_TRUE(s.save_encrypted("login.cfg", "phrase"));
    const std::string good = *Vfs::instance().read_user("login.cfg");
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 1)},
        {"header only", good.substr(0, 48)},
        {"plain settings", "[login]\n\"name\" = \"x\"\n"},
        {"extra byte", good + "x"},
    };
    // Flips a single bit at five places from near the start to the very last byte, and a change at
    // any of them has to be noticed.
    for (size_t at : {size_t(3), size_t(10), size_t(30), good.size() / 2 + 30, good.size() - 1}) {
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x20);
        cases.push_back({"one byte changed", flipped});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so good was read into memory before the loop.
        ASSERT_TRUE(Vfs::instance().write_user("login.cfg", c.bytes, true));
        Settings back;
        // A leftover entry makes the emptiness check below mean something.
        back.set("stale", "k", 1);
        EXPECT_FALSE(back.load_encrypted("login.cfg", "phrase"));
        EXPECT_TRUE(back.empty());
    }
}
