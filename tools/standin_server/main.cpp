// The stand-in game server as a program, for local runs of the client (./veldrun server).
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/standin/standin_server.h"
#include "tools/standin_server/local_npc_services.h"
#include "tools/standin_server/local_house.h"
#include "tools/standin_server/local_world.h"

namespace {
// The text is a printf format: a literal percent sign must be doubled, as in the line on
// --wounded, and the single %s takes the program name. The defaults quoted here are typed by hand
// and have to follow the ones set in main.
void usage(const char* argv0) {
    std::printf(
        "usage: %s [options]\n"
        "  --port N              port on 127.0.0.1 (default 7350; 0 picks a free one)\n"
        "  --server-key KEY      server key the client must present (default \"defaultkey\")\n"
        "  --replies DIR         canned remote-call replies, one DIR/<id>.json per call id\n"
        "                        (default tools/standin_server/replies)\n"
        "  --access-lifetime S   access token lifetime in seconds (default 3600)\n"
        "  --refresh-lifetime S  refresh token lifetime in seconds (default 86400)\n"
        "  --crowd P,C           P players and C creatures walking around the start cell\n"
        "                        (a busy zone, to watch and measure the client)\n"
        "  --log                 print one line per HTTP request\n"
        "  --gm                  the first character created is a game master, and every\n"
        "                        world map opens whole\n"
        "  --fight               staged creatures in the city strike the player in turn, and the\n"
        "                        bag holds weapons and grenades\n"
        "  --field-missions      every player is told of field missions near the start\n"
        "  --companion           a scripted second player stands in the city: it greets, groups,\n"
        "                        and invites back to duels and trades\n"
        "  --demo-trade          a partner opens a trade a moment after each welcome and\n"
        "                        accepts once the player confirms\n"
        "  --corpse-beside       the sample corpse lies on the tile east of the arrivals' start\n"
        "  --ability-show        every player uses each sample ability, throws a grenade and\n"
        "                        reloads, a moment after entering the city, ten times over\n"
        "  --boss                a scripted boss warns and strikes in the ruins\n"
        "  --sandstorm           a sand storm blows over whoever enters the sample dunes\n"
        "  --start-zone ID       the zone new characters start in (default: their city's)\n"
        "  --house-ready         every character owns a house with a finished workshop room\n"
        "  --start-tile X,Y      where arrivals in the city stand (default: by the bank)\n"
        "  (SIGUSR1 makes the server forget every live token, as a restart does)\n"
        "  --story-find          every arrival is sent to find an object two tiles east of it\n"
        "  --wounded             arrivals come with 60%% of their health, for the healer\n"
        "  --help                this text\n",
        argv0);
}

// Accepts a decimal number only if nothing follows it and it lies within min and max, both
// included: "7350" passes for a port, "7350x" and "70000" do not. Text too large for a long is
// clamped by strtol and then fails the range check. On failure out is left as it was.
bool number(const char* text, long min, long max, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}
// "P,C": players and creatures, each within the crowd's bounds.
bool crowd_of(const char* text, StandinCrowd::Options& out) {
    // Splits at the first comma, so "20,5" means 20 players and 5 creatures, while "1,2,3" fails
    // because "2,3" is not a whole number.
    const char* comma = std::strchr(text, ',');
    if (!comma) return false;
    long players = 0, creatures = 0;
    // A copy is needed because number reads up to a terminating zero, not up to the comma.
    const std::string first(text, comma);
    // Both halves must pass before out is written, so a bad pair leaves the options untouched.
    if (!number(first.c_str(), 0, StandinCrowd::MAX_PLAYERS, players) ||
        !number(comma + 1, 0, StandinCrowd::MAX_CREATURES, creatures)) {
        return false;
    }
    out.players = static_cast<int>(players);
    out.creatures = static_cast<int>(creatures);
    return true;
}
}  // namespace

