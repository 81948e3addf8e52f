/*
 * Pins down the text form of drive scripts by parsing short literals in memory and comparing the
 * resulting steps or the exact error message. A parse result carries ok(), the error and the
 * steps; the tests assert ok() before they index into the steps, since a refused script has none.
 * Steps are also written back with describe() and parsed again, which ties the writer to the
 * reader. The error texts are compared whole, so a change of wording in the parser has to be made
 * here too. The tests share no state and may run in any order.
 */
#include "engine/app/drive_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Kind = DriveScript::Kind;

TEST(DriveScript, ReadsEveryStepWithItsLineSkippingCommentsAndBlanks) {
    const auto r = DriveScript::parse(
        "# a road through the sample\n"
        "\n"
        "wait \"Entrar\"\n"
        "  wait name:login_panel 2s\r\n"
        "click \"Nome do \\\"herói\\\"\" 1500ms\n"
        "\t# indented comment with an open quote \"\n"
        "type \"olá\\tmundo\\n\"\n"
        "key ctrl+shift+A\n"
        "key ctrl++\n"
        "sleep 250\n"
        "screenshot \"out dir/shot.png\"\n"
        "screenshot plain.png\n"
        "expect name:error_line\n"
        "quit");
    // These two assertions end the test on failure, which keeps the fixed indexes up to s[10]
    // below within the vector.
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.steps.size(), 11u);
    const auto& s = r.steps;

    EXPECT_EQ(s[0].kind, Kind::WAIT);
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[0].target, "Entrar");
    EXPECT_FALSE(s[0].by_name);
    EXPECT_EQ(s[0].ms, DriveScript::DEFAULT_TIMEOUT_MS);

    EXPECT_EQ(s[1].line, 4);
    EXPECT_EQ(s[1].target, "login_panel");
    EXPECT_TRUE(s[1].by_name);
    // The source line ends in \r\n, so this also shows that the carriage return does not stick to
    // the time: "2s" gives 2000.
    EXPECT_EQ(s[1].ms, 2000);

    EXPECT_EQ(s[2].kind, Kind::CLICK);
    EXPECT_EQ(s[2].target, "Nome do \"herói\"");
    EXPECT_EQ(s[2].ms, 1500);

    EXPECT_EQ(s[3].kind, Kind::TYPE);
    EXPECT_EQ(s[3].line, 7);
    EXPECT_EQ(s[3].text, "olá\tmundo\n");

    EXPECT_EQ(s[4].kind, Kind::KEY);
    // The capital letter gives the plain letter key; shift is set in mods only because the script
    // spells it out.
    EXPECT_EQ(s[4].key, Key::A);
    EXPECT_EQ(s[4].mods, InputEvent::MOD_CTRL | InputEvent::MOD_SHIFT);
    // The last plus of "ctrl++" is the key itself, not one more separator. With nothing after the
    // separator, as in "ctrl+", the key is unknown.
    EXPECT_EQ(s[5].key, static_cast<Key>('+'));
    EXPECT_EQ(s[5].mods, InputEvent::MOD_CTRL);

    EXPECT_EQ(s[6].kind, Kind::SLEEP);
    // A bare number counts milliseconds, so 250 stays 250, while 2s above became 2000.
    EXPECT_EQ(s[6].ms, 250);
    EXPECT_EQ(s[7].kind, Kind::SCREENSHOT);
    EXPECT_EQ(s[7].text, "out dir/shot.png");
    EXPECT_EQ(s[8].text, "plain.png");
    EXPECT_EQ(s[9].kind, Kind::EXPECT);
    EXPECT_TRUE(s[9].by_name);
    EXPECT_EQ(s[10].kind, Kind::QUIT);
    // The script has no newline after "quit", so the last line must be read at the end of the text
    // as well.
    EXPECT_EQ(s[10].line, 14);
}

