#pragma once
#include "engine/ui/box_container.h"

// A column of children (see BoxContainer).
class VBoxContainer : public BoxContainer {
  public:
    VBoxContainer() : BoxContainer(true) {}
};
