#pragma once
// A field that is filled exactly once, by an asynchronous preparation, and
// read only afterwards. Filling it twice or reading it early is a programming
// error, reported loudly instead of drawing with half-made state.

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace qv {

template <class T>
class SetOnce {
 public:
  explicit SetOnce(const char* name) : name_(name) {}

  void set(T value) {
    if (value_) throw std::logic_error(std::string(name_) + " is already set");
    value_.emplace(std::move(value));
  }
  const T& get() const {
    if (!value_) throw std::logic_error(std::string(name_) + " is read before it is prepared");
    return *value_;
  }
  bool has() const { return value_.has_value(); }

 private:
  const char* name_;
  std::optional<T> value_;
};

}  // namespace qv
