#pragma once
// The level snapshot, held in memory for the whole run and written in the background.
#include <atomic>
#include <memory>
#include <string_view>
#include <utility>

#include "di/inject.hpp"
#include "di/lifecycle.hpp"
#include "persistence/dao/idao.hpp"
#include "persistence/dao/threaded_local_storage_dao.hpp"

namespace runtime::services::game_state {

template <class T>
class IGameStateService {
 public:
  virtual ~IGameStateService() = default;
  // The cached record, to change in place; never none after Initialize.
  virtual T& GetData() = 0;
  // Hands the cached record to the storage object; returns at once.
  virtual void Save() = 0;
  // A new empty record in memory, and the stored files removed.
  virtual void Remove() = 0;
  // The loaded record can't be used (reason logged): a new empty record in memory, and the file it
  // came from kept aside (".bad") so it is not loaded again.
  virtual void Refuse(std::string_view reason) = 0;
};

namespace impl {

// Save() shares the cached record with the background writer without copying it; the next
// GetData() while that write still reads it gives the caller its own copy first, so the writer
// never sees a change made in place.
template <class T>
class GameStateService final : public IGameStateService<T>, public di::IInitializable {
 public:
  using Interfaces = di::Interfaces<IGameStateService<T>>;
  using Inject = di::Inject<orb_utils::dao::IDao<T>>;

  explicit GameStateService(std::shared_ptr<orb_utils::dao::IDao<T>> dao)
      : _dao(std::move(dao)),
        _threaded(dynamic_cast<utils::thread_local_storage::ThreadedLocalStorageDao<T>*>(_dao.get())) {}

  void initialize() override { Initialize(); }

  void Initialize() {
    auto loaded = _dao->Load();
    _cachedData = loaded ? std::make_shared<T>(std::move(*loaded)) : std::make_shared<T>();
  }

  T& GetData() override {
    if (!_cachedData)
      _cachedData = std::make_shared<T>();
    else if (_cachedData.use_count() > 1)
      _cachedData = std::make_shared<T>(*_cachedData);
    else
      // The writer's release of its share happens on its thread; pair it before writing in place.
      std::atomic_thread_fence(std::memory_order_acquire);
    return *_cachedData;
  }

  // Read-only view that never copies.
  const T& PeekData() const { return _cachedData ? *_cachedData : _empty; }

  void Save() override {
    if (!_cachedData) _cachedData = std::make_shared<T>();
    if (_threaded)
      _threaded->SaveShared(_cachedData);
    else
      _dao->Save(static_cast<const T&>(*_cachedData));
  }

  void Remove() override {
    _cachedData = std::make_shared<T>();
    _dao->Remove();
  }

  void Refuse(std::string_view reason) override {
    _cachedData = std::make_shared<T>();
    _dao->KeepAside(reason);
  }

 private:
  std::shared_ptr<orb_utils::dao::IDao<T>> _dao;
  utils::thread_local_storage::ThreadedLocalStorageDao<T>* _threaded;
  std::shared_ptr<T> _cachedData;
  T _empty{};
};

}  // namespace impl
}  // namespace runtime::services::game_state
