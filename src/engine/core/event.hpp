#pragma once
// A small callback list. Handlers added while it fires hear the next fire; removed ones hear no more.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

void reportHandlerException(const std::string& what);  // logs "[Event] ..." (log.cpp)

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  int subscribe(Handler handler) {
    int id = nextId_++;
    handlers_->push_back({id, std::make_shared<Handler>(std::move(handler))});
    return id;
  }
  void unsubscribe(int id) {
    for (auto& h : *handlers_)
      if (h.id == id) h.fn.reset();
    std::erase_if(*handlers_, [id](const Entry& e) { return e.id == id; });
  }
  void invoke(Args... args) {
    // Snapshot so a handler may (un)subscribe during the delivery.
    auto snapshot = *handlers_;
    auto live = handlers_;
    for (auto& entry : snapshot) {
      bool stillThere = false;
      for (auto& h : *live)
        if (h.id == entry.id) { stillThere = true; break; }
      if (!stillThere || !entry.fn) continue;
      // One failing handler must not keep the others from hearing the event.
      try {
        (*entry.fn)(args...);
      } catch (const std::exception& e) {
        reportHandlerException(e.what());
      } catch (...) {
        reportHandlerException("unknown exception");
      }
    }
  }
  size_t size() const { return handlers_->size(); }
  void clear() { handlers_->clear(); }

 private:
  struct Entry {
    int id;
    std::shared_ptr<Handler> fn;
  };
  std::shared_ptr<std::vector<Entry>> handlers_ = std::make_shared<std::vector<Entry>>();
  int nextId_ = 1;
};

}  // namespace engine
