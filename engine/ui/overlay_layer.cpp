/*
 * Builds the layer around one control that fills it and ignores the pointer; a theme set there
 * serves the content below it.
 */
#include "engine/ui/overlay_layer.h"

#include "engine/ui/control.h"

OverlayLayer::OverlayLayer(int layer, std::string name) : CanvasLayer(layer) {
    set_name(std::move(name));
    _root = add<Control>("OverlayRoot");
    _root->set_anchors_and_offsets_preset(Control::Preset::FULL_RECT);
    _root->set_mouse_filter(Control::MouseFilter::IGNORE);
}

void OverlayLayer::set_theme(std::shared_ptr<Theme> theme) {
    _root->set_theme(std::move(theme));
}
