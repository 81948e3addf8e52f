// The action bar's abilities: the default choice, the per-character file that many characters
// share, moving abilities between slots, what each button shows and the local cooldowns.
#include "client/ui/ability_slots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/settings.h"
#include "engine/io/vfs.h"

namespace {

// Keys in more are written last, so they can add fields such as locked or replace the default
// name.
Json ability(const std::string& id, bool general, Json more = Json::object()) {
    Json a = Json{{"id", id}, {"name", id + " nome"}, {"general", general}};
    for (auto it = more.begin(); it != more.end(); ++it)
        a[it.key()] = it.value();
    return a;
}

// Three general abilities among others, in the profile's order.
Json profile_list() {
    // The order matters: the default bar takes the general ones from left to right, and the
    // cooldown test changes golpe_pesado through index 1.
    return Json::array({ability("chute", false), ability("golpe_pesado", true),
                        ability("fuga", true), ability("tiro_certeiro", false),
                        ability("primeiros_socorros", true)});
}

class AbilitySlotsTest : public testing::Test {
  protected:
    // The bar saves to a real user file that outlives a test, so it is removed before each test as
    // well as after it.
    void SetUp() override { Vfs::instance().remove_user(AbilitySlots::PATH); }
    void TearDown() override { Vfs::instance().remove_user(AbilitySlots::PATH); }

    // Copies the bar into a vector so that it can be compared with a Five.
    static std::vector<std::string> ids(const AbilitySlots& s) {
        return {s.equipped().begin(), s.equipped().end()};
    }
    // The last argument of look() answers whether an ability has an icon; here it gives the same
    // answer for every id.
    static AbilitySlots::Look look(const AbilitySlots& s, int n, int64_t now = 0,
                                   bool icons = false) {
        return s.look(n, now, [icons](const std::string&) { return icons; });
    }

