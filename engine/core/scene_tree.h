#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"

// The one tree of nodes the main loop runs: its root, the groups of the nodes inside it, the
// paused state, and the end-of-frame queues of deferred calls and frees.
class SceneTree {
  public:
    static SceneTree& instance();

    Node* root() const { return _root.get(); }

    // One frame: scheduler work (woken tasks, timers), `processing`, process(delta) over the
    // tree in order, fixed steps, then deferred calls and frees.
    void step(double delta);
    // The end-of-frame work alone: deferred calls, then queued frees.
    void flush();

    void set_paused(bool paused) { _paused = paused; }
    bool paused() const { return _paused; }
    uint64_t frame() const { return _frame; }

    // The first node of the group in joining order, or nullptr.
    Node* first_in_group(std::string_view group) const;
    std::vector<Node*> nodes_in_group(std::string_view group) const;

    // Queues fn for the end of the frame (bound to nothing: see Node::call_deferred).
    void defer(std::function<void()> fn);

    // Emitted every frame before the nodes process (tweens and other per-frame services).
    Signal<double> processing;
    // Emitted at the end of each frame after frees.
    Signal<> frame_ended;

    // Frees every node and forgets all state (tests and shutdown).
    void reset();

  private:
    friend class Node;
    SceneTree();
    void _join_group(Node* n, const std::string& group);
    void _leave_group(Node* n, const std::string& group);
    void _queue_free(Node* n);
    void _process(Node* n, double delta, bool parent_can);
    void _fixed(Node* n, double delta, bool parent_can);

    std::unique_ptr<Node> _root;
    std::map<std::string, std::vector<Node*>, std::less<>> _groups;
    std::vector<std::function<void()>> _deferred;
    std::vector<std::pair<Node*, std::weak_ptr<void>>> _free_queue;
    bool _paused = false;
    uint64_t _frame = 0;
    double _fixed_acc = 0;
};