TEST(DriveScript, KeyNamesMapToTheInterfaceKeys) {
    struct Case {
        const char* word;
        Key key;
        int mods;
    };
    // Different words may share a key ("enter" and "Return"), but the keypad's enter stays a key
    // of its own. "Z" carries no shift although it is a capital.
    for (const Case c : std::initializer_list<Case>{
             {"enter", Key::ENTER, 0},
             {"Return", Key::ENTER, 0},
             {"kp_enter", Key::KP_ENTER, 0},
             {"tab", Key::TAB, 0},
             {"shift+tab", Key::TAB, InputEvent::MOD_SHIFT},
             {"esc", Key::ESCAPE, 0},
             {"backspace", Key::BACKSPACE, 0},
             {"delete", Key::DEL, 0},
             {"space", Key::SPACE, 0},
             {"pagedown", Key::PAGE_DOWN, 0},
             {"alt+left", Key::LEFT, InputEvent::MOD_ALT},
             {"meta+7", static_cast<Key>('7'), InputEvent::MOD_META},
             {"Z", Key::Z, 0},
         }) {
        SCOPED_TRACE(c.word);
        const auto r = DriveScript::parse(std::string("key ") + c.word);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.steps[0].key, c.key);
        EXPECT_EQ(r.steps[0].mods, c.mods);
    }
}

TEST(DriveScript, ABadLineIsReportedByNumberAndDropsTheWholeScript) {
    struct Case {
        const char* line;
        const char* error;
    };
    // Several rows sit just past a limit: 100001 is one above the largest coordinate, and 9999999s
    // is 9,999,999,000 ms, more than a signed 32-bit integer holds. The bytes C0 AF are an
    // overlong form of a slash, which UTF-8 forbids, and a lone C3 lacks its second byte.
    for (const Case c : std::initializer_list<Case>{
             {"walk \"Entrar\"", "line 2: unknown step \"walk\""},
             {"wait Entrar", "line 2: expected a text in quotes or name:NAME, not \"Entrar\""},
             {"wait 500", "line 2: expected a text in quotes or name:NAME, not \"500\""},
             {"wait name:", "line 2: expected a text in quotes or name:NAME, not \"name:\""},
             {"wait \"\"", "line 2: the text to look for is empty"},
             {"wait \"Entrar", "line 2: a text in quotes is not closed"},
             {"wait \"Entrar\"5s", "line 2: a text in quotes must be followed by a blank"},
             {"wait \"a\\qb\"", "line 2: unknown escape \\q in a text"},
             {"wait \"x\xC3\"", "line 2: a text in quotes is not valid UTF-8"},
             {"wait \"\xC0\xAF\"", "line 2: a text in quotes is not valid UTF-8"},
             {"wait \"Entrar\" soon", "line 2: bad time \"soon\""},
             {"wait \"Entrar\" -5", "line 2: bad time \"-5\""},
             {"wait \"Entrar\" 9999999s", "line 2: bad time \"9999999s\""},
             {"wait \"Entrar\" 1s 2s",
              "line 2: usage: wait \"TEXT\"|name:NAME [TIME] (sleep TIME pauses)"},
             {"click", "line 2: usage: click \"TEXT\"|name:NAME [+DX,+DY] [TIME], or click at X,Y"},
             {"click at", "line 2: at takes a point X,Y"},
             {"click at 10", "line 2: bad point \"10\" (X,Y from 0 to 100000)"},
             {"click at -1,5", "line 2: bad point \"-1,5\" (X,Y from 0 to 100000)"},
             {"click at 1,100001", "line 2: bad point \"1,100001\" (X,Y from 0 to 100000)"},
             {"click at 1,2 +3,+4", "line 2: a click at a point takes no offset"},
             {"click at 1,2 5s", "line 2: unexpected \"5s\" after the point"},
             {"click \"Nara\" +3", "line 2: bad offset \"+3\" (+DX,+DY)"},
             {"click \"Nara\" +3,4", "line 2: bad offset \"+3,4\" (+DX,+DY)"},
             {"click \"Nara\" +0,+20 5s 6s", "line 2: unexpected \"6s\" after the time"},
             {"drag \"Faca\"",
              "line 2: usage: drag FROM TO [TIME], each end \"TEXT\", name:NAME or at X,Y with an "
              "optional +DX,+DY"},
             {"drag \"Faca\" 5s", "line 2: expected a text in quotes or name:NAME, not \"5s\""},
             {"drag at 1,2 at 3", "line 2: bad point \"3\" (X,Y from 0 to 100000)"},
             {"wait-gone", "line 2: usage: wait-gone \"TEXT\"|name:NAME [TIME]"},
             {"wait-gone \"a\" soon", "line 2: bad time \"soon\""},
             {"expect \"a\" 5s", "line 2: usage: expect \"TEXT\"|name:NAME"},
             {"type olá", "line 2: type takes a text in quotes"},
             {"key", "line 2: usage: key [ctrl+|shift+|alt+|meta+]KEY"},
             {"key hyper+a", "line 2: unknown key \"hyper+a\""},
             {"key ctrl+", "line 2: unknown key \"ctrl+\""},
             {"key \"a\"", "line 2: unknown key \"a\""},
             {"sleep", "line 2: usage: sleep TIME"},
             {"sleep 1.5s", "line 2: bad time \"1.5s\""},
             {"screenshot \"\"", "line 2: the file name is empty"},
             {"screenshot x\xC3.png", "line 2: the file name is not valid UTF-8"},
             {"wait \"a\\xZ1\"", "line 2: \\x in a text takes two hex digits"},
             {"wait \"a\\x4\"", "line 2: \\x in a text takes two hex digits"},
             {"quit now", "line 2: usage: quit"},
             {"\"Entrar\"", "line 2: a line starts with the name of a step"},
             {"click na\"me", "line 2: a quote inside a word"},
         }) {
        SCOPED_TRACE(c.line);
        // The bad line stands between two good ones, so the number reported is 2 in each row.
        const auto r = DriveScript::parse(std::string("wait \"Entrar\"\n") + c.line + "\nquit\n");
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, c.error);
        EXPECT_TRUE(r.steps.empty());
    }
}

