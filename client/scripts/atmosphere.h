#pragma once
#include <string>

#include "engine/core/node.h"

// The outdoor atmosphere of a zone. For now it holds the one value that other code reads: how
// dark it is. The day cycle, weather and ambience that drive it are built on top of this.
class Atmosphere : public Node {
  public:
    // From 0 (full day) to 1 (full night); 0 whenever no atmosphere exists, which is why it is
    // reset when one is made and when it goes.
    static inline double darkness = 0.0;

    explicit Atmosphere(std::string name = "Atmosphere") : Node(std::move(name)) { darkness = 0.0; }
    ~Atmosphere() override { darkness = 0.0; }
};
