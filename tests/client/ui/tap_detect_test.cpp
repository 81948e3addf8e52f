#include "client/ui/tap_detect.h"

#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/ui/control.h"
#include "tests/client/ui/ui_kit_fixture.h"

namespace {

class TapDetectTest : public UiKitFixture {
  protected:
    // Releases at the given times (ms from now), then runs until all is settled; returns
    // what acted and when, as "tap@t" and "double@t".
    std::vector<std::string> releases(TapDetect& taps, std::vector<int64_t> at) {
        const int64_t start = Clock::ticks_ms();
        auto stamp = [start](const char* what) {
            return std::string(what) + "@" + std::to_string(Clock::ticks_ms() - start);
        };
        std::vector<std::string> got;
        for (int64_t t : at) {
            while (Clock::ticks_ms() - start < t)
                loop.frame(1);
            taps.release(
                owner, [&got, stamp] { got.push_back(stamp("tap")); },
                [&got, stamp] { got.push_back(stamp("double")); });
        }
        for (int i = 0; i < 700; ++i)
            loop.frame(1);
        return got;
    }

    Control* owner = add_root<Control>();
};

}  // namespace

TEST_F(TapDetectTest, SingleTapsWaitAndDoubleTapsActAtOnce) {
    struct Case {
        std::vector<int64_t> at;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {{0}, {"tap@301"}},
        {{0, 300}, {"double@300"}},
        {{0, 301}, {"tap@301", "tap@602"}},
        {{0, 100, 200}, {"double@100", "tap@501"}},  // a third release starts a new pair
        {{0, 100, 200, 250}, {"double@100", "double@250"}},
    };
    for (const Case& c : cases) {
        TapDetect taps;
        EXPECT_EQ(releases(taps, c.at), c.want) << c.at.size() << " releases";
    }
}

TEST_F(TapDetectTest, WithoutADoubleActionTheTapIsImmediate) {
    TapDetect taps;
    int n = 0;
    taps.release(owner, [&n] { ++n; });
    EXPECT_EQ(n, 1);
    taps.release(owner, [&n] { ++n; });
    EXPECT_EQ(n, 2);
}

TEST_F(TapDetectTest, NoTapForAnOwnerFreedOrRemovedMeanwhile) {
    TapDetect taps;
    int n = 0;
    taps.release(
        owner, [&n] { ++n; }, [] {});
    owner->queue_free();
    loop.run_for(400, 1);
    EXPECT_EQ(n, 0);

    // Taken out of the tree but still alive.
    auto* other = add_root<Control>();
    TapDetect second;
    second.release(
        other, [&n] { ++n; }, [] {});
    auto kept = SceneTree::instance().root()->remove_child(other);
    loop.run_for(400, 1);
    EXPECT_EQ(n, 0);

    // The detector itself may go first; the owner's tap still comes.
    auto* third = add_root<Control>();
    {
        TapDetect gone;
        gone.release(
            third, [&n] { ++n; }, [] {});
    }
    loop.run_for(400, 1);
    EXPECT_EQ(n, 1);
}
