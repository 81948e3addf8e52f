// The stand-in's sample records: the bestiary names species of the shared creature table (one
// of them a boss), every title's family lies in a group of the filter, and every board sends
// ten places in order with the caller at place 11; an unknown board is refused.
#include "tools/standin_server/local_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/io/json.h"
#include "engine/io/vfs.h"

namespace {

// Reads a table under the Vfs data root. A missing or malformed file gives an empty object instead
// of an error, so the caller has to check that it found something.
Json shared_table(const std::string& name) {
    const auto text = Vfs::read_file(std::filesystem::path("shared/data") / name);
    return text ? JsonIo::parse(*text).value_or(Json::object()) : Json::object();
}

TEST(LocalRecordsTest, TheBestiaryNamesSpeciesOfTheCreatureTableAndOneBoss) {
    std::set<std::string> species;
    std::set<std::string> bosses;
    const Json table = shared_table("creatures.json");
    for (const Json& c : jarr(table, "creatures")) {
        species.insert(jstr(c, "id"));
        // A creature counts as a boss by its tier or by its own flag; either one is enough.
        if (jstr(c, "tier") == "boss" || jbool(c, "boss")) bosses.insert(jstr(c, "id"));
    }
    // Stops here if the table could not be read, before the entries are blamed for naming unknown
    // species.
    ASSERT_FALSE(species.empty());
    const Json reply = LocalRecords::bestiary();
    EXPECT_TRUE(jbool(reply, "ok"));
    int seen_bosses = 0;
    for (const Json& e : jarr(reply, "entries")) {
        EXPECT_TRUE(species.contains(jstr(e, "creature_id"))) << jstr(e, "creature_id");
        // Counts entries, not distinct ids, so the same boss listed twice would give 2 and fail.
        if (bosses.contains(jstr(e, "creature_id"))) ++seen_bosses;
    }
    EXPECT_EQ(seen_bosses, 1);
}

TEST(LocalRecordsTest, EveryTitleBelongsToAGroupOfTheFilter) {
    const Json reply = LocalRecords::titles();
    // The group ids are gathered first, so a title may use a group from anywhere in the list.
    std::set<std::string> groups;
    for (const Json& g : jarr(reply, "groups"))
        groups.insert(jstr(g, "id"));
    ASSERT_FALSE(jarr(reply, "titles").empty());
    for (const Json& t : jarr(reply, "titles"))
        EXPECT_TRUE(groups.contains(jstr(t, "group"))) << jstr(t, "title");
    EXPECT_FALSE(jarr(reply, "story").empty());
}

TEST(LocalRecordsTest, EveryBoardSendsTenPlacesAndTheCallerAtEleven) {
    for (const char* stat : {"level", "xp", "boss", "elite", "pvp"}) {
        const Json reply = LocalRecords::ranking(stat, "Lia");
        ASSERT_TRUE(jbool(reply, "ok")) << stat;
        const Json& rows = jarr(reply, "rows");
        // The size is asserted before the loop; with fewer rows the loop would just check less.
        ASSERT_EQ(rows.size(), 10u) << stat;
        // Places count from 1 and rows from 0, so rows[0] must hold place 1 and rows[9] place 10.
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(jint(rows[i], "pos"), int64_t(i) + 1) << stat;
        // The caller's place comes in its own object, outside the ten rows, and carries the name
        // that was passed in.
        EXPECT_EQ(jint(jobj(reply, "mine"), "pos"), 11);
        EXPECT_EQ(jstr(jobj(reply, "mine"), "name"), "Lia");
    }
    // No board has this name. The test asks for some error text without fixing its wording.
    const Json refused = LocalRecords::ranking("gold", "Lia");
    EXPECT_FALSE(jbool(refused, "ok"));
    EXPECT_FALSE(jstr(refused, "error").empty());
}

}  // namespace