TEST(DriveScript, EmptyScriptsAreSoundAndOversizedOnesAreRefused) {
    for (const char* text : {"", "\n\n", "# nothing to do\n"}) {
        const auto r = DriveScript::parse(text);
        EXPECT_TRUE(r.ok());
        EXPECT_TRUE(r.steps.empty());
    }
    // The length is given because construction from a plain literal would stop at the NUL. The 15
    // bytes run to the closing quote and leave out the last newline; the NUL is the 13th.
    const std::string nul("quit\nwait \"a\0b\"\n", 15);
    EXPECT_EQ(DriveScript::parse(nul).error, "line 2: a NUL byte");
    // Newlines alone would make a valid empty script, so only the size, one byte over the limit,
    // can cause the refusal.
    const std::string huge(DriveScript::MAX_BYTES + 1, '\n');
    EXPECT_EQ(DriveScript::parse(huge).error, "line 1: the script is larger than 1 MiB");
}

TEST(DriveScript, DescribedStepsReadBackAsTheSameSteps) {
    const char* text =
        "wait \"Tab\\there \\\"q\\\" \\\\\" 2s\n"
        "click name:ok\n"
        "type \"a\\nb\"\n"
        "key ctrl+alt+pageup\n"
        "key shift+z\n"
        "key shift+1\n"
        "click at 320,200\n"
        "click \"Nara\" +0,-30 8s\n"
        "click name:Mapa -4,+0\n"
        "double-click name:ItemCell_faca 2s\n"
        "double-click at 5,6\n"
        "drag \"Faca\" +2,+2 at 40,300 3s\n"
        "drag at 5,6 name:Bolsa\n"
        "wait-gone \"Carregando...\" 10s\n"
        "expect \"bell\\x07 A\\x41\"\n"
        "sleep 3s\n"
        "screenshot \"a b.png\"\n"
        "expect \"Olá\"\n"
        "quit\n";
    const auto first = DriveScript::parse(text);
    ASSERT_TRUE(first.ok()) << first.error;
    std::string again;
    for (const auto& s : first.steps)
        again += DriveScript::describe(s) + "\n";
    const auto second = DriveScript::parse(again);
    ASSERT_TRUE(second.ok()) << second.error << "\n" << again;
    // The sizes must agree before the loop below uses one index for both lists.
    ASSERT_EQ(second.steps.size(), first.steps.size());
    // Checked against fixed values because the comparison below would also pass if both parses
    // lost the flag. Step 9 is the first double-click, step 8 the plain click before it.
    EXPECT_TRUE(first.steps[9].twice);
    EXPECT_FALSE(first.steps[8].twice);
    for (size_t i = 0; i < first.steps.size(); ++i) {
        SCOPED_TRACE(again);
        const auto& a = first.steps[i];
        const auto& b = second.steps[i];
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.twice, b.twice);
        EXPECT_EQ(a.target, b.target);
        EXPECT_EQ(a.by_name, b.by_name);
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(a.key, b.key);
        EXPECT_EQ(a.mods, b.mods);
        // The unit may change in the written form, the value may not: 2s has to come back as 2000.
        EXPECT_EQ(a.ms, b.ms);
        EXPECT_EQ(a.at, b.at);
        EXPECT_EQ(a.point, b.point);
        EXPECT_EQ(a.has_offset, b.has_offset);
        EXPECT_EQ(a.offset, b.offset);
        EXPECT_EQ(a.to.target, b.to.target);
        EXPECT_EQ(a.to.by_name, b.to.by_name);
        EXPECT_EQ(a.to.at, b.to.at);
        EXPECT_EQ(a.to.point, b.to.point);
        EXPECT_EQ(a.to.offset, b.to.offset);
    }
    // Control characters stay escaped, so a described step is always one line.
    EXPECT_EQ(DriveScript::quote("a\x01\x7f\n"), "\"a\\x01\\x7f\\n\"");
}

