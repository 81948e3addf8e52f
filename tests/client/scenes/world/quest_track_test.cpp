// The followed quest per character in the per-user file: what `pick` chooses and keeps, two
// characters on one device, and a broken or half-written file.
#include "client/scenes/world/quest_track.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "client/core/account.h"
#include "engine/io/vfs.h"

namespace {

// Vfs and Account are singletons that outlive a test, so the fixture removes the quest file before
// and after each one and finally leaves an empty character. The character set here decides which
// entry of the file QuestTrack reads and writes.
class QuestTrackTest : public testing::Test {
  protected:
    void SetUp() override {
        Vfs::instance().remove_user(QuestTrack::FILE);
        as("c-ana");
    }
    void TearDown() override {
        Vfs::instance().remove_user(QuestTrack::FILE);
        Account::instance().character = Json::object();
    }
    // Changes the current character without touching the file. The name stays "Ana" for each id,
    // so entries can only be told apart by id.
    static void as(const std::string& id) {
        Account::instance().character = Json{{"id", id}, {"name", "Ana"}};
    }
    static Json quest(const std::string& id, const std::string& group) {
        return Json{{"id", id}, {"group", group}, {"title", id}};
    }
};

TEST_F(QuestTrackTest, PickFindsTheFollowedQuestOrItsGroupOrFamily) {
    struct Case {
        const char* name;
        Json followed;
        Json list;
        std::string picked;        // "" = {}
        std::string stored_after;  // the followed id afterwards
    };
    // An exact id wins. Failing that, contrato:9 replaces contrato:7 because both have the group
    // "Quadro". diaria:lenha replaces diaria:agua although the groups differ, because daily quests
    // match on the id prefix. For contracts the prefix is not enough: contrato:8 in "Outro" is
    // refused.
    const Case cases[] = {
        {"by id", quest("contrato:7", "Quadro"),
         Json::array({quest("contrato:3", "Quadro"), quest("contrato:7", "Quadro")}), "contrato:7",
         "contrato:7"},
        {"by group", quest("contrato:7", "Quadro"),
         Json::array({quest("missao:a", "Missões"), quest("contrato:9", "Quadro")}), "contrato:9",
         "contrato:9"},
        {"daily family", quest("diaria:agua", "Hoje"),
         Json::array({quest("contrato:1", "Quadro"), quest("diaria:lenha", "Amanhã")}),
         "diaria:lenha", "diaria:lenha"},
        {"foreign family", quest("contrato:7", "Quadro"),
         Json::array({quest("contrato:8", "Outro"), quest("missao:b", "Missões")}), "",
         "contrato:7"},
        {"empty list", quest("historia:1", "História"), Json::array(), "", "historia:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round overwrites the quest that the previous case left stored.
        QuestTrack::set_tracked(c.followed);
        const Json picked = QuestTrack::pick(c.list);
        EXPECT_EQ(c.picked.empty() ? std::string() : jstr(picked, "id"), c.picked);
        if (c.picked.empty()) {
            EXPECT_TRUE(picked.empty());
        }
        // A replacement is stored as the new followed quest, while a miss or an empty list must
        // keep the old one, so the choice survives until a matching quest appears.
        EXPECT_EQ(jstr(QuestTrack::get_tracked(), "id"), c.stored_after);
    }
}

TEST_F(QuestTrackTest, EachCharacterOfTheDeviceKeepsItsOwnAndFollowingAgainStops) {
    QuestTrack::set_tracked(quest("contrato:1", "Quadro"));
    as("c-bia");
    EXPECT_TRUE(QuestTrack::get_tracked().empty());
    QuestTrack::set_tracked(quest("missao:x", "Missões"));
    as("c-ana");
    // The group is left blank on purpose: is_tracked has to recognise the quest by its id alone.
    EXPECT_TRUE(QuestTrack::is_tracked(quest("contrato:1", "")));
    EXPECT_FALSE(QuestTrack::is_tracked(quest("missao:x", "")));
    // An empty object clears the entry of the current character only; c-bia's quest is still there
    // below.
    QuestTrack::set_tracked(Json::object());
    EXPECT_TRUE(QuestTrack::get_tracked().empty());
    as("c-bia");
    EXPECT_EQ(jstr(QuestTrack::get_tracked(), "id"), "missao:x");

    // Without an id the name is the key.
    Account::instance().character = Json{{"name", "Caio"}};
    EXPECT_EQ(QuestTrack::character_key(Account::instance().character), "Caio");
}

TEST_F(QuestTrackTest, ABrokenFileCountsAsEmptyAndTheWriteLeavesNoTemporaryFile) {
    // The array is never closed, so parsing fails. Reading must then give an empty result, and the
    // next set_tracked must replace the text with a valid object.
    ASSERT_TRUE(Vfs::instance().write_user(QuestTrack::FILE, "[1, 2"));
    EXPECT_TRUE(QuestTrack::get_tracked().empty());
    QuestTrack::set_tracked(quest("diaria:1", "Hoje"));
    const auto text = Vfs::instance().read_user(QuestTrack::FILE);
    ASSERT_TRUE(text);
    const auto all = JsonIo::parse_object(*text);
    ASSERT_TRUE(all);
    // The file is one object keyed by character id, with the whole quest stored under each key.
    EXPECT_EQ(jstr(jobj(*all, "c-ana"), "group"), "Hoje");
    const auto dir = Vfs::instance().user_root();
    // Any other file whose name starts with quest_track would be a leftover of the write, so the
    // loop accepts the final name alone.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("quest_track")) {
            EXPECT_EQ(name, "quest_track.json");
        }
    }
}

}  // namespace
