#pragma once
#include "engine/ui/box_container.h"

// A row of children (see BoxContainer).
class HBoxContainer : public BoxContainer {
  public:
    HBoxContainer() : BoxContainer(false) {}
};
