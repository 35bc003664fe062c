#pragma once
// Installers fill a context's container, one line per binding. Installers named in scene files
// and in assets/ProjectContext.json are made by name through the installer registry, each reading
// its settings from the entry that names it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class FieldReader;
}

namespace di {

class Container;

class Installer {
 public:
  virtual ~Installer() = default;
  // Settings of this installer's entry (absent fields keep their defaults).
  virtual void read(const engine::FieldReader&) {}
  virtual void install(Container& c) = 0;
};

// An installer made from a function, for code-built contexts and tests.
class FunctionInstaller : public Installer {
 public:
  explicit FunctionInstaller(std::function<void(Container&)> f) : f_(std::move(f)) {}
  void install(Container& c) override { f_(c); }

 private:
  std::function<void(Container&)> f_;
};

class InstallerRegistry {
 public:
  static InstallerRegistry& instance();

  template <class T> void add(std::string name) {
    makers_[std::move(name)] = [] { return std::make_unique<T>(); };
  }
  bool has(std::string_view name) const { return makers_.find(name) != makers_.end(); }
  // Raises std::invalid_argument naming an unknown installer.
  std::unique_ptr<Installer> create(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, std::function<std::unique_ptr<Installer>()>, std::less<>> makers_;
};

// Reads r[key], a list of {"type": registered name, ...settings}; a bad entry raises a load error
// naming the file and field.
std::vector<std::unique_ptr<Installer>> readInstallerList(const engine::FieldReader& r, std::string_view key);

}  // namespace di
