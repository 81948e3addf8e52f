// The quick item slots: the file shared by every character on the device, what each slot shows,
// emptying slots whose item ran out only once the inventory is known, assigning, dropping and
// using.
#include "client/scenes/world/quick_slots.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "client/core/game_data.h"
#include "client/core/lang.h"
#include "engine/io/settings.h"
#include "engine/io/vfs.h"

namespace {

// Builds one inventory row. Only rows located in "bag" count for the slots, so tests pass
// "storage" to make a row that must be ignored.
Json row(int64_t id, const std::string& item, int64_t qty, const std::string& where = "bag") {
    return Json{{"id", id}, {"item_id", item}, {"qty", qty}, {"location", where}};
}

// Connects a QuickSlots to plain members in place of the game: inventory is read from rows, used
// item rows are collected in used, and the signals fill shown, lines and bag_redraws. The file is
// shared by all characters, so it is removed around each test.
class QuickSlotsTest : public testing::Test {
  protected:
    void SetUp() override {
        Vfs::instance().remove_user(QuickSlots::QUICK_PATH);
        GameData::instance().load();
        // Hands out a reference to the member, so a test can assign new rows at any time and the
        // next read sees them.
        slots.inventory = [this]() -> const Json& { return rows; };
        slots.use_item = [this](int64_t id) { used.push_back(id); };
        slots.slot_shown.connect(
            [this](int n, const QuickSlots::Shown& s) { shown[static_cast<size_t>(n)] = s; });
        slots.system_line.connect([this](bool ok, const std::string& text) {
            lines.push_back({ok, text});
        });
        slots.refresh_quick.connect([this] { ++bag_redraws; });
    }
    void TearDown() override { Vfs::instance().remove_user(QuickSlots::QUICK_PATH); }

    static Settings file() {
        Settings f;
        f.load(QuickSlots::QUICK_PATH);
        return f;
    }
    std::vector<std::string> ids() const {
        return std::vector<std::string>(slots.items()->begin(), slots.items()->end());
    }
    // Fills the slots through set, one by one from slot 0, then forgets the messages so that a
    // test counts only those of the action it checks.
    void put(const std::vector<std::string>& five) {
        for (size_t n = 0; n < five.size(); ++n)
            slots.set(static_cast<int>(n), five[n]);
        lines.clear();
    }

    QuickSlots slots;
    Json rows = Json::array();
    std::vector<int64_t> used;
    std::array<QuickSlots::Shown, QuickSlots::COUNT> shown;
    std::vector<std::pair<bool, std::string>> lines;
    int bag_redraws = 0;
};

TEST_F(QuickSlotsTest, SavedSlotsShowWithNoneInTheBagUntilTheInventoryArrivesThenEmpty) {
    Settings f;
    f.set("slots", "0", "bandagem");
    f.set("slots", "2", "ensopado");
    // Valid slots are 0 to 4. Loading must skip this key, and the later rewrite must drop it from
    // the file.
    f.set("slots", "7", "ignored");
    ASSERT_TRUE(f.save(QuickSlots::QUICK_PATH));

    slots.load();
    // The bag is still empty here, but the inventory has not been reported as loaded, so a count
    // of 0 must not clear the saved slots.
    EXPECT_EQ(ids(), (std::vector<std::string>{"bandagem", "", "ensopado", "", ""}));
    EXPECT_EQ(shown[0].qty, 0);
    EXPECT_EQ(shown[0].item_id, "bandagem");
    // Labels are cut to six characters: "Bandagem" becomes "Bandag".
    EXPECT_EQ(shown[0].label, "Bandag");
    EXPECT_EQ(shown[1].label, "");

    // The inventory knows two bandages in two rows and no stew: the stew's slot goes, and the
    // file is written again without it.
    rows = Json::array(
        {row(1, "bandagem", 2), row(2, "bandagem", 1), row(3, "ensopado", 4, "storage")});
    // From this call on, a count of 0 means that the item is really gone. Without it, show would
    // keep the stew's slot.
    slots.set_inventory_loaded();
    slots.show();
    EXPECT_EQ(ids(), (std::vector<std::string>{"bandagem", "", "", "", ""}));
    // Both bag rows add up, 2 + 1 = 3. The four stews in storage do not count, which is why slot 2
    // was emptied.
    EXPECT_EQ(shown[0].qty, 3);
    // The fallback "?" tells a missing key from an emptied slot: the slot is written as empty
    // text, not left out.
    EXPECT_EQ(file().get_text("slots", "2", "?"), "");
    EXPECT_FALSE(file().has("slots", "7"));
    EXPECT_GT(bag_redraws, 0);
}

TEST_F(QuickSlotsTest, AnUnreadableFileGivesFiveEmptySlots) {
    ASSERT_TRUE(Vfs::instance().write_user(QuickSlots::QUICK_PATH, "[\"slots\"\n\"0\" = "));
    slots.load();
    EXPECT_EQ(ids(), std::vector<std::string>(5, ""));
}

TEST_F(QuickSlotsTest, AssignTakesTheSlotHoldingTheItemElseTheFirstEmptyElseTheLast) {
    struct Case {
        std::vector<std::string> before;
        std::string item;
        std::vector<std::string> after;
        int said;
    };
    // The message counts slots from 1 while the file counts from 0. In the second case the stew
    // goes to index 1, is announced as slot 2 and is saved under key "1".
    const Case cases[] = {
        {{"", "", "bandagem", "", ""}, "bandagem", {"", "", "bandagem", "", ""}, 3},
        {{"a", "", "b", "", ""}, "ensopado", {"a", "ensopado", "b", "", ""}, 2},
        {{"a", "b", "c", "d", "e"}, "ensopado", {"a", "b", "c", "d", "ensopado"}, 5},
    };
    for (const Case& c : cases) {
        put(c.before);
        slots.assign(c.item);
        EXPECT_EQ(ids(), c.after);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].first);
        EXPECT_EQ(lines[0].second, (c.item == "bandagem" ? "Bandagem" : "Ensopado") +
                                       std::string(" no atalho ") + std::to_string(c.said) + ".");
        EXPECT_EQ(file().get_text("slots", std::to_string(c.said - 1)), c.item);
    }
}

