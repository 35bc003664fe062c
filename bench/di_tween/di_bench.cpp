// Resolving one single binding against copying the shared pointer it hands out.
#include <benchmark/benchmark.h>

#include "di/container.hpp"

namespace {

struct IService {
  virtual ~IService() = default;
  virtual int value() const = 0;
};
struct Service : IService {
  int value() const override { return 1; }
};

void BM_Resolve(benchmark::State& state) {
  di::Container c;
  c.bind<IService, Service>().asSingle();
  c.resolve<IService>();  // made once; the loop measures lookups
  for (auto _ : state) {
    auto p = c.resolve<IService>();
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_Resolve);

void BM_Resolve_Baseline(benchmark::State& state) {
  std::shared_ptr<IService> held = std::make_shared<Service>();
  for (auto _ : state) {
    auto p = held;
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_Resolve_Baseline);

}  // namespace
