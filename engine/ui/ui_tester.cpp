#include "engine/ui/ui_tester.h"

#include "engine/core/scene_tree.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_root.h"

namespace {
Node* tree_root(Node* root) {
    return root ? root : SceneTree::instance().root();
}

template <class F>
void walk(Node* n, F&& visit) {
    for (const auto& c : n->children()) {
        if (auto* item = dynamic_cast<CanvasItem*>(c.get()); item && !item->is_visible()) continue;
        if (auto* ctl = dynamic_cast<Control*>(c.get())) {
            if (!visit(ctl)) return;
        }
        walk(c.get(), visit);
    }
}

bool shows(const Control* c, std::string_view text) {
    const std::string own = c->text_for_search();
    if (own.empty()) return false;
    return own == text || c->tr(own) == text;
}
}  // namespace

Control* UiTester::find_by_name(std::string_view name, Node* root) {
    Control* found = nullptr;
    std::vector<Node*> stack{tree_root(root)};
    while (!stack.empty() && !found) {
        Node* n = stack.back();
        stack.pop_back();
        const auto& kids = n->children();
        for (const auto& k : kids) {
            if (k->name() == name) {
                if (auto* c = dynamic_cast<Control*>(k.get())) {
                    found = c;
                    break;
                }
            }
        }
        for (size_t i = kids.size(); i-- > 0;)
            stack.push_back(kids[i].get());
    }
    return found;
}

Control* UiTester::find_by_text(std::string_view text, Node* root) {
    UiRoot::instance().update_layout();
    Control* found = nullptr;
    walk(tree_root(root), [&](Control* c) {
        if (shows(c, text)) {
            found = c;
            return false;
        }
        return true;
    });
    return found;
}

std::vector<Control*> UiTester::find_all_by_text(std::string_view text, Node* root) {
    std::vector<Control*> out;
    walk(tree_root(root), [&](Control* c) {
        if (shows(c, text)) out.push_back(c);
        return true;
    });
    return out;
}

std::vector<std::string> UiTester::texts(Node* root) {
    std::vector<std::string> out;
    walk(tree_root(root), [&](Control* c) {
        if (std::string t = c->text_for_search(); !t.empty()) out.push_back(std::move(t));
        return true;
    });
    return out;
}

Vec2 UiTester::centre(const Control* c) {
    UiRoot::instance().update_layout();
    return c->screen_transform().xform(c->size() * 0.5f);
}

void UiTester::move_to(Vec2 p) {
    UiRoot& ui = UiRoot::instance();
    ui.feed(InputEvent::mouse_motion(p, p - ui.pointer_position(), 0));
}

void UiTester::hover(Control* c) {
    move_to(centre(c));
}

void UiTester::click_at(Vec2 p, MouseButton button) {
    UiRoot& ui = UiRoot::instance();
    move_to(p);
    ui.feed(InputEvent::mouse_button(p, button, true));
    ui.feed(InputEvent::mouse_button(p, button, false, 0));
}

bool UiTester::click(Control* c, MouseButton button) {
    if (!c || !c->is_inside_tree() || !c->is_visible_in_tree()) return false;
    UiRoot& ui = UiRoot::instance();
    const Vec2 p = centre(c);
    Control* top = ui.control_at(p);
    bool reachable = false;
    for (const Node* n = top; n; n = n->parent()) {
        if (n == c) reachable = true;
    }
    // A control that lets the pointer through is reached through its parents' hit.
    if (!reachable && top) {
        for (const Node* n = c; n; n = n->parent()) {
            if (n == top) reachable = true;
        }
    }
    if (!reachable) return false;
    click_at(p, button);
    return true;
}

bool UiTester::type_text(Control* field, std::string_view text) {
    UiRoot& ui = UiRoot::instance();
    if (!field->has_focus() && !click(field)) return false;
    if (!field->has_focus()) return false;
    ui.feed(InputEvent::text_input(std::string(text)));
    return true;
}

void UiTester::press_key(Key key, int mods) {
    UiRoot& ui = UiRoot::instance();
    ui.feed(InputEvent::key_event(key, true, mods));
    ui.feed(InputEvent::key_event(key, false, mods));
}

void UiTester::drag(Vec2 from, Vec2 to, int steps) {
    UiRoot& ui = UiRoot::instance();
    move_to(from);
    ui.feed(InputEvent::mouse_button(from, MouseButton::LEFT, true));
    const int mask = InputEvent::mask_of(MouseButton::LEFT);
    Vec2 last = from;
    steps = steps < 1 ? 1 : steps;
    for (int i = 1; i <= steps; ++i) {
        const Vec2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
        ui.feed(InputEvent::mouse_motion(p, p - last, mask));
        last = p;
    }
    ui.feed(InputEvent::mouse_button(to, MouseButton::LEFT, false, 0));
}

void UiTester::drag(Control* from, Control* to, int steps) {
    drag(centre(from), centre(to), steps);
}
