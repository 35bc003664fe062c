// Feeds arbitrary bytes to every loader: the record codecs, the three stored files, gzip streams,
// version texts and first-start times. None may crash or let an exception escape.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.hpp"
#include "ecs/save/game_state.hpp"
#include "persistence/common_player_data.hpp"
#include "persistence/dao/local_storage_dao.hpp"
#include "persistence/dao/threaded_local_storage_dao.hpp"
#include "persistence/gzip_utils.hpp"
#include "persistence/player_settings.hpp"
#include "persistence/preferences/first_start_service.hpp"
#include "persistence/preferences/version.hpp"
#include "persistence/services/common_player_data_service.hpp"
#include "persistence/services/game_state_service.hpp"
#include "sample_snapshot.hpp"

namespace {

using runtime::services::common_player_data::data::CommonPlayerData;
using runtime::services::player_settings::PlayerSettings;
using Snapshot = runtime::services::game_state::data::GameState;
namespace exec = utils::separate_thread_executor::impl;

struct Fixture {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bulwark_fuzz_" + std::to_string(::getpid()));
  exec::DefaultSeparateThreadExecutor<std::string> strings;
  exec::DefaultSeparateThreadExecutor<std::shared_ptr<orb_utils::DataPool>> pools;
  exec::DefaultSeparateThreadExecutor<> plain;
  Fixture() {
    engine::log::setEcho(false);
    std::filesystem::create_directories(dir / "files");
  }
  // Made once: a storage object's pools are large, and loading reads the files afresh each time.
  utils::thread_local_storage::ThreadedLocalStorageDao<sample::GameState> sampleState{strings, pools, plain,
                                                                                      "gameState", dir / "files"};
  std::shared_ptr<utils::thread_local_storage::ThreadedLocalStorageDao<Snapshot>> snapshotDao =
      std::make_shared<utils::thread_local_storage::ThreadedLocalStorageDao<Snapshot>>(strings, pools, plain,
                                                                                       "gameState", dir / "files");
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A loader that changes data on the way: what it read, written in the style the record is stored
// in and read again, must write the same. (The settings style leaves out values equal to their
// type's default, which a record with another default of its own reads back as that one: it is only
// used for records without such members.)
template <class T>
void readRecord(const std::string& text, orb_utils::json::JsonStyle style) {
  using Codec = orb_utils::json::RecordCodec<T>;
  {
    std::string written;
    try {
      written = Codec::Write(Codec::Read(text), style);
    } catch (const std::exception&) {
      return;  // refusing the input is fine
    }
    std::string again;
    try {
      again = Codec::Write(Codec::Read(written), style);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[PersistenceFuzz] Own output refused: %s\n%s\n", e.what(), written.c_str());
      std::abort();
    }
    if (again != written) {
      std::fprintf(stderr, "[PersistenceFuzz] Round trip changed the record:\n%s\n%s\n", written.c_str(), again.c_str());
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  auto& f = fixture();
  std::string bytes(reinterpret_cast<const char*>(data), size);

  readRecord<CommonPlayerData>(bytes, orb_utils::json::JsonStyle::Flat);
  readRecord<PlayerSettings>(bytes, orb_utils::json::JsonStyle::Flat);
  readRecord<sample::GameState>(bytes, orb_utils::json::JsonStyle::Settings);
  readRecord<Snapshot>(bytes, orb_utils::json::JsonStyle::Settings);

  auto files = f.dir / "files";
  write(files / "gameState", bytes);
  write(files / "gameState.old", bytes);
  write(f.dir / "filescommonPlayerData", bytes);
  write(f.dir / "filesplayerSettings", bytes);
  (void)f.sampleState.Load();
  {
    runtime::services::game_state::impl::GameStateService<Snapshot> service(f.snapshotDao);
    service.Initialize();
    (void)service.GetData().SaveState.size();
  }
  write(files / "gameState", bytes);
  write(f.dir / "filescommonPlayerData", bytes);
  {
    runtime::services::common_player_data::impl::CommonPlayerDataService progress(
        std::make_shared<orb_utils::dao::LocalStorageDao<CommonPlayerData>>("commonPlayerData", files));
    (void)progress.GetData();
  }
  write(f.dir / "filescommonPlayerData", bytes);
  (void)orb_utils::dao::LocalStorageDao<CommonPlayerData>("commonPlayerData", files).Load();
  (void)orb_utils::dao::LocalStorageDao<PlayerSettings>("playerSettings", files).Load();

  try {
    (void)orb_utils::GZipUtils::Decompress({data, size});
  } catch (const std::exception&) {
  }
  try {
    (void)orb_utils::app_version::Version::FromString(bytes);
  } catch (const std::invalid_argument&) {
  }
  (void)orb_utils::first_start::ParseInvariantGeneral(bytes);
  return 0;
}
