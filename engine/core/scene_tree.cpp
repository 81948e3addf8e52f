/*
 * Drives each frame in a fixed order: scheduler, processing signal, process walk, fixed steps,
 * then the end-of-frame queues. Nodes register groups and queue their frees here as friends of the
 * class. step() flushes after both walks, so a queued node is skipped by them first and deleted
 * afterwards.
 */
#include "engine/core/scene_tree.h"

#include <algorithm>

#include "engine/core/scheduler.h"

namespace {
constexpr double FIXED_STEP = 1.0 / 60.0;
constexpr int MAX_FIXED_STEPS = 5;
}  // namespace

SceneTree& SceneTree::instance() {
    static SceneTree tree;
    return tree;
}

SceneTree::SceneTree() {
    _root = std::make_unique<Node>("root");
    _root->_propagate_enter(this);
}

void SceneTree::step(double delta) {
    ++_frame;
    Scheduler::instance().step();
    processing.emit(delta);
    _process(_root.get(), delta, true);
    _fixed_acc += delta;
    int steps = 0;
    // Fixed steps consume saved-up time: a delta of 0.04 from an empty accumulator runs two steps
    // and keeps about 0.0067 for the next frame.
    while (_fixed_acc >= FIXED_STEP && steps < MAX_FIXED_STEPS) {
        _fixed(_root.get(), FIXED_STEP, true);
        _fixed_acc -= FIXED_STEP;
        ++steps;
    }
    // After five steps the remaining time is thrown away, so one long frame does not make the
    // following frames catch up. A delta of 0.2 loses about 0.117.
    if (steps == MAX_FIXED_STEPS) _fixed_acc = 0;
    flush();
    frame_ended.emit();
}

void SceneTree::_process(Node* n, double delta, bool parent_can) {
    (void)parent_can;
    // A queued node is skipped with its whole subtree, whereas one that merely may not process
    // still has its children visited, so an ALWAYS child runs under a paused parent.
    if (n->_queued_free) return;
    if (!n->_process_idle && n->_processing && n->can_process()) {
        // A handler may free the node outright (not through queue_free): then its children
        // are gone too.
        const auto alive = n->_life.watch();
        n->process(delta);
        if (alive.expired()) return;
    }
    // The size is read again on each pass because handlers may add children, which then process in
    // this same frame.
    for (size_t i = 0; i < n->_children.size(); ++i)
        _process(n->_children[i].get(), delta, true);
}

void SceneTree::_fixed(Node* n, double delta, bool parent_can) {
    (void)parent_can;
    if (n->_queued_free) return;
    if (!n->_fixed_idle && n->_processing && n->can_process()) {
        const auto alive = n->_life.watch();
        n->fixed_process(delta);
        if (alive.expired()) return;
    }
    for (size_t i = 0; i < n->_children.size(); ++i)
        _fixed(n->_children[i].get(), delta, true);
}

void SceneTree::flush() {
    // Deferred calls may defer more; run those in the same flush, bounded.
    for (int round = 0; round < 100 && !_deferred.empty(); ++round) {
        // The queue is moved out before it runs, because a call may defer another and grow
        // _deferred during the loop. Calls left after 100 rounds wait for the next flush.
        auto calls = std::move(_deferred);
        _deferred.clear();
        for (auto& fn : calls)
            fn();
    }
    for (int round = 0; round < 100 && !_free_queue.empty(); ++round) {
        auto frees = std::move(_free_queue);
        _free_queue.clear();
        for (auto& [node, watch] : frees) {
            if (watch.expired()) continue;  // already gone with a freed ancestor
            if (Node* p = node->parent()) {
                // remove_child runs the exit handlers while the node is still whole; reset() then
                // deletes it.
                p->remove_child(node).reset();
            }
            // A node without a parent is owned by whoever made it; it stays marked.
        }
    }
}

Node* SceneTree::first_in_group(std::string_view group) const {
    auto it = _groups.find(group);
    if (it == _groups.end() || it->second.empty()) return nullptr;
    return it->second.front();
}

std::vector<Node*> SceneTree::nodes_in_group(std::string_view group) const {
    auto it = _groups.find(group);
    return it == _groups.end() ? std::vector<Node*>{} : it->second;
}

void SceneTree::defer(std::function<void()> fn) {
    _deferred.push_back(std::move(fn));
}

void SceneTree::reset() {
    // Coroutines are destroyed before the nodes they may refer to.
    Scheduler::instance().clear();
    auto old = std::move(_root);
    old.reset();
    // The queues are cleared after the nodes are gone, since exit handlers can still add to them.
    _groups.clear();
    _deferred.clear();
    _free_queue.clear();
    _paused = false;
    _fixed_acc = 0;
    _root = std::make_unique<Node>("root");
    _root->_propagate_enter(this);
}

void SceneTree::_join_group(Node* n, const std::string& group) {
    auto& v = _groups[group];
    if (std::find(v.begin(), v.end(), n) == v.end()) v.push_back(n);
}

void SceneTree::_leave_group(Node* n, const std::string& group) {
    auto it = _groups.find(group);
    if (it == _groups.end()) return;
    std::erase(it->second, n);
}

void SceneTree::_queue_free(Node* n) {
    // The weak reference lets flush() see that the node has died without touching the raw pointer.
    _free_queue.emplace_back(n, n->lifetime().watch());
}
