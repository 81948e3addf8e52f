// The exploration record on its own: the packed form, the reveal window, the file and its pacing.
#include "client/scripts/exploration.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/io/vfs.h"
#include "tests/support/test_loop.h"

namespace {

// Counts any non-zero byte as seen, the same reading that pack() uses.
size_t seen_count(const Exploration& e) {
    size_t n = 0;
    for (auto c : e.seen)
        n += c != 0;
    return n;
}

// Values other than 0 and 1 are kept as they are, which lets a case pass 7 as a seen cell.
std::vector<uint8_t> cells_of(std::initializer_list<int> values) {
    std::vector<uint8_t> v;
    for (int x : values)
        v.push_back(uint8_t(x));
    return v;
}

// The saved file is the grid itself, one raw byte per cell with no header, so this is exactly what
// a save should leave on disk.
std::string bytes_of(const std::vector<uint8_t>& cells) {
    return std::string(cells.begin(), cells.end());
}

// The record's files live in the per-user folder, which outlasts a test run, so the exploration
// folder is emptied on both sides of each test.
class ExplorationTest : public testing::Test {
  protected:
    void SetUp() override { clear_folder(); }
    void TearDown() override { clear_folder(); }
    static void clear_folder() {
        // The overload with an error code does not throw when removal fails, which matters most in
        // TearDown.
        std::error_code ec;
        if (auto dir = Vfs::instance().user_file("explored")) std::filesystem::remove_all(*dir, ec);
    }
    TestLoop loop;  // manual clock at 0
};

}  // namespace

