#pragma once
#include <mutex>
#include <vector>

#include "engine/io/json.h"
#include "tests/standin/standin_server.h"

// The stand-in's answer to "feedback": each report is kept as it came (with the account that
// sent it) and thanked with a "text". A report without text is refused. Runs on the server's
// thread.
class LocalFeedback {
  public:
    static constexpr const char* THANKS = "Obrigado! Seu relato foi recebido.";
    // Reports kept; older ones are dropped beyond this.
    static constexpr size_t MAX_KEPT = 200;

    StandinServer::Reply feedback(const StandinServer::RpcCall& call);
    // The reports received so far, oldest first: {"user_id", "body"} (tests).
    std::vector<Json> received() const;

  private:
    mutable std::mutex _m;
    std::vector<Json> _received;
};
