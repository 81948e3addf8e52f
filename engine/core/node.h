#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/lifetime.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"

class SceneTree;

// A node of the scene tree: named children, groups, per-frame processing, deferred calls and
// deferred freeing. A node owns its children and the tasks started on its behalf; freeing it
// frees them (tasks never resume) and ends its lifetime, which disconnects signals bound to it.
class Node {
  public:
    enum class ProcessMode { INHERIT, PAUSABLE, ALWAYS };
    // What the frame's draw lists do with the node; set once by the drawing classes so that the
    // walk over the tree each frame needs no type tests.
    enum class DrawRole : unsigned char { NONE, ITEM, LIGHT, LAYER, MODULATE };

    Node() = default;
    explicit Node(std::string name) : _name(std::move(name)) {}
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return _name; }
    void set_name(std::string name) { _name = std::move(name); }
    Node* parent() const { return _parent; }
    SceneTree* tree() const { return _tree; }
    bool is_inside_tree() const { return _tree != nullptr; }
    const Lifetime& lifetime() const { return _life; }

    // Adds a child at the end and returns it; the node takes ownership.
    Node* add_child(std::unique_ptr<Node> child);
    // Constructs a child of type T in place and returns it.
    template <class T, class... A>
    T* add(A&&... args) {
        auto p = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = p.get();
        add_child(std::move(p));
        return raw;
    }
    // Detaches a child and hands its ownership back (nullptr when it is not a child).
    std::unique_ptr<Node> remove_child(Node* child);
    // Moves a child to the given index (clamped); the last index draws and processes last.
    void move_child(Node* child, int index);
    // Moves this node to the end of its parent's children.
    void move_to_end();
    int index_in_parent() const;
    size_t child_count() const { return _children.size(); }
    Node* child(size_t i) const { return i < _children.size() ? _children[i].get() : nullptr; }
    const std::vector<std::unique_ptr<Node>>& children() const { return _children; }

    // The first descendant with this name (children first, then deeper), or nullptr.
    Node* find_child(std::string_view name, bool recursive = true) const;
    template <class T>
    T* find_child_as(std::string_view name, bool recursive = true) const {
        return dynamic_cast<T*>(find_child(name, recursive));
    }
    // Follows a path of child names separated by "/" (".." is the parent), or nullptr.
    Node* get_node(std::string_view path) const;

    void add_to_group(const std::string& group);
    void remove_from_group(const std::string& group);
    bool is_in_group(std::string_view group) const;
    const std::vector<std::string>& groups() const { return _groups; }

    // Frees this node at the end of the frame (once); its children go with it.
    void queue_free();
    bool is_queued_for_deletion() const { return _queued_free; }
    // Runs fn at the end of the frame while this node still lives.
    void call_deferred(std::function<void()> fn);
    // Keeps a task running on behalf of this node: it is destroyed with the node.
    void start(Task<void> task);

    void set_process_mode(ProcessMode mode) { _process_mode = mode; }
    ProcessMode process_mode() const { return _process_mode; }
    DrawRole draw_role() const { return _draw_role; }
    // Whether this node processes while the tree is paused.
    bool can_process() const;
    void set_processing(bool on) { _processing = on; }
    bool is_processing() const { return _processing; }

    // Called every frame while inside the tree and allowed to process. A crowded scene is
    // mostly nodes without either step, so the base ones mark the node and the tree stops
    // calling it: an override must therefore not call these base steps.
    virtual void process(double /*delta*/) { _process_idle = true; }
    // Called at the fixed rate (60 per second) while inside the tree.
    virtual void fixed_process(double /*delta*/) { _fixed_idle = true; }
    // Called once, the first time the node enters the tree, after its children.
    virtual void ready() {}
    // Called on every entry into the tree (before children) and every exit (after children).
    virtual void enter_tree() {}
    virtual void exit_tree() {}

    Signal<> tree_entered;
    Signal<> tree_exiting;

  protected:
    DrawRole _draw_role = DrawRole::NONE;

  private:
    friend class SceneTree;
    void _propagate_enter(SceneTree* tree);
    void _propagate_exit();
    void _prune_tasks();

    std::string _name;
    Node* _parent = nullptr;
    SceneTree* _tree = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::string> _groups;
    std::vector<Task<void>> _tasks;
    ProcessMode _process_mode = ProcessMode::INHERIT;
    bool _processing = true;
    // Set by the base steps: the node's class has no step of that kind.
    bool _process_idle = false;
    bool _fixed_idle = false;
    bool _queued_free = false;
    bool _was_ready = false;
    Lifetime _life;
};
