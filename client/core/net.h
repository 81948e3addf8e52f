#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/lifetime.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/core/vec2i.h"
#include "engine/io/json.h"
#include "engine/net/game_client.h"
#include "engine/net/net_types.h"
#include "engine/net/realtime_socket.h"
#include "engine/net/session.h"

// The client's one gateway to the game server, alive for the whole run: it finds the server,
// signs in and keeps the session fresh, makes every remote call, joins the realtime match of the
// zone the character stands in, sends every intention message and turns every pushed message
// into cached zone state plus one signal. Screens read the cached state straight from its public
// fields; the cache, not the signal, is the authority between messages.
//
// Records that views keep (player and creature entries) are shared: `Net` writes later moves and
// hit points into the very record a view holds. Everything runs on the main thread.
class Net {
  public:
    // Records that several readers hold at once; Net updates them in place.
    using Record = std::shared_ptr<Json>;

    static Net& instance();
    // Ends the running service (its own pending work never resumes); the next instance() starts
    // a fresh one. For tests, after they changed the server address, the host or the protocol
    // table; tasks of callers that still wait on the old service must be gone first.
    static void reset();
    ~Net();
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;

    // ---- Server address, sign-in and session -------------------------------------------------

    static constexpr std::string_view CONFIG_PATH = "client/config/server.json";
    static constexpr std::string_view PUBLIC_CONFIG_PATH = "client/config/server_public.json";
    static constexpr int64_t REFRESH_MARGIN_SEC = 300;
    static constexpr int REQUEST_TIMEOUT_MS = 5000;
    static constexpr std::string_view SESSION_FILE = "session.cfg";
    static constexpr std::string_view DEVICE_ID_FILE = "device_id";
    // The longest guest id taken from that file; the client writes 32 hexadecimal digits.
    static constexpr size_t MAX_DEVICE_ID_CHARS = 128;

    // The game-server client, made once at start from the server address; never replaced.
    std::unique_ptr<GameClient> client;
    // The signed-in session; empty while signed out (everywhere in the client).
    std::optional<Session> session;

    // Signs in as the device's guest (a new id gives a new account); "" on success, else the
    // text to show.
    Task<std::string> login_guest();
    // Signs in with an e-mail slot (sent unchanged) and a password, registering the account
    // when `create`; "" on success, else the text to show.
    Task<std::string> login_email(std::string email, std::string password, bool create);
    // Leaves the world, ends the session on the server (whatever it answers, or when it does
    // not), forgets the session and deletes its file.
    Task<void> logout();
    // The server refused to renew the session (401: it no longer knows the tokens, after a
    // restart say): the session is over and only a new sign-in helps. Emitted once, after the
    // socket is closed and the session forgotten, with the line to show.
    Signal<std::string> session_ended;

    // ---- Remote calls -----------------------------------------------------------------------

    // Sends a remote call and always returns a reply record; failures come back as "ok" false
    // with an "error" text ready to show, and server texts come back translated.
    Task<Json> call_rpc(std::string id, Json body = Json::object());
    // Replaces `inventory` from the server; one fetch at a time, requests meanwhile give one
    // more run afterwards. Never fails: a failed fetch leaves the inventory as it was.
    Task<void> fetch_inventory();
    // Refreshes the two money keys of the signed-in character, then emits money_changed.
    Task<void> fetch_wallet();
    // Starts an inventory fetch and then a wallet fetch without waiting for either.
    void item_or_money_changed();
    // Keeps work that nobody waits for running until it ends or the service goes.
    void keep_running(Task<void> task) { _spawn(std::move(task)); }
    // Replaces `known_nodes` from the server and emits known_nodes_changed.
    Task<void> fetch_known_nodes();

    // The character's items (InventoryEntry rows), replaced whole by fetches and pushes.
    Json inventory = Json::array();
    // The resource node kinds the character knows: kind -> true.
    Json known_nodes = Json::object();

    Signal<> inventory_changed;
    Signal<> money_changed;
    Signal<> known_nodes_changed;

    // ---- Zone match and outgoing messages -------------------------------------------------

    static constexpr double PING_INTERVAL_SEC = 2.0;

