#pragma once
#include "engine/io/json.h"

// The signed-in character's record (CharacterRecord) as the server gave it. The account service
// keeps its `character` here, so that the wallet fetch of Net can write the two money keys into
// the very record the screens read.
class CharacterHolder {
  public:
    // The record; an empty object while no character is chosen.
    static Json& record();
    // Back to an empty object (sign-out, tests).
    static void clear();
};
