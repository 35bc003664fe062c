/*
 * Keeps one process-wide table from installer names to factories and builds a new installer on
 * every create call. A name has to be added before it is created.
 */
#include "di/installer.hpp"

#include <stdexcept>

namespace di {

InstallerRegistry& InstallerRegistry::instance() {
  static auto* registry = new InstallerRegistry;  // never destroyed, like the engine's registries
  return *registry;
}

std::unique_ptr<Installer> InstallerRegistry::create(std::string_view name) const {
  auto it = makers_.find(name);
  if (it == makers_.end()) throw std::invalid_argument("[InstallerRegistry] Unknown installer: " + std::string(name));
  return it->second();
}

std::vector<std::string> InstallerRegistry::names() const {
  std::vector<std::string> out;
  // Names come out sorted, since makers_ is an ordered map.
  for (auto& [name, make] : makers_) out.push_back(name);
  return out;
}

}  // namespace di
