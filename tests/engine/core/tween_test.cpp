/*
 * Checks tweens by stepping a TestLoop through frames of known length and comparing the moved
 * values with figures worked out by hand. A tween is built as a list of steps, does nothing until
 * the first frame, then runs its steps in order or in parallel groups, passing time left over from
 * one step to the next. The tests also cover how it ends: by finishing, by kill, or through the
 * loss of its owner, and what a task awaiting it is told.
 */
#include "engine/core/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/scene_tree.h"
#include "engine/core/scheduler.h"
#include "tests/support/test_loop.h"

namespace {

// A stand-in for a drawn node: the properties tweens usually move.
class Prop : public Node {
  public:
    using Node::Node;
    Vec2 position() const { return _position; }
    void set_position(Vec2 p) { _position = p; }
    Color modulate() const { return _modulate; }
    void set_modulate(const Color& c) { _modulate = c; }
    float opacity() const { return _opacity; }
    void set_opacity(float o) { _opacity = o; }

  private:
    Vec2 _position;
    Color _modulate;
    float _opacity = 1.0f;
};

Node* root() {
    return SceneTree::instance().root();
}

// The result stays at the caller's start value, -1 in these tests, until the await ends; then 1
// means finished and 0 means stopped early. The tween handle is taken by value, so the suspended
// task holds its own.
Task<void> await_tween(TweenPtr t, int* result) {
    const bool ok = co_await *t;
    *result = ok ? 1 : 0;
}

}  // namespace