    // The realtime socket, or none (at start, after it closed, after leave_world).
    std::shared_ptr<RealtimeSocket> socket;
    // The joined match; "" means none, and every outgoing message is then dropped.
    std::string match_id;
    // Messages of a match that is neither joined nor being joined, dropped unread.
    int64_t foreign_match_messages = 0;
    // The zone most recently joined; kept when the match is left.
    std::string zone_id;
    // The connection status word shown to the player.
    std::string status = "desconectado";
    // The latest round trip of the ping in milliseconds; -1 before the first answer.
    int64_t last_ping_ms = -1;

    // Joins the zone match of the signed-in character; "" on success, else the text to show.
    Task<std::string> enter_world();
    // Leaves the world: forgets the match and closes the socket.
    void leave_world();
    // Forgets the match and the zone's own lists without closing the socket (zone transfer).
    void leave_match();

    // Sending operations: each builds its body and hands it to the socket without waiting;
    // without a joined match the message is dropped without a word.
    void say(const std::string& text);
    void send_step(const std::string& dir, int64_t seq);
    void send_attack(int64_t i);
    void send_attack_player(int64_t i);
    void send_gather(Vec2i tile);
    void send_gather_stop();
    void send_group_invite(int64_t i);
    void send_group_answer(bool accept);
    void send_group_leave();
    void send_duel_invite(int64_t i);
    void send_duel_answer(bool accept);
    void send_trade_invite(int64_t i);
    void send_trade_answer(bool accept);
    // The whole current offer: (inventory id, quantity) rows and the cash offered.
    void send_trade_offer(const std::vector<std::pair<int64_t, int64_t>>& items, int64_t coins);
    void send_trade_confirm();
    void send_trade_cancel();
    void send_ability(const std::string& id);
    void send_ability_up(const std::string& id);
    void send_craft(const std::string& recipe_id, int64_t count = 1);
    void send_station_tool(const std::string& recipe_id);
    void send_craft_cancel();
    void send_use(int64_t inventory_id);
    void send_kit_repair(int64_t kit_id, int64_t target_id);
    void send_discard(int64_t inventory_id, int64_t qty);
    void send_upgrade(int64_t inventory_id);
    // A negative id sends a null id.
    void send_equip(int64_t inventory_id);
    void send_unequip(const std::string& slot);
    void send_light_toggle();
    // A negative id repairs everything worn.
    void send_repair(int64_t inventory_id = -1);
    void send_corpse_open(int64_t id);
    void send_corpse_take(int64_t id, int64_t row, bool coins = false);
    // The quantity goes out only when it is above 0.
    void send_ground_drop(int64_t inventory_id, Vec2i tile, int64_t qty = -1);
    void send_ground_take(int64_t id);
    void send_ground_move(int64_t id, Vec2i tile);
    // The house screens' HouseAction body ("a" plus that action's arguments), sent unchanged.
    void send_house_action(const Json& body);
    void send_house(const std::string& action, const std::string& npc_id = "");
    void send_dropship_pick();
    void send_field_rescue();
    void send_story_find();
    void send_story_use(const std::string& item_id);
    void send_npc_action(const std::string& npc_id, const std::string& action,
                         const std::string& arg = "");
    // The whole AttributeSet wanted.
    void send_set_attrs(const Json& attrs);

    // The own player's realtime session id; "" signed out or before the own entry arrived.
    std::string my_session_id() const;
    // The own player's match number; -1 when there is none.
    int64_t my_i() const;
    // Whole seconds left of the dropship mission, never below 0.
    int64_t dropship_left_s() const;
    // The field mission line that the NPC kind gives, or an empty record.
    Json field_mission(std::string_view npc) const;

    Signal<std::string, std::string, std::string> social_message;  // channel, from, text
    Signal<std::string> status_changed;

    // ---- Incoming zone messages -------------------------------------------------------------

    // Largest message body handled; a bigger one is ignored.
    static constexpr size_t MAX_BODY_BYTES = 1u << 20;
    // Most players and most creatures kept for one zone.
    static constexpr size_t MAX_ZONE_ACTORS = 4096;
    // Most exhausted resource tiles kept.
    static constexpr size_t MAX_DEPLETED = 65536;
    // Most unread system notices kept (the oldest go first).
    static constexpr size_t MAX_PENDING_SYSTEM = 200;
    // Most known resource node kinds kept.
    static constexpr size_t MAX_KNOWN_NODES = 1024;
    // Bounds of every step time taken from the server, in milliseconds.
    static constexpr int64_t MIN_STEP_MS = 1;
    static constexpr int64_t MAX_STEP_MS = 60000;

