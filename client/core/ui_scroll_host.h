#pragma once
#include "client/core/touch_scroll_host.h"

// The interface toolkit as the touch scroll service sees it: its controls, scroll areas and
// bars, drag and drop and event injection, plus the hook on the interface root that shows the
// service every event before the controls and tells it when they have had it. One for the run.
class UiScrollHost : public TouchScrollHost {
  public:
    static UiScrollHost& instance();

    // Hooks into the interface root and becomes the scroll service's host.
    void install();
    // Removes the hook; the service has no host any more.
    void uninstall();

    Control control_at(Vec2 point) const override;
    Control parent(Control c) const override;
    std::weak_ptr<void> watch(Control c) const override;
    bool is_scroll_bar(Control c) const override;
    bool is_scroll_area(Control c) const override;
    bool has_drag_ok(Control c) const override;
    std::vector<Control> scroll_areas() const override;
    Area area(Control scroll_area) const override;
    void set_offset(Control scroll_area, bool vertical, int offset) override;
    void cancel_drag_and_drop() override;
    void inject(const TouchPointer& e) override;

  private:
    UiScrollHost() = default;
    int _hook = 0;
};