TEST(Tween, EveryEasingGivesItsValuesAtQuarterSeconds) {
    struct Case {
        Ease ease;
        const char* name;
        double at[4];  // after 0.25, 0.5, 0.75 and 1 s of a 0 -> 100 step of 1 s
    };
    // The figures are 100 times the curve at t. For quad out at t = 0.25 that is 1 - 0.75 * 0.75 =
    // 0.4375, so 43.75; cubic out gives 1 - 0.421875 = 0.578125, so 57.8125.
    const Case cases[] = {
        {Ease::LINEAR, "linear", {25, 50, 75, 100}},
        {Ease::SINE_IN, "sine in", {7.61205, 29.28932, 61.73166, 100}},
        {Ease::SINE_OUT, "sine out", {38.26834, 70.71068, 92.38795, 100}},
        {Ease::SINE_IN_OUT, "sine in-out", {14.64466, 50, 85.35534, 100}},
        {Ease::QUAD_IN, "quad in", {6.25, 25, 56.25, 100}},
        {Ease::QUAD_OUT, "quad out", {43.75, 75, 93.75, 100}},
        {Ease::QUAD_IN_OUT, "quad in-out", {12.5, 50, 87.5, 100}},
        {Ease::CUBIC_OUT, "cubic out", {57.8125, 87.5, 98.4375, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestLoop loop;
        Node* owner = root()->add<Node>("owner");
        // -1 lies outside the 0 to 100 range, so a setter call made too early would show.
        double value = -1;
        auto t = Tween::create(owner);
        t->tween_method<double>([&](double v) { value = v; }, 0.0, 100.0, 1.0).set_ease(c.ease);
        EXPECT_EQ(value, -1) << "nothing moves before the first frame";
        for (double expected : c.at) {
            loop.frame(250);
            EXPECT_NEAR(value, expected, 1e-4);
        }
        EXPECT_FALSE(t->is_running());
    }
}

TEST(Tween, SequenceStartsEachStepWhereThePreviousEndedAndCarriesLeftoverTime) {
    TestLoop loop;
    Prop* p = root()->add<Prop>("prop");
    std::vector<std::string> log;
    auto t = Tween::create(p);
    t->tween_property(p, &Prop::position, &Prop::set_position, Vec2{10, 0}, 1.0);
    t->callback([&] { log.push_back("turn"); });
    // A property step takes its start from the getter when it begins, not when it is added. Here
    // it starts from (10, 0), so x stays at 10; a start of (0, 0) read while building would make x
    // move as well.
    t->tween_property(p, &Prop::position, &Prop::set_position, Vec2{10, 20}, 1.0)
        .set_ease(Ease::QUAD_IN);
    t->interval(0.5);
    t->callback([&] { log.push_back("end"); });
    int finished = 0;
    t->finished.connect([&] { ++finished; });

    loop.frame(500);
    EXPECT_EQ(p->position(), (Vec2{5, 0}));
    loop.frame(750);  // 1.25 s: the first step ended at 1.0, the second has run 0.25 s
    EXPECT_EQ(log, (std::vector<std::string>{"turn"}));
    EXPECT_FLOAT_EQ(p->position().x, 10);
    // Quad in at a quarter of the way is 0.0625, so y is 20 * 0.0625 = 1.25.
    EXPECT_FLOAT_EQ(p->position().y, 20 * 0.25 * 0.25);
    loop.frame(750);  // 2.0 s: second step done, the interval runs
    EXPECT_EQ(p->position(), (Vec2{10, 20}));
    EXPECT_TRUE(t->is_running());
    EXPECT_EQ(finished, 0);
    // At 2.5 s the interval ends. The callback behind it takes no time, so it runs and the tween
    // finishes in this same frame.
    loop.frame(500);
    EXPECT_EQ(log, (std::vector<std::string>{"turn", "end"}));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(t->is_running());
    loop.run_for(500);
    EXPECT_EQ(finished, 1);
}

TEST(Tween, ParallelStepsShareAStartAndColoursMayGoAboveOne) {
    TestLoop loop;
    Prop* p = root()->add<Prop>("prop");
    float volume = -60;
    auto t = Tween::create(p);
    t->tween_property(p, &Prop::modulate, &Prop::set_modulate, Color(3, 2, 1, 1), 1.0);
    // parallel() lets the next step share the start of the one before it. Without it the step
    // would wait for the colour to finish.
    t->parallel().tween_property(p, &Prop::opacity, &Prop::set_opacity, 0.0f, 0.5);
    t->parallel()
        .tween_method<float>([&](float v) { volume = v; }, -60.0f, 0.0f, 1.0)
        .set_delay(0.5);
    // With no parallel() in front, this step opens a new group and waits for the whole group
    // above.
    t->tween_method<float>([&](float v) { volume = v; }, 0.0f, -10.0f, 1.0);

    loop.frame(250);
    // Red goes from 1 to 3, so a quarter of the way is 1 + 2 * 0.25 = 1.5.
    EXPECT_NEAR(p->modulate().r, 1.5, 1e-5);
    EXPECT_NEAR(p->opacity(), 0.5, 1e-5);
    EXPECT_FLOAT_EQ(volume, -60) << "the delayed step has not begun";
    loop.frame(500);
    EXPECT_NEAR(p->modulate().r, 2.5, 1e-5);
    EXPECT_NEAR(p->modulate().g, 1.75, 1e-5);
    EXPECT_FLOAT_EQ(p->opacity(), 0);
    // At 0.75 s the delayed step has run 0.25 s of its 1 s: -60 + 60 * 0.25 = -45.
    EXPECT_NEAR(volume, -45, 1e-4);
    loop.frame(750);  // 1.5 s: the group (longest member 0.5 + 1.0) has just ended
    EXPECT_EQ(p->modulate(), Color(3, 2, 1, 1));
    EXPECT_NEAR(volume, 0, 1e-4);
    loop.frame(500);
    EXPECT_NEAR(volume, -5, 1e-4);
}

TEST(Tween, SetParallelRunsEveryStepTogetherUntilChain) {
    TestLoop loop;
    double a = 0, b = 0, c = 0;
    auto t = Tween::create(root());
    t->set_parallel();
    t->tween_method<double>([&](double v) { a = v; }, 0, 1, 1.0);
    t->tween_method<double>([&](double v) { b = v; }, 0, 1, 1.0);
    // chain() closes the parallel group, so this step begins at 1.0 s and is halfway at 1.5 s.
    t->chain().tween_method<double>([&](double v) { c = v; }, 0, 1, 1.0);
    loop.frame(500);
    EXPECT_DOUBLE_EQ(a, 0.5);
    EXPECT_DOUBLE_EQ(b, 0.5);
    EXPECT_DOUBLE_EQ(c, 0);
    loop.frame(1000);
    EXPECT_DOUBLE_EQ(c, 0.5);
}

TEST(Tween, EndlessLoopRunsUntilKilledAndAWaiterLearnsItWasKilled) {
    TestLoop loop;
    Node* owner = root()->add<Node>("owner");
    int ticks = 0;
    double y = 0;
    auto t = Tween::create(owner);
    // Zero means no limit on the number of passes.
    t->set_loops(0);
    t->tween_method<double>([&](double v) { y = v; }, -69, -73, 0.6).set_ease(Ease::SINE_IN_OUT);
    t->tween_method<double>([&](double v) { y = v; }, -73, -69, 0.6).set_ease(Ease::SINE_IN_OUT);
    t->callback([&] { ++ticks; });
    int result = -1;
    owner->start(await_tween(t, &result));

    // One pass lasts 0.6 + 0.6 = 1.2 s, so the fifth ends at 6.0 s and the sixth is under way at
    // 6.1 s.
    loop.run_for(6100, 100);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(t->loops_done(), 5);
    EXPECT_TRUE(t->is_running());
    EXPECT_EQ(result, -1);
    t->kill();
    // kill leaves the value where it was; it does not jump to the end of the step.
    const double held = y;
    loop.run_for(2000, 100);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(y, held);
    EXPECT_EQ(result, 0);
}

TEST(Tween, FiniteLoopsFinishAndTheWaiterResumesWithTrue) {
    TestLoop loop;
    int calls = 0;
    auto t = Tween::create(root());
    t->set_loops(3);
    t->interval(0.1);
    t->callback([&] { ++calls; });
    int result = -1;
    Scheduler::instance().spawn(await_tween(t, &result));
    loop.run_for(1000, 50);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(result, 1);
}

TEST(Tween, EndlessLoopOfInstantStepsGivesTheFrameBack) {
    TestLoop loop;
    int calls = 0;
    auto t = Tween::create(root());
    t->set_loops(0);
    t->callback([&] { ++calls; });
    loop.run_for(160, 16);
    // A pass that takes no time would repeat without end inside one frame, so the tween must yield
    // after it: 160 ms in frames of 16 ms gives 10 passes.
    EXPECT_EQ(calls, 10);  // one pass per frame
    t->kill();
}

TEST(Tween, DiesWithItsOwnerWithoutFinishing) {
    TestLoop loop;
    Prop* p = root()->add<Prop>("prop");
    auto t = Tween::create(p);
    float seen = 0;
    t->tween_method<float>([&](float v) { seen = v; }, 0, 10, 1.0);
    int finished = 0;
    t->finished.connect([&] { ++finished; });
    int result = -1;
    // The waiter is spawned on the scheduler and not on p, so it survives the freeing of p and can
    // record the outcome.
    Scheduler::instance().spawn(await_tween(t, &result));
    loop.frame(500);
    EXPECT_FLOAT_EQ(seen, 5);
    p->queue_free();
    loop.frame(16);  // still moves in this frame; freed at its end
    const float held = seen;
    loop.run_for(1000);
    EXPECT_FLOAT_EQ(seen, held);
    EXPECT_FALSE(t->is_running());
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(result, 0);
}

TEST(Tween, SetterThatFreesTheOwnerStopsTheTweenAtOnce) {
    TestLoop loop;
    Prop* p = root()->add<Prop>("prop");
    int after = 0;
    auto t = Tween::create(p);
    // The owner is destroyed from inside a step. The next step would be due in the same frame, so
    // the tween must look at its owner again between steps.
    t->callback([p] { root()->remove_child(p).reset(); });
    t->callback([&] { ++after; });
    loop.frame(16);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(t->is_running());
}

TEST(Tween, StepOnAnotherNodeIsSkippedOnceThatNodeIsGone) {
    TestLoop loop;
    Prop* target = root()->add<Prop>("target");
    int calls = 0;
    // With no owner the tween itself lives on; only the first step depends on the target node.
    auto t = Tween::create(nullptr);
    t->tween_property(target, &Prop::opacity, &Prop::set_opacity, 0.0f, 1.0);
    t->callback([&] { ++calls; });
    loop.frame(500);
    EXPECT_FLOAT_EQ(target->opacity(), 0.5);
    root()->remove_child(target).reset();
    loop.run_for(1000);
    // Losing the target skips that step alone, and the callback after it still runs.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(t->is_running());
}

TEST(Tween, PausedTreeHoldsAPausableOwnersTween) {
    TestLoop loop;
    Node* pausable = root()->add<Node>("pausable");
    pausable->set_process_mode(Node::ProcessMode::PAUSABLE);
    Node* always = root()->add<Node>("always");
    always->set_process_mode(Node::ProcessMode::ALWAYS);
    double a = 0, b = 0;
    // The returned handle is dropped at once and the tween still runs, so callers need not keep
    // it.
    Tween::create(pausable)->tween_method<double>([&](double v) { a = v; }, 0, 1, 1.0);
    Tween::create(always)->tween_method<double>([&](double v) { b = v; }, 0, 1, 1.0);
    loop.frame(250);
    SceneTree::instance().set_paused(true);
    loop.frame(250);
    EXPECT_DOUBLE_EQ(a, 0.25);
    EXPECT_DOUBLE_EQ(b, 0.5);
    SceneTree::instance().set_paused(false);
    loop.frame(250);
    // The first frame after the pause already counts in full: 0.25 + 0.25. A Timer spends that
    // frame on resynchronising.
    EXPECT_DOUBLE_EQ(a, 0.5);
}

TEST(Tween, EmptyTweenFinishesOnItsFirstFrameAndLateStepsAreRefused) {
    TestLoop loop;
    auto t = Tween::create(root());
    int finished = 0;
    t->finished.connect([&] { ++finished; });
    loop.frame(16);
    EXPECT_EQ(finished, 1);
    double v = 0;
    // The step would set v to between 1 and 2, so a v of 0 shows that it never ran.
    t->tween_method<double>([&](double x) { v = x; }, 1, 2, 0.1);
    loop.run_for(500);
    EXPECT_EQ(v, 0);
}
