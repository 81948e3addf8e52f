#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// One bonus granted by the home city.
class CityBonusEntry : public RecordView {
  public:
    using RecordView::RecordView;

    std::string name() const { return _str("name"); }
    std::string text() const { return _str("text"); }
    // File name stem of the bonus icon.
    std::string icon() const { return _str("icon"); }
};
