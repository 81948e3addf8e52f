#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/standin/standin_server.h"

// The stand-in's friends lists: "friends_list", "friend_add" and "friend_remove" over an
// in-memory list per account. Every list starts with one sample friend, online. A name can be
// added when somebody of that name exists: a player in a zone, the scripted companion, or one
// of the stand-in's sample people. No game rules. Runs on the server's thread.
class LocalFriends {
  public:
    // The sample friend each list starts with, always online.
    static constexpr const char* SAMPLE_FRIEND = "Caio";
    // People the stand-in knows without their playing now (offline unless in a zone).
    static constexpr const char* SAMPLE_PEOPLE[] = {"Caio", "Bruna", "Davi"};
    // A list holds at most this many friends.
    static constexpr size_t MAX_FRIENDS = 100;

    // What the lists ask of the rest of the stand-in.
    struct People {
        // The name of the account's character ("" without one).
        std::function<std::string(const std::string& user_id)> own_name;
        // The name as its player spells it when such a player is in a zone (or is the
        // companion), else "".
        std::function<std::string(const std::string& name)> playing;
    };

    void set_people(People people);

    StandinServer::Reply friends_list(const StandinServer::RpcCall& call);
    StandinServer::Reply friend_add(const StandinServer::RpcCall& call);
    StandinServer::Reply friend_remove(const StandinServer::RpcCall& call);

    // The friends of an account, in the order they were added (tests).
    std::vector<std::string> names(const std::string& user_id);

  private:
    std::vector<std::string>& _list(const std::string& user_id);
    std::string _known(const std::string& name) const;

    std::mutex _m;
    People _people;
    std::map<std::string, std::vector<std::string>> _lists;  // by user id
};
