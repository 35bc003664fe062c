#pragma once
// Test helpers: a temporary folder, executors whose work waits for the test, and pumping.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "persistence/executor/separate_thread_executor.hpp"

namespace test_support {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("bulwark_persist_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// How long a test waits for background work at most: far beyond what a slow machine under load
// needs (the workers run at the lowest priority), so only a hang fails it.
inline constexpr std::chrono::seconds kPatience{60};

// Polls until the condition holds (or the limit passes, then fails the condition).
inline bool PumpUntil(const std::function<void()>& poll, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = kPatience) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    poll();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// A real executor whose work items each wait for the test to open their gate.
template <class T = void>
class GatedExecutor final : public utils::separate_thread_executor::ISeparateThreadExecutor<T> {
  using Base = utils::separate_thread_executor::ISeparateThreadExecutor<T>;

 public:
  ~GatedExecutor() override {
    for (auto& gate : gates_) gate->open();
  }
  void Execute(typename Base::Work work, typename Base::Action action, typename Base::Failure failure = {}) override {
    auto gate = std::make_shared<Gate>();
    gates_.push_back(gate);
    inner_.Execute([gate, work = std::move(work)]() mutable {
      gate->wait();
      return work();
    }, std::move(action), std::move(failure));
  }
  void Poll() override { inner_.Poll(); }
  size_t Pending() const override { return inner_.Pending(); }
  bool WaitForAny(std::chrono::microseconds limit) override { return inner_.WaitForAny(limit); }
  size_t Started() const { return gates_.size(); }
  void Open(size_t index) { gates_.at(index)->open(); }
  void OpenAll() {
    for (auto& gate : gates_) gate->open();
  }

 private:
  struct Gate {
    std::promise<void> promise;
    std::shared_future<void> future = promise.get_future().share();
    std::atomic<bool> opened{false};
    void open() {
      if (!opened.exchange(true)) promise.set_value();
    }
    void wait() { future.wait(); }
  };
  utils::separate_thread_executor::impl::DefaultSeparateThreadExecutor<T> inner_;
  std::vector<std::shared_ptr<Gate>> gates_;
};

}  // namespace test_support
