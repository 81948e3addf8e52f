#pragma once
// A game-server client that reaches no server but answers every remote call with one text the
// fuzz target sets, and refuses every sign-in with that text as the server's message.
#include <string>

namespace CannedGameClient {
// The text every remote call answers (and every sign-in is refused with).
std::string& reply();
}  // namespace CannedGameClient
