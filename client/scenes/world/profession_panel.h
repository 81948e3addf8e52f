#pragma once
#include <string>

// The profession screen of the world. For now it offers what the entry screens need of it: the
// vocation every new character starts with.
class ProfessionPanel {
  public:
    // The vocation id of the starting survivor: "survivor" of "profession" in the shared
    // character rules, or "sobrevivente" when the rules lack it. Changes nothing.
    static std::string survivor_id();
};
