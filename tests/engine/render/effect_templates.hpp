#pragma once
// The game's effect templates as the engine alone can load them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/registry.hpp"

// The five effects the template catalogue names.
inline const std::vector<std::string>& effectNames() {
  static const std::vector<std::string> names{"ConfettiShower", "StaggerFx", "ContrAttackParticle", "StaggerParticle",
                                              "BloodSquirt"};
  return names;
}

// Copies the effect templates into `root`/templates without the game's components (views), which
// engine-level tests don't link.
inline void copyEffectsWithoutGameTypes(const std::filesystem::path& root, const std::vector<std::string>& names) {
  namespace fs = std::filesystem;
  fs::create_directories(root / "templates");
  std::function<void(nlohmann::json&)> strip = [&](nlohmann::json& o) {
    if (o.contains("components")) {
      auto& cs = o["components"];
      for (size_t i = cs.size(); i-- > 0;)
        if (!engine::ComponentRegistry::instance().find(cs[i].value("type", ""))) cs.erase(i);
    }
    if (o.contains("children"))
      for (auto& c : o["children"]) strip(c);
  };
  for (const auto& n : names) {
    std::ifstream in(fs::path(BULWARK_TEST_ASSETS) / "templates" / (n + ".json"));
    ASSERT_TRUE(in) << n;
    nlohmann::json j = nlohmann::json::parse(in);
    strip(j["object"]);
    std::ofstream(root / "templates" / (n + ".json")) << j.dump();
  }
}