TEST(ExplorationPack, PacksLeastSignificantBitFirstWithZeroSpareBits) {
    struct Case {
        std::vector<uint8_t> cells;
        const char* text;
    };
    // Cell i goes to bit i % 8 of byte i / 8, and each byte becomes two digits. In the first case
    // cell 0 gives 01 and cell 9, bit 1 of the second byte, gives 02. Thirteen seen cells fill one
    // byte (ff) and five bits of the next (1f).
    for (const auto& c : std::initializer_list<Case>{
             {cells_of({1, 0, 0, 0, 0, 0, 0, 0, 0, 1}), "0102"},
             {{}, ""},
             {cells_of({0, 0, 0}), "00"},
             {cells_of({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), "ff1f"},
             {cells_of({0, 0, 0, 0, 7, 0, 0, 0}), "10"},  // any non-zero value counts as seen
             {cells_of({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}), "800001"},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Exploration::pack(c.cells), c.text);
    }
}

TEST(ExplorationPack, UnpacksOnlyTextsOfTheExactLength) {
    struct Case {
        const char* text;
        // The number of cells wanted, rounded up to whole bytes: 10 cells need 2 bytes, so exactly
        // 4 digits. Any other length gives a grid of that many unseen cells rather than an empty
        // vector.
        size_t count;
        std::vector<uint8_t> cells;
    };
    const auto none10 = std::vector<uint8_t>(10, 0);
    for (const auto& c : std::initializer_list<Case>{
             {"0102", 10, cells_of({1, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
             {"0102", 16, cells_of({1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0})},
             {"010", 10, none10},
             {"010203", 10, none10},
             {"", 10, none10},
             {"", 0, {}},
             {"zz02", 10, none10},  // not hexadecimal: an empty copy
             {"ff1f", 13, std::vector<uint8_t>(13, 1)},
             {"ffff", 13, std::vector<uint8_t>(13, 1)},  // spare bits set by the server are ignored
         }) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.count));
        EXPECT_EQ(Exploration::unpack(c.text, c.count), c.cells);
    }
}

TEST(ExplorationPack, RoundTripsAnIrregularGrid) {
    // 37 cells take 5 bytes with 3 bits to spare, and a step of 3 puts the seen cells at different
    // bits in neighbouring bytes.
    std::vector<uint8_t> cells(37, 0);
    for (size_t i = 0; i < cells.size(); i += 3)
        cells[i] = 1;
    EXPECT_EQ(Exploration::unpack(Exploration::pack(cells), cells.size()), cells);
}

TEST_F(ExplorationTest, TheWindowIsARectangleWithCutCorners) {
    Exploration e("z", 100, 100, "c");
    e.reveal({50, 40});
    // Nine full rows of 21 cells, two of 19 and two of 15: 189 + 38 + 30 = 257.
    EXPECT_EQ(seen_count(e), 257u);
    // Per row: the first and last seen column.
    struct Row {
        // Columns are offsets from the centre and both ends are inclusive.
        int dy, from, to;
    };
    for (auto r : std::initializer_list<Row>{{-6, -7, 7},
                                             {6, -7, 7},
                                             {-5, -9, 9},
                                             {5, -9, 9},
                                             {-4, -10, 10},
                                             {0, -10, 10},
                                             {4, -10, 10}}) {
        SCOPED_TRACE(r.dy);
        const int y = 40 + r.dy;
        // Checking one cell beyond each end as well as the end itself pins the exact width of the
        // row.
        EXPECT_FALSE(e.is_seen(50 + r.from - 1, y));
        EXPECT_TRUE(e.is_seen(50 + r.from, y));
        EXPECT_TRUE(e.is_seen(50 + r.to, y));
        EXPECT_FALSE(e.is_seen(50 + r.to + 1, y));
    }
    // Rows 7 away are outside even in the centre column, so the window is 13 rows high.
    EXPECT_FALSE(e.is_seen(50, 40 - 7));
    EXPECT_FALSE(e.is_seen(50, 40 + 7));
}

TEST_F(ExplorationTest, TheWindowIsClippedToTheZone) {
    Exploration small("z", 5, 5, "c");
    small.reveal({0, 0});
    EXPECT_EQ(seen_count(small), 25u);
    EXPECT_DOUBLE_EQ(small.fraction(), 1.0);

    // In a corner only the quarter inside counts: rows 0-4 of 11, row 5 of 10, row 6 of 8.
    Exploration corner("z", 30, 20, "c");
    corner.reveal({0, 0});
    // Columns 0 to 10 give 11 cells in each of the five full rows, then 0 to 9 and 0 to 7 in the
    // cut ones: 55 + 10 + 8 = 73 of 600.
    EXPECT_EQ(seen_count(corner), 5u * 11u + 10u + 8u);
    EXPECT_DOUBLE_EQ(corner.fraction(), 73.0 / 600.0);

    // A centre far outside the zone marks nothing and never writes outside the grid.
    for (Vec2i far :
         {Vec2i{-100, 500}, Vec2i{INT_MAX, 0}, Vec2i{0, INT_MIN}, Vec2i{INT_MIN, INT_MAX}})
        corner.reveal(far);
    // Adding the window's reach to INT_MAX, or taking it from INT_MIN, does not fit an int. The
    // unchanged count shows that no such centre wrapped round into the grid.
    EXPECT_EQ(seen_count(corner), 73u);
}

TEST_F(ExplorationTest, IsSeenIsFalseOutsideTheZoneAndEmptyZonesHaveNoShare) {
    Exploration e("z", 4, 3, "c");
    // With every cell seen, false can come only from the bounds check and not from reading an
    // unseen neighbour.
    e.seen.assign(e.seen.size(), 1);
    struct Case {
        int x, y;
        bool seen;
    };
    for (auto c : std::initializer_list<Case>{{0, 0, true},
                                              {3, 2, true},
                                              {-1, 0, false},
                                              {4, 0, false},
                                              {0, 3, false},
                                              {0, -1, false}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(e.is_seen(c.x, c.y), c.seen);
    }
    // A zero or negative side gives an empty grid, and the share is then 0 rather than a division
    // by zero. The case with one zero side shows that a single bad dimension is enough.
    for (auto [w, h] : std::initializer_list<std::pair<int, int>>{{0, 0}, {0, 7}, {-3, 5}}) {
        Exploration empty("z", w, h, "c");
        EXPECT_TRUE(empty.seen.empty());
        EXPECT_EQ(empty.fraction(), 0.0);
        EXPECT_FALSE(empty.is_seen(0, 0));
        empty.reveal({0, 0});
        EXPECT_TRUE(empty.seen.empty());
    }
}

TEST_F(ExplorationTest, TheFileIsNamedAfterTheCharacterWithoutDashesAndTheZone) {
    // Dashes are dropped from the character id only; the zone keeps its underscore.
    EXPECT_EQ(Exploration::file_name("floresta_1", "1a2b-3c"), "explored/1a2b3c_floresta_1.bin");
    EXPECT_EQ(Exploration::file_name("z", ""), "explored/_z.bin");

    Exploration e("floresta_1", 30, 20, "1a2b-3c");
    // The constructor alone creates the folder, before anything is saved.
    EXPECT_TRUE(std::filesystem::is_directory(*Vfs::instance().user_file("explored")));
    e.reveal({3, 3});
    e.save();
    const auto bytes = Vfs::instance().read_user("explored/1a2b3c_floresta_1.bin");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, bytes_of(e.seen));

    // The next record of the same character and zone starts from the file.
    Exploration again("floresta_1", 30, 20, "1a2b-3c");
    // Nothing was revealed on this record, so its cells can only have come from the file.
    EXPECT_EQ(again.seen, e.seen);
    // Another character does not.
    Exploration other("floresta_1", 30, 20, "9z");
    EXPECT_EQ(seen_count(other), 0u);
}

TEST_F(ExplorationTest, AFileOfTheWrongSizeIsIgnoredAndReplacedAtTheNextSave) {
    const std::string path = "explored/c1_z.bin";
    // The zone has 4 * 3 = 12 cells, so the sizes are one short, one over and empty. The junk is
    // all ones, so a file wrongly accepted would show up as seen cells.
    for (const std::string& junk : {std::string(11, '\1'), std::string(13, '\1'), std::string()}) {
        SCOPED_TRACE(junk.size());
        ASSERT_TRUE(Vfs::instance().write_user(path, junk));
        Exploration e("z", 4, 3, "c1");
        EXPECT_EQ(seen_count(e), 0u);
        e.reveal({0, 0});
        e.save();
        EXPECT_EQ(Vfs::instance().read_user(path), bytes_of(e.seen));
    }
}

TEST_F(ExplorationTest, SaveWritesOnlyWhenBehind) {
    const std::string path = "explored/c1_z.bin";
    Exploration e("z", 40, 30, "c1");
    e.save();
    // A new record has nothing unsaved, so save() does not create a file of unseen cells.
    EXPECT_FALSE(Vfs::instance().user_exists(path));
    e.reveal({10, 10});
    e.save();
    EXPECT_TRUE(Vfs::instance().user_exists(path));
    // A reveal over cells already seen leaves nothing to write.
    ASSERT_TRUE(Vfs::instance().remove_user(path));
    e.reveal({10, 10});
    e.save();
    // The file was deleted first, so any write at all would bring it back.
    EXPECT_FALSE(Vfs::instance().user_exists(path));
}

TEST_F(ExplorationTest, RevealSavesTheFileAtMostEveryTenSeconds) {
    const std::string path = "explored/c1_z.bin";
    // Wide enough for each new centre to add cells, so the first three reveals all leave something
    // unsaved.
    Exploration e("z", 200, 40, "c1");
    e.reveal({10, 10});  // 0 ms since the start: not yet
    EXPECT_FALSE(Vfs::instance().user_exists(path));
    Clock::advance(10000);
    e.reveal({30, 10});  // exactly 10 s: still not
    EXPECT_FALSE(Vfs::instance().user_exists(path));
    Clock::advance(1);
    e.reveal({50, 10});
    // The file holds all three reveals, not just the one that set off the save.
    EXPECT_EQ(Vfs::instance().read_user(path), bytes_of(e.seen));

    Clock::advance(5000);
    e.reveal({70, 10});  // within 10 s of that save: the file stays behind
    EXPECT_NE(Vfs::instance().read_user(path), bytes_of(e.seen));
    Clock::advance(5001);
    e.reveal({70, 10});  // nothing new, but the earlier cells are still unsaved
    // 5000 + 5001 ms is just over the pause. The timer is checked on each reveal, whether or not
    // it marks new cells; otherwise the cells at column 70 would wait for new ground.
    EXPECT_EQ(Vfs::instance().read_user(path), bytes_of(e.seen));
}

TEST_F(ExplorationTest, IdsUnfitForAFileNameKeepTheRecordInMemory) {
    struct Case {
        const char* zone;
        const char* character;
    };
    // The refused characters are the slash, dot, space, newline and bytes outside ASCII. An empty
    // zone is refused too, although an empty character id is accepted.
    for (auto c : std::initializer_list<Case>{{"../escape", "c1"},
                                              {"a/b", "c1"},
                                              {"", "c1"},
                                              {"zona 1", "c1"},
                                              {"z", "../c1"},
                                              {"z", "a.b"},
                                              {"z", "c1\n"},
                                              {"zona\xc3\xa9", "c1"}}) {
        SCOPED_TRACE(std::string(c.zone) + " / " + c.character);
        // An empty name is the signal that the record has no file.
        EXPECT_EQ(Exploration::file_name(c.zone, c.character), "");
        std::vector<std::string> lines;
        auto old =
            Log::set_sink([&](Log::Level, std::string_view line) { lines.emplace_back(line); });
        {
            // The record lives in its own block so that it is destroyed while the log is still
            // captured.
            Exploration e(c.zone, 20, 20, c.character);
            e.reveal({5, 5});
            e.save();
            EXPECT_TRUE(e.is_seen(5, 5));
            e.reveal({8, 8});
            e.save();
        }
        // The sink refers to the local list, so the old one has to be restored before the list
        // goes away.
        Log::set_sink(old);
        // One message per record, despite two reveals and two saves.
        EXPECT_EQ(lines.size(), 1u);
        if (auto dir = Vfs::instance().user_file("explored")) {
            std::error_code ec;
            // is_empty() returns false and sets the error when the folder does not exist, and that
            // is fine here as well.
            EXPECT_TRUE(std::filesystem::is_empty(*dir, ec) || ec);
        }
        // Nothing escaped the per-user folder's exploration area either.
        EXPECT_FALSE(Vfs::instance().user_exists("escape.bin"));
    }
}