// Reads the options, blocks the signals, builds and sets up the server and its world, then sleeps
// until a signal ends it. Exit codes are 0 for a normal stop or --help, 1 for an exception, and 2
// for a bad argument or zone id.
int main(int argc, char** argv) {
    StandinServer::Options options;
    options.port = 7350;
    options.access_lifetime_s = 3600;
    options.refresh_lifetime_s = 86400;
    // A relative path, so the default is found only when the program starts in the directory that
    // holds tools.
    std::filesystem::path replies = "tools/standin_server/replies";
    bool game_master = false;
    bool fight = false;
    StandinCrowd::Options crowd;
    bool field_missions = false;
    bool story_find = false, wounded = false;
    bool companion = false;
    bool ability_show = false;
    bool boss = false, sandstorm = false;
    bool demo_trade = false;
    bool corpse_beside = false;
    std::string start_zone;
    bool house_ready = false;
    long start_x = LocalWorld::START_X, start_y = LocalWorld::START_Y;
    // An option that needs a value matches only when the value is there and valid. Otherwise it
    // falls through to the last branch, so "--port 70000" is reported as a bad argument '--port'.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        long v = 0;
        // Arguments are handled in order, so a bad one standing before --help is reported first.
        if (arg == "--help" || arg == "-h") {
            usage(argv[0]);
            return 0;
        } else if (arg == "--port" && has_value && number(argv[i + 1], 0, 65535, v)) {
            options.port = static_cast<int>(v);
            ++i;
        } else if (arg == "--server-key" && has_value) {
            // Takes the next word whatever it is, even one that begins with dashes.
            options.server_key = argv[++i];
        } else if (arg == "--replies" && has_value) {
            replies = argv[++i];
        } else if (arg == "--access-lifetime" && has_value && number(argv[i + 1], 1, 1L << 30, v)) {
            options.access_lifetime_s = v;
            ++i;
        } else if (arg == "--refresh-lifetime" && has_value &&
                   number(argv[i + 1], 1, 1L << 30, v)) {
            options.refresh_lifetime_s = v;
            ++i;
        } else if (arg == "--crowd" && has_value && crowd_of(argv[i + 1], crowd)) {
            ++i;
        } else if (arg == "--start-tile" && has_value &&
                   std::sscanf(argv[i + 1], "%ld,%ld", &start_x, &start_y) == 2) {
            // The scan writes straight into start_x and start_y. A half-read pair may change
            // start_x, but then the argument is refused and the program ends. The range is not
            // checked here but clamped further down.
            ++i;
        } else if (arg == "--start-zone" && has_value) {
            start_zone = argv[++i];
        } else if (arg == "--house-ready") {
            house_ready = true;
        } else if (arg == "--log") {
            options.log_requests = true;
        } else if (arg == "--gm") {
            game_master = true;
        } else if (arg == "--fight") {
            fight = true;
        } else if (arg == "--field-missions") {
            field_missions = true;
        } else if (arg == "--story-find" || arg == "--wounded") {
            (arg == "--wounded" ? wounded : story_find) = true;
        } else if (arg == "--companion") {
            companion = true;
        } else if (arg == "--demo-trade") {
            demo_trade = true;
        } else if (arg == "--corpse-beside") {
            corpse_beside = true;
        } else if (arg == "--ability-show") {
            ability_show = true;
        } else if (arg == "--boss" || arg == "--sandstorm") {
            (arg == "--boss" ? boss : sandstorm) = true;
        } else {
            std::fprintf(stderr, "standin-server: bad argument '%s'\n", arg.c_str());
            usage(argv[0]);
            return 2;
        }
    }

    // Signals are taken by sigwait below, not by whichever thread they hit.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGUSR1);
    // Has to come before the server and the world are built, because new threads inherit the mask
    // of the thread that starts them. A thread started earlier would leave these signals
    // unblocked, and SIGINT could then end the process without the orderly stop below.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    try {
        // Declared before the world so that it is destroyed after it, as the world is given a
        // reference to the server by install.
        StandinServer server(options);
        LocalWorld world;
        std::shared_ptr<StandinCrowd> walkers;
        // One count above zero is enough; "0,0" starts no crowd at all.
        if (crowd.players + crowd.creatures > 0) {
            // The crowd gathers around LocalWorld's own start tile; --start-tile moves only the
            // city start set below.
            crowd.centre_x = LocalWorld::START_X;
            crowd.centre_y = LocalWorld::START_Y;
            walkers = std::make_shared<StandinCrowd>(crowd);
            world.set_crowd(walkers);
            std::printf("crowd: %d players, %d creatures\n", crowd.players, crowd.creatures);
        }
        if (fight) world.stage_fight();
        if (demo_trade) world.trade().set_demo(true);
        world.set_corpse_beside(corpse_beside);
        // Keeps each coordinate within 0 and 65536, so "-5,99999" becomes (0, 65536).
        world.set_city_start(std::clamp<long>(start_x, 0, 1 << 16),
                             std::clamp<long>(start_y, 0, 1 << 16));
        world.install(server);
        world.house().set_ready(house_ready);
        // An empty id means the option was not given and keeps each city's own zone. An id the
        // characters refuse ends the program before it reports that it is listening.
        if (!start_zone.empty() && !world.characters().set_start_zone(start_zone)) {
            std::fprintf(stderr, "standin-server: bad zone id '%s'\n", start_zone.c_str());
            return 2;
        }
        world.city().start_door_walker();
        // The single --gm flag feeds two places: the maps, which open whole, and the rank of the
        // first character.
        world.maps().set_game_master(game_master);
        world.characters().set_first_game_master(game_master);
        world.fights().set_field_missions(field_missions);
        world.npc_services().set_story_find(story_find), world.npc_services().set_wounded(wounded);
        world.social().set_companion(companion);
        world.fights().set_ability_show(ability_show);
        world.boss().set_boss(boss);
        world.boss().set_storm(sandstorm);
        const size_t canned = server.load_replies(replies);
        std::printf("canned replies: %zu from %s\n", canned, replies.string().c_str());
        std::printf("zone match: %s\n", world.zone_match_id().c_str());
        // Asks the server for the port instead of printing the option, since with --port 0 the
        // real number is known only once one was picked.
        std::printf("listening on 127.0.0.1:%d\n", server.port());
        // Output to a pipe or file is buffered, and the program is about to sleep, so without the
        // flush a script waiting for these lines would not see them.
        std::fflush(stdout);
        int sig = 0;
        for (;;) {
            // Returns one pending signal at a time. SIGUSR1 clears the tokens and waits again;
            // SIGINT and SIGTERM leave the loop. Several SIGUSR1 in quick succession may arrive as
            // one, which makes no difference because one call forgets every token.
            sigwait(&stop, &sig);
            if (sig != SIGUSR1) break;
            server.forget_tokens();
            std::printf("every live token forgotten\n");
            std::fflush(stdout);
        }
        std::printf("stopping (signal %d)\n", sig);
        // Stopped by hand while the server and the world still exist, before either is destroyed
        // at the end of the block.
        if (walkers) walkers->stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "standin-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
