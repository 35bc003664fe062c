#pragma once
// The three executors of the background save pipeline, polled once per frame on the main thread.
// Storage objects that use them keep this holder alive, so they are disposed first.
#include <memory>
#include <string>

#include "di/lifecycle.hpp"
#include "persistence/dao/threaded_local_storage_dao.hpp"
#include "persistence/data_pool.hpp"
#include "persistence/executor/separate_thread_executor.hpp"

namespace orb_utils::dao {

class StorageExecutors final : public di::ITickable {
 public:
  template <class T>
  using Executor = utils::separate_thread_executor::impl::DefaultSeparateThreadExecutor<T>;

  void tick() override { Poll(); }
  void Poll() {
    strings.Poll();
    pools.Poll();
    plain.Poll();
  }

  Executor<std::string> strings;
  Executor<std::shared_ptr<orb_utils::DataPool>> pools;
  Executor<void> plain;
};

// A threaded storage object on the shared executors; it keeps them alive while it exists.
template <class T>
std::shared_ptr<utils::thread_local_storage::ThreadedLocalStorageDao<T>> MakeThreadedDao(
    std::shared_ptr<StorageExecutors> executors, const std::string& fileName,
    const std::filesystem::path& dataDirectory) {
  using Dao = utils::thread_local_storage::ThreadedLocalStorageDao<T>;
  auto* dao = new Dao(executors->strings, executors->pools, executors->plain, fileName, dataDirectory);
  return std::shared_ptr<Dao>(dao, [executors](Dao* d) { delete d; });
}

}  // namespace orb_utils::dao