    std::string name = "Ana";
    // The name is asked for through a callback, so a test chooses the character by changing the
    // member and needs no setter.
    AbilitySlots slots{[this] { return name; }};
};

using Five = std::vector<std::string>;

TEST_F(AbilitySlotsTest, WithoutASavedEntryTheFirstGeneralAbilitiesFillTheBarAndNothingIsWritten) {
    slots.set_abilities(Json::array(), 0);
    EXPECT_FALSE(slots.loaded()) << "an empty list loads nothing";
    slots.set_abilities(profile_list(), 0);
    EXPECT_TRUE(slots.loaded());
    // The two abilities that are not general are skipped, and the places left over hold empty
    // strings.
    EXPECT_EQ(ids(slots), (Five{"golpe_pesado", "fuga", "primeiros_socorros", "", ""}));
    // Loading fails because there is no file: filling the bar by default does not count as a
    // choice to be saved.
    EXPECT_FALSE(Settings().load(AbilitySlots::PATH));

    // Loaded once in the bar's life: a later profile keeps the player's slots.
    slots.clear_slot(0);
    slots.set_abilities(profile_list(), 0);
    // A second default fill would have put golpe_pesado back here.
    EXPECT_EQ(ids(slots)[0], "");
}

TEST_F(AbilitySlotsTest, ASavedShortListLeavesTheRestEmptyAndAnUnknownIdStaysInTheFile) {
    Settings f;
    // Written before the first list with abilities arrives, because that is when the bar reads its
    // entry, and it does so once.
    f.set(AbilitySlots::SECTION, "Ana", Json::array({"fuga", "sumiu", "golpe_pesado"}));
    ASSERT_TRUE(f.save(AbilitySlots::PATH));
    slots.set_abilities(profile_list(), 0);
    EXPECT_EQ(ids(slots), (Five{"fuga", "sumiu", "golpe_pesado", "", ""}));

    // Slot 1 holds an id the profile does not have, so there is no record to take a name or
    // tooltip from; the slot shows a dash and cannot be pressed.
    const AbilitySlots::Look gone = look(slots, 1);
    EXPECT_EQ(gone.text, "—");
    EXPECT_FALSE(gone.enabled);
    EXPECT_EQ(gone.tooltip, "");

    slots.set_slot(4, "chute");
    Settings back;
    ASSERT_TRUE(back.load(AbilitySlots::PATH));
    // Saving writes all five slots, so the short list grows to full length and the unknown id
    // keeps its place.
    EXPECT_EQ(back.get(AbilitySlots::SECTION, "Ana"),
              Json::array({"fuga", "sumiu", "golpe_pesado", "", "chute"}));
}

TEST_F(AbilitySlotsTest, EveryCharacterNameIsItsOwnKeyAndNoneCorruptsAnother) {
    // Most of these names contain something a text settings file could take for its own syntax:
    // assignments, brackets, quotes, comment signs, line breaks, control bytes. "Ana" and "ana"
    // differ only in case. The name with a zero byte is given its length of 8, or the string would
    // end at "nul".
    const std::vector<std::string> names = {
        "Ana",
        "",
        "a = b",
        "x]y",
        "[slots]",
        "\"citado\"",
        "linha\nnova",
        "  espaços  ",
        "barra\\fim",
        "é ü 東",
        "\x01\x7f",
        "#comentário",
        "; ponto",
        "\"slots\"",
        std::string("nul\0meio", 8),
        "ana",
    };
    // Each character puts a different ability into its first slot.
    for (size_t i = 0; i < names.size(); ++i) {
        name = names[i];
        // A new bar for each name, since one bar loads only a single time.
        AbilitySlots mine([this] { return name; });
        mine.set_abilities(profile_list(), 0);
        // The ids are unknown to the profile, which a slot allows, and each is unique, so two
        // names sharing a key would show up as a wrong number.
        mine.set_slot(0, "id_" + std::to_string(i));
    }
    Settings f;
    ASSERT_TRUE(f.load(AbilitySlots::PATH)) << "the file still parses";
    // Reading starts only after every name has been written, so an entry damaged by a later save
    // is caught too.
    for (size_t i = 0; i < names.size(); ++i) {
        name = names[i];
        AbilitySlots again([this] { return name; });
        again.set_abilities(profile_list(), 0);
        EXPECT_EQ(ids(again)[0], "id_" + std::to_string(i)) << "name #" << i;
    }
    EXPECT_TRUE(f.has(AbilitySlots::SECTION, "?")) << "a character without a name is \"?\"";
}

TEST_F(AbilitySlotsTest, SettingASlotMovesTheAbilityAndSlotsOutsideTheBarAreIgnored) {
    slots.set_abilities(profile_list(), 0);
    slots.set_slot(4, "chute");
    slots.set_slot(0, "chute");
    // Setting slot 0 replaces golpe_pesado and empties slot 4, because an ability sits in one slot
    // at a time.
    EXPECT_EQ(ids(slots), (Five{"chute", "fuga", "primeiros_socorros", "", ""}));
    // Valid slots are 0 to 4; a refused call returns false and leaves the bar as it was.
    EXPECT_FALSE(slots.set_slot(5, "fuga"));
    EXPECT_FALSE(slots.set_slot(-1, "fuga"));
    EXPECT_FALSE(slots.clear_slot(5));
    EXPECT_EQ(ids(slots), (Five{"chute", "fuga", "primeiros_socorros", "", ""}));
}

TEST_F(AbilitySlotsTest, DropsSwapSlotsOrSetOneAndBadPayloadsChangeNothing) {
    slots.set_abilities(profile_list(), 0);  // golpe_pesado, fuga, primeiros_socorros
    // Leaves slot 0 empty, so the first drop below shows a swap with an empty slot and the second
    // one with a filled slot.
    slots.clear_slot(0);
    auto from_slot = [](Json slot, const std::string& id) {
        return Json{{"from", "ability_slot"}, {"slot", std::move(slot)}, {"id", id}};
    };
    EXPECT_TRUE(slots.drop(0, from_slot(2, "primeiros_socorros")));
    EXPECT_EQ(ids(slots), (Five{"primeiros_socorros", "fuga", "", "", ""}));
    EXPECT_TRUE(slots.drop(1, from_slot(0, "primeiros_socorros")));
    EXPECT_EQ(ids(slots), (Five{"fuga", "primeiros_socorros", "", "", ""}));

    // A drop from the abilities list has no source slot to swap with: fuga is set in slot 3 and
    // leaves slot 0.
    EXPECT_TRUE(slots.drop(3, Json{{"from", "ability"}, {"id", "fuga"}}));
    EXPECT_EQ(ids(slots), (Five{"", "primeiros_socorros", "", "fuga", ""}));

    const Json refused[] = {
        from_slot(1, "primeiros_socorros"),  // onto itself
        from_slot(7, "fuga"),
        from_slot(-1, "fuga"),
        from_slot("2", "fuga"),
        from_slot(0, ""),
        Json{{"from", "ability"}, {"id", std::string(200, 'x')}},
        Json{{"from", "quick"}, {"slot", 0}, {"item_id", "bandagem"}},
        Json{{"inv_id", 4}, {"item_id", "bandagem"}},
        Json::array({1, 2}),
    };
    // The target is slot 1 throughout, which holds primeiros_socorros; that makes the first
    // payload a drop onto itself.
    for (const Json& p : refused)
        EXPECT_FALSE(slots.drop(1, p)) << p.dump();
    EXPECT_EQ(ids(slots), (Five{"", "primeiros_socorros", "", "fuga", ""}));
}

TEST_F(AbilitySlotsTest, ACooldownCountsDownInWholeSecondsAndOnlyReadyInMsChangesIt) {
    slots.set_abilities(profile_list(), 1000);
    slots.ability_used("golpe_pesado", 2500, 1000);
    // The ability is ready at 1000 + 2500 = 3500, and the seconds left are rounded up: at 2499
    // there are 1001 ms left, shown as 2 s, and at 2501 there are 999, shown as 1 s.
    const std::pair<int64_t, std::string> reads[] = {
        {1000, "3 s"}, {2000, "2 s"}, {2499, "2 s"}, {2501, "1 s"}, {3499, "1 s"}};
    for (const auto& [now, text] : reads) {
        const AbilitySlots::Look l = look(slots, 0, now);
        EXPECT_EQ(l.text, text) << now;
        EXPECT_FALSE(l.enabled) << now;
    }
    // The moment of readiness itself already counts as ready, with 0 ms left.
    const AbilitySlots::Look ready = look(slots, 0, 3500);
    EXPECT_TRUE(ready.enabled);
    EXPECT_EQ(ready.text, "golpe_pesado\nnome") << "no icon: the short name";
    EXPECT_EQ(look(slots, 0, 3500, true).text, "") << "the icon alone";

    slots.ability_used("golpe_pesado", 2500, 4000);
    // This cooldown ends at 6500, so 2000 ms are left at 4500.
    slots.set_abilities(profile_list(), 4500);
    EXPECT_EQ(look(slots, 0, 4500).text, "2 s") << "a profile without ready_in_ms keeps it";
    Json ended = profile_list();
    // Index 1 is golpe_pesado; a value of 0 ends its cooldown at once, though 1900 ms were left at
    // 4600.
    ended[1]["ready_in_ms"] = 0;
    slots.set_abilities(ended, 4600);
    EXPECT_TRUE(look(slots, 0, 4600).enabled);
    // A cooldown for an id outside the profile must not create a record for it.
    slots.ability_used("nunca_visto", 5000, 0);
    EXPECT_EQ(slots.known("nunca_visto"), nullptr);
}

TEST_F(AbilitySlotsTest, LockedAbilitiesAreDimmedAndEmptySlotsSayWhereToFillThem) {
    Json list =
        Json::array({ability("tiro_de_execucao", false, {{"locked", true}, {"skill_min", 3}}),
                     ability("golpe_pesado", true, {{"locked", true}})});
    slots.set_abilities(list, 0);
    slots.set_slot(0, "tiro_de_execucao");
    slots.set_slot(1, "golpe_pesado");
    const AbilitySlots::Look weapon = look(slots, 0);
    // The number is the ability's skill_min, so a locked ability shows the skill it needs in place
    // of its name.
    EXPECT_EQ(weapon.text, "perícia\n3");
    EXPECT_TRUE(weapon.dim);
    EXPECT_FALSE(weapon.enabled);
    const AbilitySlots::Look general = look(slots, 1, 0, true);
    EXPECT_EQ(general.text, "");
    EXPECT_TRUE(general.dim);
    EXPECT_FALSE(general.enabled);
    EXPECT_EQ(general.tooltip, "golpe_pesado nome");
    const AbilitySlots::Look empty = look(slots, 4);
    // Slots count from 0 in the code but from 1 on the button.
    EXPECT_EQ(empty.text, "Hab. 5");
    EXPECT_EQ(empty.tooltip, "Habilidades → Pôr na barra");
    EXPECT_FALSE(empty.enabled);
}

TEST_F(AbilitySlotsTest, TheServersListIsBoundedBeforeItBecomesButtons) {
    Json list = Json::array();
    // One byte over the limit. This entry, the empty id and the plain string are all dropped, so
    // fuga comes first in the order.
    list.push_back(ability(std::string(AbilitySlots::MAX_ID_BYTES + 1, 'x'), true));
    list.push_back(ability("", true));
    list.push_back("not a record");
    list.push_back(ability("fuga", true, {{"name", std::string(5000, 'n')}}));
    list.push_back(ability("fuga", false));
    for (int i = 0; i < 300; ++i)
        list.push_back(ability("a" + std::to_string(i), true));
    slots.set_abilities(list, 0);
    // 301 usable ids arrive, fuga and 300 numbered ones, and the order stops at the cap.
    EXPECT_EQ(slots.order().size(), AbilitySlots::MAX_ABILITIES);
    EXPECT_EQ(slots.order()[0], "fuga");
    ASSERT_NE(slots.known("fuga"), nullptr);
    // The repeated entry has general set to false, so true here means it did not overwrite the
    // first.
    EXPECT_TRUE(slots.known("fuga")->general) << "the first of a repeated id counts";
    EXPECT_LE(slots.known("fuga")->name.size(), AbilitySlots::MAX_NAME_BYTES);
    EXPECT_EQ(ids(slots), (Five{"fuga", "a0", "a1", "a2", "a3"}));
}

TEST(AbilitySlotsShort, ANameSplitsIntoTwoLinesAtHalfItsWords) {
    // With an odd number of words the first line gets the extra one: three words split 2 and 1. A
    // single word has no break.
    const std::pair<std::string, std::string> cases[] = {
        {"Fuga", "Fuga"},
        {"Golpe Pesado", "Golpe\nPesado"},
        {"Tiro de Execução", "Tiro de\nExecução"},
        {"Um dois três quatro", "Um dois\ntrês quatro"},
        {"", ""},
    };
    for (const auto& [name, two_lines] : cases)
        EXPECT_EQ(AbilitySlots::_short(name), two_lines) << name;
}

}  // namespace
