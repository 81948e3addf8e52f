#pragma once
#include <memory>

// A token whose end others can observe: signal connections and deferred calls made on behalf
// of an owner die with it. Copying an owner gives the copy a token of its own.
class Lifetime {
  public:
    Lifetime() = default;
    Lifetime(const Lifetime&) : _token(std::make_shared<char>(0)) {}
    Lifetime& operator=(const Lifetime&) { return *this; }

    // A weak reference that expires when this lifetime ends.
    std::weak_ptr<void> watch() const { return _token; }

  private:
    std::shared_ptr<char> _token = std::make_shared<char>(0);
};