    // Handles one realtime message of the zone match (its number and its JSON body text): the
    // cache first, then the message's signal. Anything malformed is ignored.
    void handle_message(int64_t op_code, std::string_view body);

    std::vector<Record> players;          // PlayerEntry, the own player included
    std::map<int64_t, Record> creatures;  // CreatureEntry by match number
    std::set<Vec2i> depleted;             // exhausted resource-node tiles
    int64_t step_ms = 300;                // the zone's step time
    int64_t my_step_ms = 300;             // the own character's step time
    Json my_stats = Json::object();       // StatsRecord
    Json my_profile = Json::object();     // ProfileRecord
    Json pending_system = Json::array();  // SystemLine, until a reader empties it
    Json corpses = Json::array();         // CorpseEntry
    Json ground = Json::array();          // GroundItemEntry
    Json house = Json::object();          // HouseRecord
    Json group_members = Json::array();   // GroupMember
    Json rift = Json::object();           // RiftRecord
    Json field = Json::object();          // FieldRecord
    Json dropship = Json::object();       // DropshipRecord; empty when there is none
    int64_t dropship_received_ms = 0;     // when the latest "DROPSHIP" arrived
    Json tutorial = Json::object();       // TutorialRecord; empty once it is over
    std::string tutorial_line;            // the latest tutorial speech line
    Json story = Json::object();          // StoryRecord

    Signal<const Json&> moved;  // the "moves" list
    Signal<const std::vector<Record>&> players_changed;
    Signal<std::string> zone_transfer;
    Signal<std::string, std::string> chat_received;  // name, text
    Signal<const Record&> creature_appeared;         // the shared creature record
    Signal<int64_t> creature_vanished;
    // ok, translated text, the server's own text (automatic play matches its literal words)
    Signal<bool, std::string, std::string> system_message;
    Signal<const Json&> hit;
    Signal<int64_t> died;
    Signal<const Json&> stats_changed;
    Signal<> corpses_changed;
    Signal<> ground_changed;
    Signal<> house_changed;
    Signal<const Json&> ability_fx;
    Signal<const Json&> corpse_items;
    Signal<const Json&> loot_received;
    Signal<const Json&> profile_changed;
    Signal<const Json&> weather;
    Signal<const Json&> skills_changed;
    Signal<const Json&> trap_changed;
    Signal<Vec2i, bool> node_changed;  // tile, on
    Signal<const Json&> gathered;
    Signal<const Json&> craft_state;
    Signal<const Json&> crafted;
    Signal<const Json&> ability_used;
    Signal<const Json&> group_changed;  // the members list
    Signal<std::string> group_invited;
    Signal<const Json&> rift_changed;
    Signal<const Json&> field_changed;
    Signal<const Json&> dropship_changed;
    Signal<const Json&> tutorial_changed;
    Signal<const Json&> story_changed;
    Signal<const Json&> story_lines;  // the "lines" list
    Signal<std::string> duel_invited;
    Signal<const Json&> duel_changed;
    Signal<std::string> trade_invited;
    Signal<const Json&> trade_changed;
    Signal<const Json&> world_event;
    Signal<const Json&> player_act;
    Signal<std::string, std::string> announced;  // from, text
    Signal<int64_t> ping_measured;

  private:
    Net();

    using Handler = void (Net::*)(Json& body);
    struct Incoming {
        std::string_view name;
        Handler handler;
    };
    static const std::array<Incoming, 43> _INCOMING;

    static constexpr std::array<std::string_view, 20> _MONEY_RPCS = {
        "npc_buy",          "npc_sell",        "market_buy",    "market_sell",
        "market_list_item", "market_cancel",   "auction_bid",   "auction_create",
        "auction_cancel",   "auction_collect", "bank_deposit",  "bank_withdraw",
        "storage_put",      "storage_take",    "daily_deliver", "city_donate_coins",
        "city_donate_item", "mission_turn_in", "quest_turn_in", "mission_accept"};