TEST(DriveScript, PointerStepsNameControlsPointsAndOffsets) {
    const auto r = DriveScript::parse(
        "click at 320,200\n"
        "click \"Nara\" +0,-30\n"
        "drag name:Faca +2,+3 at 40,300 2s\n"
        "wait-gone \"Carregando...\"\n"
        "key ctrl+shift+1\n");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.steps.size(), 5u);
    const auto& at = r.steps[0];
    EXPECT_EQ(at.kind, DriveScript::Kind::CLICK);
    EXPECT_TRUE(at.at);
    EXPECT_EQ(at.point, Vec2(320, 200));
    const auto& under = r.steps[1];
    EXPECT_FALSE(under.at);
    EXPECT_EQ(under.target, "Nara");
    EXPECT_TRUE(under.has_offset);
    EXPECT_EQ(under.offset, Vec2(0, -30));
    // The offset is not mistaken for a time: with none given after it, the default stays.
    EXPECT_EQ(under.ms, DriveScript::DEFAULT_TIMEOUT_MS);
    const auto& drag = r.steps[2];
    EXPECT_EQ(drag.kind, DriveScript::Kind::DRAG);
    // A drag keeps its starting end in the step's own fields and its destination in "to".
    EXPECT_TRUE(drag.by_name);
    EXPECT_EQ(drag.target, "Faca");
    EXPECT_EQ(drag.offset, Vec2(2, 3));
    EXPECT_TRUE(drag.to.at);
    EXPECT_EQ(drag.to.point, Vec2(40, 300));
    // An offset belongs to the end it follows, so +2,+3 moves the start and leaves the destination
    // without one.
    EXPECT_FALSE(drag.to.has_offset);
    EXPECT_EQ(drag.ms, 2000);
    EXPECT_EQ(r.steps[3].kind, DriveScript::Kind::WAIT_GONE);
    EXPECT_EQ(r.steps[3].target, "Carregando...");
    // Shift does not turn the digit into the character printed above it on a keyboard; the key
    // stays '1' and shift stays in mods.
    EXPECT_EQ(r.steps[4].key, static_cast<Key>('1'));
    EXPECT_EQ(r.steps[4].mods, InputEvent::MOD_CTRL | InputEvent::MOD_SHIFT);
}
