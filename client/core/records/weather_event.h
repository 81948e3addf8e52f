#pragma once
#include <cstdint>
#include <string>

#include "client/core/records/record_view.h"

// Weather of the zone (body of "WEATHER"); only sand storms are handled.
class WeatherEvent : public RecordView {
  public:
    using RecordView::RecordView;

    std::string kind() const { return _str("kind"); }
    bool sandstorm() const { return kind() == "sandstorm"; }
    // The side the storm comes from: "n", "s", "l" (east) or "o" (west).
    std::string dir() const { return _str("dir"); }
    // The announcement before the storm.
    bool warning() const { return _str("phase") == "warn"; }
    // Duration: 5000 ms for the announcement, 10000 for the storm when absent.
    int64_t ms() const { return _int("ms", warning() ? 5000 : 10000); }
};
