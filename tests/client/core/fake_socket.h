#pragma once
// A realtime socket that talks to nobody: it records what Net sends, so that tests can read the
// exact bodies without a server.
#include <map>
#include <string>
#include <vector>

#include "engine/net/realtime_socket.h"

class FakeSocket : public RealtimeSocket {
  public:
    struct Sent {
        std::string match_id;
        int64_t op_code = 0;
        std::string data;
    };

    Task<NetResult<bool>> connect(Session, bool) override {
        connected = true;
        co_return NetResult<bool>::success(true);
    }
    bool is_connected() const override { return connected; }
    Task<NetResult<Match>> join_match(std::string id, std::map<std::string, std::string>) override {
        Match m;
        m.match_id = id;
        co_return NetResult<Match>::success(m);
    }
    Task<NetResult<bool>> leave_match(std::string) override {
        co_return NetResult<bool>::success(true);
    }
    void send_match_state(const std::string& match_id, int64_t op_code,
                          const std::string& data_json) override {
        sent.push_back({match_id, op_code, data_json});
    }
    void close() override {
        connected = false;
        closed.emit();
    }

    bool connected = true;
    std::vector<Sent> sent;
};