    // net.cpp: address, sign-in, session.
    Json _load_config() const;
    static void _use_page_address(Json& config);
    void _set_session(Session s);
    std::string _device_id() const;
    std::string _finish_login(const NetResult<Session>& result);
    Task<bool> _ensure_session(bool force = false);
    Task<void> _refresh_session(Session old);
    // Forgets a session the server refused, and says so.
    void _end_session();
    Task<void> _until_moved(const uint64_t* counter, uint64_t seen);
    bool _session_fresh() const;
    static std::string _friendly_error(const NetError& error);
    void _spawn(Task<void> task);

    // net_rpc.cpp
    static bool _is_money_rpc(std::string_view id);
    Task<void> _run_inventory_fetch();
    Task<void> _run_wallet_fetch();
    void _bag_full_alert(const std::string& text) const;

    // net_match.cpp
    void _set_status(std::string word);
    void _send(std::string_view name, const Json& body);
    void _watch_socket(const std::shared_ptr<RealtimeSocket>& sock);
    void _on_socket_closed(const RealtimeSocket* which);
    void _on_notification(const Notification& n);
    void _drop_socket();
    static void _apply_move(Json& rec, const Json& move);
    void _story_check();
    void _start_ping();
    void _stop_ping();
    Task<void> _ping_loop(uint64_t generation);

    // net_incoming.cpp
    void _index_opcodes();
    void _index_players();
    void _on_moved(Json& body);
    void _on_welcome(Json& body);
    void _on_zone_transfer(Json& body);
    void _on_player_joined(Json& body);
    void _on_player_left(Json& body);
    void _on_said(Json& body);
    void _on_creature_appear(Json& body);
    void _on_creature_vanish(Json& body);
    void _on_system(Json& body);
    void _on_hit(Json& body);
    void _on_died(Json& body);
    void _on_stats(Json& body);
    void _on_corpses(Json& body);
    void _on_ground(Json& body);
    void _on_house(Json& body);
    void _on_ability_fx(Json& body);
    void _on_corpse_items(Json& body);
    void _on_loot(Json& body);
    void _on_inventory(Json& body);
    void _on_profile(Json& body);
    void _on_weather(Json& body);
    void _on_skills(Json& body);
    void _on_trap(Json& body);
    void _on_node(Json& body);
    void _on_gathered(Json& body);
    void _on_craft_state(Json& body);
    void _on_crafted(Json& body);
    void _on_ability(Json& body);
    void _on_group(Json& body);
    void _on_group_invited(Json& body);
    void _on_rift(Json& body);
    void _on_field(Json& body);
    void _on_dropship(Json& body);
    void _on_tutorial(Json& body);
    void _on_story(Json& body);
    void _on_duel_invited(Json& body);
    void _on_duel(Json& body);
    void _on_trade_invited(Json& body);
    void _on_trade(Json& body);
    void _on_event(Json& body);
    void _on_act(Json& body);
    void _on_announce(Json& body);
    void _on_pong(Json& body);
    void _add_known_node(const std::string& kind);
    void _warn_full(std::string_view line);

    bool _refreshing = false;
    bool _full_warned = false;  // the zone's actor bound was reported
    // The last moves push, read over in place by the next one; busy while its handler runs.
    Json _moved_body;
    bool _moved_busy = false;
    std::string _joining_match;  // asked for and not yet answered; its first pushes count
    // The players' records by match number, kept with `players` so that a move finds its
    // player in constant time however full the zone is (a number may repeat: all are moved).
    std::unordered_multimap<int64_t, Record> _players_by_i;
    // Runs of the refresh and of the two fetches that have ended; a waiter watches its counter.
    uint64_t _refreshes_done = 0;
    bool _refresh_ok = false;
    uint64_t _inv_runs_done = 0;
    uint64_t _wallet_runs_done = 0;
    int64_t _inv_pushes = 0;
    bool _inv_busy = false;
    bool _inv_again = false;
    bool _wallet_busy = false;
    bool _wallet_again = false;

    // Message number -> index into _INCOMING (the first name with that number wins).
    std::unordered_map<int64_t, uint8_t> _incoming_by_op;

    uint64_t _ping_generation = 0;   // a ping loop of an older generation ends at its next tick
    std::vector<Task<void>> _tasks;  // work started without waiting; ends with the service
    Lifetime _life;
};
