#pragma once
#include "engine/ui/panel.h"

// The plain dark ground on which the bag places its twelve equipment slots, each at a position
// of its own (the doll is no container: the bag's fit says where each slot goes).
class Doll : public Panel {
  public:
    Doll() { set_name("Doll"); }
};
