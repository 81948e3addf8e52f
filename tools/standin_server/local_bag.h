#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

class LocalZoneObjects;

// What each character carries and wears on local runs, in memory: a bag seeded with a sample
// of every kind of item (a worn weapon, a light with its fuel, a repair kit, a stack of
// bandages, a story item...), answered to "inventory_get" and pushed after every welcome with
// the profile ("bag_slots", what is worn) and the status. Equipping, using, discarding,
// dropping on and taking from the ground and using story items change the rows and push the
// new inventory, the profile and a system line. No game rules beyond that: nothing is weighed,
// priced or checked against the character. Safe to call from the server's thread.
class LocalBag {
  public:
    static constexpr int64_t BAG_SLOTS = 20;
    // Most rows one bag keeps, whatever is given to it.
    static constexpr size_t MAX_ROWS = 200;
    static constexpr const char* PROTOCOL_PATH = "shared/data/protocol.json";

    LocalBag();

    // The rows every character starts with.
    static Json seed();
    // Rows every new bag gets besides the seed (the staged fight's weapons), renumbered.
    void add_to_seed(const Json& rows);
    // The character's rows (seeded on first use).
    Json rows(const std::string& user_id);
    // The item id of one of the character's rows ("" when it has none of that id).
    std::string item_of(const std::string& user_id, int64_t inventory_id);
    // Adds a row of the "INVENTORY" shape under a new id; false when the bag holds MAX_ROWS.
    bool add(const std::string& user_id, Json row);
    // What `take_units` took out of a row.
    struct Taken {
        std::string item_id;
        int64_t rarity = 0;
        int64_t upgrade = 0;
    };
    // Takes `qty` units of one bag or storage row (the whole row when that is all it holds), as a
    // sale or an auction does; nothing, and `refusal` set, when the row is missing, lies
    // elsewhere or holds fewer.
    std::optional<Taken> take_units(StandinServer& server, const std::string& match_id,
                                    const std::string& user_id, int64_t inventory_id, int64_t qty,
                                    std::string& refusal);
    // Puts a row picked up somewhere ({"item_id", "qty"}) into the bag under a new id and
    // pushes the bag with "Pegou %s." (a full bag: "Mochila cheia." and false).
    bool pick_up(StandinServer& server, const std::string& match_id, const std::string& user_id,
                 const Json& row);
    // The profile of what the character wears and carries, over the welcome's profile; the
    // light comes from light_of.
    Json profile(const std::string& user_id);

    // The held light of a user ({} when none) and its switch, set by the world.
    std::function<Json(const std::string&)> light_of;
    std::function<void(const std::string&)> toggle_light;
    std::function<void(const std::string&)> recharge_light;
    // Writes how the character has grown (abilities, attributes, skills) into its profile.
    std::function<void(const std::string&, Json&)> progress_of;
    // The cash a user carries, told with "inventory_get" (0 without it).
    std::function<int64_t(const std::string&)> carried_of;

    // Answers "inventory_get".
    void install(StandinServer& server);
    // Pushes "INVENTORY", "PROFILE" and "STATS" to a welcomed user.
    void welcomed(StandinServer& server, const std::string& match_id, const std::string& user_id);
    // Whether the message changes the bag: "EQUIP", "USE_ITEM", "DISCARD", "STORY", and
    // "GROUND" drops and takes (moves stay with the floor).
    bool handles(int64_t op_code, const Json& body) const;
    // Answers one of those from a player; `ground` is the zone's floor (null: none here).
    void handle(StandinServer& server, const StandinServer::MatchData& data, const Json& body,
                LocalZoneObjects* ground);

    // Changes the user's rows under the bag's lock (fresh ids come from next_id), then pushes
    // the inventory, the profile and the system line the change returns ("" for none).
    using Change = std::function<std::pair<bool, std::string>(Json& rows, int64_t& next_id)>;
    void change(StandinServer& server, const std::string& match_id, const std::string& user_id,
                const Change& fn);
    // Changes the user's rows under the bag's lock and pushes nothing: for remote calls, whose
    // caller fetches the inventory again itself.
    using Edit = std::function<void(Json& rows, int64_t& next_id)>;
    void edit(const std::string& user_id, const Edit& fn);

  private:
    struct Bag {
        Json rows = Json::array();
        int64_t next_id = 1;
    };
    Bag& _bag(const std::string& user_id);
    void _push_all(StandinServer& server, const std::string& match_id, const std::string& user_id,
                   bool ok, const std::string& line);
    // Each returns the system line (ok, text) of what it did.
    std::pair<bool, std::string> _equip(Bag& bag, const Json& body, const std::string& user);
    std::pair<bool, std::string> _use(Bag& bag, const Json& body, const std::string& user);
    std::pair<bool, std::string> _discard(Bag& bag, const Json& body);

    const Json& _item(const std::string& id) const;
    std::string _name_of(const std::string& id) const;

    const Json _items;
    struct Ops {
        int64_t equip = -1, use = -1, discard = -1, ground = -1, story = -1, inventory = -1,
                profile = -1, stats = -1, system = -1;
    } _op;
    std::mutex _m;
    std::map<std::string, Bag> _bags;
    Json _extra = Json::array();
};
