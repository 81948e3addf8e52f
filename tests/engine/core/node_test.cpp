#include "engine/core/node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "tests/support/test_loop.h"

namespace {
struct Probe : Node {
    Probe(std::string n, std::vector<std::string>* log) : Node(std::move(n)), log(log) {}
    ~Probe() override { log->push_back("free " + name()); }
    void ready() override { log->push_back("ready " + name()); }
    void process(double) override { log->push_back("process " + name()); }
    std::vector<std::string>* log;
};
}  // namespace

TEST(Node, QueuedFreeHappensAtTheEndOfTheFrame) {
    std::vector<std::string> log;  // outlives the tree, whose nodes write to it
    TestLoop loop;
    Node* root = SceneTree::instance().root();
    auto* a = root->add<Probe>("a", &log);
    a->add<Probe>("a1", &log);
    log.clear();
    a->queue_free();
    a->queue_free();  // twice is once
    EXPECT_NE(root->find_child("a"), nullptr);
    loop.frame();
    EXPECT_EQ(root->find_child("a"), nullptr);
    // It still processed in the frame it was queued? No: a queued node is skipped.
    EXPECT_EQ(log, (std::vector<std::string>{"free a", "free a1"}));
}

TEST(Node, ReadyAfterChildrenAndProcessInTreeOrder) {
    std::vector<std::string> log;  // outlives the tree, whose nodes write to it
    TestLoop loop;
    auto holder = std::make_unique<Probe>("p", &log);
    holder->add<Probe>("c1", &log);
    holder->add<Probe>("c2", &log);
    Node* p = SceneTree::instance().root()->add_child(std::move(holder));
    EXPECT_EQ(log, (std::vector<std::string>{"ready c1", "ready c2", "ready p"}));
    log.clear();
    p->find_child("c1")->move_to_end();
    loop.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"process p", "process c2", "process c1"}));
}

TEST(Node, GroupsFindTheirFirstMemberAndForgetFreedNodes) {
    TestLoop loop;
    Node* root = SceneTree::instance().root();
    Node* a = root->add<Node>("a");
    Node* b = root->add<Node>("b");
    b->add_to_group("notify_feed");
    a->add_to_group("notify_feed");
    EXPECT_EQ(SceneTree::instance().first_in_group("notify_feed"), b);
    b->queue_free();
    loop.frame();
    EXPECT_EQ(SceneTree::instance().first_in_group("notify_feed"), a);
    EXPECT_EQ(SceneTree::instance().first_in_group("nothing"), nullptr);
}

TEST(Node, PathsAndDeferredCalls) {
    TestLoop loop;
    Node* root = SceneTree::instance().root();
    Node* hud = root->add<Node>("hud");
    Node* bar = hud->add<Node>("bar");
    EXPECT_EQ(root->get_node("hud/bar"), bar);
    EXPECT_EQ(bar->get_node("../bar"), bar);
    EXPECT_EQ(root->get_node("hud/none"), nullptr);
    int calls = 0;
    bar->call_deferred([&] { ++calls; });
    hud->call_deferred([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    bar->queue_free();
    loop.frame();
    EXPECT_EQ(calls, 2);  // deferred calls run before the frees of the same frame
    hud->call_deferred([&] { ++calls; });
    hud->queue_free();
    SceneTree::instance().flush();
    EXPECT_EQ(calls, 3);
}

TEST(Node, PausedTreeProcessesOnlyAlwaysNodes) {
    std::vector<std::string> log;  // outlives the tree, whose nodes write to it
    TestLoop loop;
    Node* root = SceneTree::instance().root();
    root->add<Probe>("game", &log);
    auto* menu = root->add<Probe>("menu", &log);
    menu->set_process_mode(Node::ProcessMode::ALWAYS);
    log.clear();
    SceneTree::instance().set_paused(true);
    loop.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"process menu"}));
}

namespace {
struct FixedProbe : Node {
    explicit FixedProbe(int* steps) : steps(steps) {}
    void fixed_process(double) override { ++*steps; }
    int* steps;
};
}  // namespace

// Nodes without a step of their own stop being called, but never take their children's steps,
// or a node's other kind of step, with them; nor does a frame skipped while paused count.
TEST(Node, StepsReachEveryNodeWithOneUnderNodesWithout) {
    std::vector<std::string> log;  // outlives the tree, whose nodes write to it
    TestLoop loop;
    Node* root = SceneTree::instance().root();
    Node* plain = root->add<Node>("plain");
    plain->add<Node>("inner")->add<Probe>("leaf", &log);
    auto* held = plain->add<Probe>("held", &log);
    int steps = 0;
    plain->add<FixedProbe>(&steps);
    SceneTree::instance().set_paused(true);
    loop.frame();
    SceneTree::instance().set_paused(false);
    log.clear();
    for (int f = 0; f < 3; ++f) {
        const int before = steps;
        loop.frame(20);  // longer than a fixed step
        EXPECT_GT(steps, before);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"process leaf", "process held", "process leaf",
                                             "process held", "process leaf", "process held"}));
    // A node moved under another keeps stepping.
    log.clear();
    root->add_child(plain->remove_child(held));
    loop.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"process leaf", "process held"}));
}
