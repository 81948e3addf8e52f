/*
 * Stores the drawing settings of an item and stamps them with a new version number on each change,
 * even when the value set equals the old one.
 */
#include "engine/render/material.h"

#include <atomic>

uint64_t Material::_next_version() {
    static std::atomic<uint64_t> counter{0};
    // Atomic, so materials made on different threads still get distinct numbers. The first is 1,
    // so 0 can stand for no version applied yet.
    return ++counter;
}

std::shared_ptr<Material> Material::create(std::string shader) {
    auto m = std::make_shared<Material>();
    m->_shader = std::move(shader);
    return m;
}

std::shared_ptr<Material> Material::create_unshaded(BlendMode blend) {
    auto m = std::make_shared<Material>();
    m->_unshaded = true;
    m->_blend = blend;
    return m;
}

void Material::set_shader(std::string name) {
    _shader = std::move(name);
    _version = _next_version();
}

void Material::set_param(const std::string& name, Param value) {
    _params[name] = std::move(value);
    _version = _next_version();
}

const Material::Param* Material::param(const std::string& name) const {
    auto it = _params.find(name);
    return it == _params.end() ? nullptr : &it->second;
}

float Material::param_float(const std::string& name, float fallback) const {
    const Param* p = param(name);
    if (!p) return fallback;
    if (auto f = std::get_if<float>(p)) return *f;
    // Whole numbers are accepted too, so a parameter set as the int 2 reads as 2.0.
    if (auto i = std::get_if<int>(p)) return static_cast<float>(*i);
    return fallback;
}

void Material::set_unshaded(bool on) {
    _unshaded = on;
    _version = _next_version();
}

void Material::set_blend(BlendMode mode) {
    _blend = mode;
    _version = _next_version();
}

std::shared_ptr<Material> Material::duplicate() const {
    auto m = std::make_shared<Material>(*this);
    // The copy constructor also copied the version, and two materials that can now differ must not
    // share one.
    m->_version = _next_version();
    return m;
}
