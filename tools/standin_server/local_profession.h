#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "tests/standin/standin_characters.h"
#include "tests/standin/standin_server.h"

// The profession master on local runs: the realtime NPC_ACTION "profession" with a vocation id
// of the sample table makes it the character's vocation ("get_character" serves it afterwards),
// announces the change to the whole zone with ACT {"a": "voc"}, pushes a new profile and answers
// with a system line. An unknown id, or the vocation the character has already, is refused with
// a system line alone. Safe to call from the server's thread.
class LocalProfession {
  public:
    static constexpr const char* PROTOCOL_PATH = "shared/data/protocol.json";
    static constexpr const char* VOCATIONS_PATH = "shared/data/vocations.json";
    static constexpr const char* CHANGED = "Agora você é %s.";
    static constexpr const char* REFUSED = "Essa profissão não está disponível.";

    explicit LocalProfession(StandinCharacters& characters);

    // What the whole profile of a user is.
    std::function<Json(const std::string&)> profile_of;

    // Whether the message is NPC_ACTION with the action "profession".
    bool handles(int64_t op_code, const Json& body) const;
    // `own_i` is the sender's match number in that zone (-1 when it stands in none).
    void handle(StandinServer& server, const StandinServer::MatchData& data, const Json& body,
                int64_t own_i);

  private:
    struct Vocation {
        std::string id;
        std::string name;
    };
    StandinCharacters& _characters;
    std::vector<Vocation> _vocations;
    struct Ops {
        int64_t npc_action = -1, act = -1, profile = -1, system = -1;
    } _op;
};
