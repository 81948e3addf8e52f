/*
 * One shared record; clear empties it in place, keeping references valid.
 */
#include "client/core/character_holder.h"

Json& CharacterHolder::record() {
    static Json character = Json::object();
    return character;
}

void CharacterHolder::clear() {
    record() = Json::object();
}