TEST_F(QuickSlotsTest, DropsSwapMoveOrTakeAndIgnoreBadSlots) {
    struct Case {
        int onto;
        Json data;
        std::vector<std::string> after;
    };
    const std::vector<std::string> start{"a", "b", "", "d", ""};
    // Starting from a, b, empty, d, empty: slot 1 dropped on slot 3 swaps b and d, and slot 0
    // dropped on the empty slot 2 moves a. A drop on itself, a source slot 9, a slot given as
    // text, a target 7 and data that is not an object change nothing. A bag item overwrites the
    // target.
    const Case cases[] = {
        {3, {{"from", "quick"}, {"slot", 1}, {"item_id", "b"}}, {"a", "d", "", "b", ""}},
        {2, {{"from", "quick"}, {"slot", 0}, {"item_id", "a"}}, {"", "b", "a", "d", ""}},
        {1, {{"from", "quick"}, {"slot", 1}, {"item_id", "b"}}, start},
        {1, {{"from", "quick"}, {"slot", 9}, {"item_id", "b"}}, start},
        {1, {{"from", "quick"}, {"slot", "0"}, {"item_id", "a"}}, start},
        {0,
         {{"inv_id", 5}, {"item_id", "ensopado"}, {"category", "food"}},
         {"ensopado", "b", "", "d", ""}},
        {7, {{"inv_id", 5}, {"item_id", "ensopado"}}, start},
        {0, Json::array(), start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.dump());
        // Restores the same start for each case, since a drop changes the slots.
        put(start);
        slots.dropped(c.onto, c.data);
        EXPECT_EQ(ids(), c.after);
    }
}

TEST_F(QuickSlotsTest, PressingUsesTheFirstBagRowOrSaysTheItemRanOut) {
    put({"bandagem", "ensopado", "", "", ""});
    // The storage row comes first to show that it is skipped: row 9 must be used, not row 8.
    rows = Json::array({row(8, "bandagem", 1, "storage"), row(9, "bandagem", 2)});
    slots.pressed(0);
    EXPECT_EQ(used, std::vector<int64_t>{9});

    // The stew has no bag row, so this press reports that it ran out. The empty slot 2 and the
    // invalid index -1 must stay silent, which leaves exactly one line.
    slots.pressed(1);
    slots.pressed(2);
    slots.pressed(-1);
    EXPECT_EQ(used.size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].first);
    EXPECT_EQ(lines[0].second, "Acabou: Ensopado.");
}

TEST_F(QuickSlotsTest, LabelsKeepWholeCharactersAndUnknownItemsShowTheirId) {
    put({"oleo_lampiao", "zz_unknown", "", "", ""});
    // The accented first letter takes two bytes in UTF-8, so these six characters are seven bytes.
    // A cut by bytes would lose the "d", or could split a letter elsewhere.
    EXPECT_EQ(shown[0].label, "Óleo d");
    EXPECT_EQ(shown[1].label, "zz_unk");
}

TEST_F(QuickSlotsTest, HostileQuantitiesAddUpWithoutOverflowing) {
    put({"bandagem", "ensopado", "", "", ""});
    const int64_t huge = std::numeric_limits<int64_t>::max();
    // Adding the two largest values would overflow a signed 64-bit sum, so the total must stop at
    // MAX_QTY. For the stew, -5 counts as 0 and the total is 2; a plain sum of -3 would look like
    // an item that ran out.
    rows = Json::array({row(1, "bandagem", huge), row(2, "bandagem", huge), row(3, "ensopado", -5),
                        row(4, "ensopado", 2)});
    slots.set_inventory_loaded();
    slots.show();
    EXPECT_EQ(shown[0].qty, QuickSlots::MAX_QTY);
    EXPECT_EQ(shown[1].qty, 2) << "a negative row counts as none";
    // The slot must survive although one of its rows is negative, because the inventory is loaded
    // and an item without stock would be cleared.
    EXPECT_EQ(ids()[1], "ensopado");
}

}  // namespace
