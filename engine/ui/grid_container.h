#pragma once
#include "engine/ui/container.h"

// Children in rows of a fixed number of columns. Each column is as wide as its widest child,
// each row as tall as its tallest; columns holding a horizontally expanding child (rows holding
// a vertically expanding one) share the free space equally. Gaps "h_separation" and
// "v_separation".
class GridContainer : public Container {
  public:
    explicit GridContainer(int columns = 1);

    void set_columns(int columns);
    int columns() const { return _columns; }
    // Sets both gaps on this grid.
    void set_separation(float h, float v);

    ThemeKinds theme_kinds() const override { return {{"GridContainer"}, 1}; }

  protected:
    Vec2 _minimum_size() const override;
    void _sort() override;

  private:
    struct Lines {
        std::vector<float> cols, rows;
        std::vector<bool> col_expand, row_expand;
    };
    Lines _measure(const std::vector<Control*>& kids) const;

    int _columns = 1;
};
