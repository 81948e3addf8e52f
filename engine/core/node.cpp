/*
 * Keeps parent links, tree membership and group lists in step as nodes are attached, moved and
 * removed. add_child sends entry down a new subtree and remove_child sends exit, while SceneTree
 * holds the group registry and the queues that queue_free and call_deferred fill. A node's _tree
 * is set on entry and cleared at the end of exit, and the group methods use it to decide whether
 * the registry must be told.
 */
#include "engine/core/node.h"

#include <algorithm>

#include "engine/core/scene_tree.h"

Node::~Node() {
    // Tasks first: their frames may refer to this node and its children.
    _tasks.clear();
    // A node detached by remove_child has already left the tree, so exit does not run twice. Here
    // the derived part is already destroyed, so this node's own exit_tree() call reaches the base
    // version.
    if (_tree) _propagate_exit();
    _children.clear();
}

Node* Node::add_child(std::unique_ptr<Node> child) {
    if (!child) return nullptr;
    Node* raw = child.get();
    if (raw->_parent) {
        Log::error("Node: add_child of a node that already has a parent");
        return nullptr;
    }
    raw->_parent = this;
    _children.push_back(std::move(child));
    // The parent link and the place in _children are set before entry, so enter_tree() and ready()
    // can use them.
    if (_tree) raw->_propagate_enter(_tree);
    return raw;
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
    auto it = std::find_if(_children.begin(), _children.end(),
                           [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
    if (it == _children.end()) return nullptr;
    std::unique_ptr<Node> out = std::move(*it);
    _children.erase(it);
    // Exit runs while _parent is still set, so exit handlers can still reach the former parent,
    // though its list no longer holds the child.
    if (out->_tree) out->_propagate_exit();
    out->_parent = nullptr;
    return out;
}

void Node::move_child(Node* child, int index) {
    auto it = std::find_if(_children.begin(), _children.end(),
                           [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
    if (it == _children.end()) return;
    std::unique_ptr<Node> held = std::move(*it);
    _children.erase(it);
    const int n = static_cast<int>(_children.size());
    // The index counts positions after the child was taken out: in A, B, C, D, moving A to 2 gives
    // B, C, A, D. A negative index means the end.
    if (index < 0 || index > n) index = n;
    _children.insert(_children.begin() + index, std::move(held));
}

void Node::move_to_end() {
    if (_parent) _parent->move_child(this, -1);
}

int Node::index_in_parent() const {
    if (!_parent) return -1;
    for (size_t i = 0; i < _parent->_children.size(); ++i) {
        if (_parent->_children[i].get() == this) return static_cast<int>(i);
    }
    return -1;
}

Node* Node::find_child(std::string_view name, bool recursive) const {
    for (const auto& c : _children) {
        // Direct children are compared before any subtree is searched, so a direct match wins over
        // a deeper one under an earlier sibling.
        if (c->_name == name) return c.get();
    }
    if (!recursive) return nullptr;
    for (const auto& c : _children) {
        if (Node* f = c->find_child(name, true)) return f;
    }
    return nullptr;
}

Node* Node::get_node(std::string_view path) const {
    const Node* cur = this;
    while (cur && !path.empty()) {
        const size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts are skipped, so "a//b" equals "a/b" and a leading slash still starts at this
        // node. An empty path returns the node itself.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->_parent;
            continue;
        }
        cur = cur->find_child(part, false);
    }
    return const_cast<Node*>(cur);
}

void Node::add_to_group(const std::string& group) {
    if (is_in_group(group)) return;
    _groups.push_back(group);
    // Outside the tree just the name is kept; _propagate_enter registers it later.
    if (_tree) _tree->_join_group(this, group);
}

void Node::remove_from_group(const std::string& group) {
    auto it = std::find(_groups.begin(), _groups.end(), group);
    if (it == _groups.end()) return;
    _groups.erase(it);
    if (_tree) _tree->_leave_group(this, group);
}

bool Node::is_in_group(std::string_view group) const {
    return std::find(_groups.begin(), _groups.end(), group) != _groups.end();
}

void Node::queue_free() {
    if (_queued_free) return;
    _queued_free = true;
    SceneTree::instance()._queue_free(this);
}

void Node::call_deferred(std::function<void()> fn) {
    // The weak reference is tested when the call runs, not when it is queued, so a node freed in
    // between drops the call.
    SceneTree::instance().defer([w = _life.watch(), fn = std::move(fn)] {
        if (!w.expired()) fn();
    });
}

void Node::start(Task<void> task) {
    // Finished tasks are dropped here, so the list does not grow with each task ever started.
    _prune_tasks();
    if (!task.done()) _tasks.push_back(std::move(task));
}

void Node::_prune_tasks() {
    std::erase_if(_tasks, [](const Task<void>& t) { return t.done(); });
}

bool Node::can_process() const {
    if (!_tree || !_tree->paused()) return true;
    for (const Node* n = this; n; n = n->_parent) {
        // The nearest node upwards whose mode is not INHERIT decides; if there is none, the node
        // pauses.
        if (n->_process_mode == ProcessMode::ALWAYS) return true;
        if (n->_process_mode == ProcessMode::PAUSABLE) return false;
    }
    return false;
}

void Node::_propagate_enter(SceneTree* tree) {
    _tree = tree;
    // Groups are joined before enter_tree(), so handlers can already find this node through them.
    for (const auto& g : _groups)
        tree->_join_group(this, g);
    enter_tree();
    tree_entered.emit();
    for (size_t i = 0; i < _children.size(); ++i)
        _children[i]->_propagate_enter(tree);
    // A handler may have taken the node out of the tree again, hence the second look at _tree. The
    // flag is set before ready() so that re-entry from inside it cannot call it twice.
    if (!_was_ready && _tree) {
        _was_ready = true;
        ready();
    }
}

void Node::_propagate_exit() {
    // Children leave last to first and before their parent, the reverse of entry.
    for (size_t i = _children.size(); i-- > 0;)
        _children[i]->_propagate_exit();
    tree_exiting.emit();
    exit_tree();
    if (_tree) {
        for (const auto& g : _groups)
            _tree->_leave_group(this, g);
    }
    _tree = nullptr;
}
