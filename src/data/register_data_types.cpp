/*
 * Connects the template and effect catalogues to the asset registry. Each has a reader that turns
 * its records into pairs of name and template, and registration installs both readers under the
 * assets' type names.
 */
#include "data/register_data_types.hpp"

#include "data/fx_base.hpp"
#include "data/prefabs_base.hpp"
#include "engine/core/field_reader.hpp"
#include "engine/core/registry.hpp"

namespace database {

namespace {

using engine::FieldReader;

void readPrefabs(objects::impl::PrefabsBase& base, const FieldReader& r) {
  auto records = r.array("prefabs");
  // Sized first, so that each record fills the entry with its own index.
  base.prefabs.resize(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    records[i]("name", base.prefabs[i].Name);
    records[i].readAsset("template", base.prefabs[i].Template);
    if (!base.prefabs[i].Template) records[i].fail("template", "a prefab record needs a template");
  }
}

void readFxs(fx::impl::FxBase& base, const FieldReader& r) {
  auto records = r.array("fxs");
  base.Fxs.resize(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    records[i]("name", base.Fxs[i].Name);
    records[i].readAsset("effect", base.Fxs[i].Effect);
    // Checked here so that the error points at the record's own field.
    if (!base.Fxs[i].Effect) records[i].fail("effect", "an effect record needs an effect template");
  }
}

}  // namespace

void registerDataTypes() {
  auto& reg = engine::ComponentRegistry::instance();
  // The two types are checked separately, so one registered earlier doesn't hold back the other.
  if (!reg.findAsset(typeid(objects::impl::PrefabsBase)))
    reg.addAsset<objects::impl::PrefabsBase>(objects::impl::PrefabsBase::TypeName, &readPrefabs);
  if (!reg.findAsset(typeid(fx::impl::FxBase))) reg.addAsset<fx::impl::FxBase>(fx::impl::FxBase::TypeName, &readFxs);
}

}  // namespace database
