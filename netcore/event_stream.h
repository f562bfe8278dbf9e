// Broadcast event streams and one-shot futures for the one-thread event loop.
// Listeners run synchronously, in the order they subscribed; nothing is
// buffered for a listener that subscribes later. A listener may subscribe,
// cancel or close the stream from inside a callback; it must not destroy the
// object that owns the stream there (defer that to the loop).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv {

template <class T>
class EventStream {
 public:
  using Id = uint64_t;
  using OnEvent = std::function<void(const T&)>;
  using OnError = std::function<void(const std::string&)>;
  using OnDone = std::function<void()>;

  Id listen(OnEvent onEvent, OnDone onDone = nullptr, OnError onError = nullptr) {
    const Id id = nextId_++;
    listeners_.emplace(id, std::make_shared<Listener>(Listener{std::move(onEvent), std::move(onError), std::move(onDone)}));
    return id;
  }
  void cancel(Id id) { listeners_.erase(id); }

  bool isClosed() const { return closed_; }

  // Each of these does nothing once the stream is closed.
  void add(const T& event) {
    if (closed_) return;
    for (const auto& [id, l] : snapshot())
      if (!closed_ && listeners_.count(id) && l->onEvent) l->onEvent(event);
  }
  void addError(const std::string& message) {
    if (closed_) return;
    for (const auto& [id, l] : snapshot())
      if (!closed_ && listeners_.count(id) && l->onError) l->onError(message);
  }
  void close() {
    if (closed_) return;
    closed_ = true;
    auto all = snapshot();
    listeners_.clear();
    for (const auto& entry : all)
      if (entry.second->onDone) entry.second->onDone();
  }

 private:
  struct Listener {
    OnEvent onEvent;
    OnError onError;
    OnDone onDone;
  };
  std::vector<std::pair<Id, std::shared_ptr<Listener>>> snapshot() const {
    return {listeners_.begin(), listeners_.end()};
  }

  std::map<Id, std::shared_ptr<Listener>> listeners_;
  Id nextId_ = 1;
  bool closed_ = false;
};

// A value that arrives once; callbacks registered before or after it arrives
// each run exactly once.
template <class T>
class OneShot {
 public:
  bool isCompleted() const { return value_.has_value(); }
  const T& value() const { return *value_; }
  // False (and nothing changes) when it was already completed.
  bool complete(T value) {
    if (value_) return false;
    value_ = std::move(value);
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& f : waiting) f(*value_);
    return true;
  }
  void then(std::function<void(const T&)> f) {
    if (value_)
      f(*value_);
    else
      waiting_.push_back(std::move(f));
  }

 private:
  std::optional<T> value_;
  std::vector<std::function<void(const T&)>> waiting_;
};

}  // namespace qv
