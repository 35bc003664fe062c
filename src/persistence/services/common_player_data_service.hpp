#pragma once
// The player's progress: loaded on first use, written synchronously.
#include <memory>
#include <optional>

#include "di/inject.hpp"
#include "persistence/common_player_data.hpp"
#include "persistence/dao/idao.hpp"

namespace runtime::services::common_player_data {

template <class T>
class ICommonPlayerDataService {
 public:
  virtual ~ICommonPlayerDataService() = default;
  // The cached record (loaded, or a new default one), to change in place.
  virtual T& GetData() = 0;
  virtual void Save(const T& value) = 0;
  virtual void Remove() = 0;
};

namespace impl {

class CommonPlayerDataService final : public ICommonPlayerDataService<data::CommonPlayerData> {
 public:
  using Interfaces = di::Interfaces<ICommonPlayerDataService<data::CommonPlayerData>>;
  using Inject = di::Inject<orb_utils::dao::IDao<data::CommonPlayerData>>;

  explicit CommonPlayerDataService(std::shared_ptr<orb_utils::dao::IDao<data::CommonPlayerData>> dao);

  // A stored level that is not one of the seven level scenes gives the default record.
  data::CommonPlayerData& GetData() override;
  void Save(const data::CommonPlayerData& value) override;
  void Remove() override;

 private:
  std::shared_ptr<orb_utils::dao::IDao<data::CommonPlayerData>> _dao;
  std::optional<data::CommonPlayerData> _cachedData;
};

}  // namespace impl
}  // namespace runtime::services::common_player_data
