#pragma once
// The game's own steps of a scene change: the black screen, running a scene context, firing a signal.
#include <functional>
#include <memory>
#include <string>

#include "di/signal_bus.hpp"
#include "orb_utils/scene_loading/process.hpp"
#include "reactive/disposable.hpp"

namespace game::scene_loading {

// Covers (show) or uncovers the screen with the black screen. Built with show, it opens the black
// screen window at once (unless `alreadyOpen`) and completes when the fade-in has ended; built with
// hide, it completes in the next frame's update, and `onHidden` runs once the black screen has closed.
class ProjectWindowBack : public orb_utils::scene_loading::Process {
 public:
  static constexpr float DURATION = 0.2f;
  ProjectWindowBack(std::shared_ptr<di::SignalBus> signalBus, bool isShow, bool alreadyOpen = false,
                    std::function<void()> onHidden = {});
  ~ProjectWindowBack() override { _next.dispose(); }
  void Do(Completion complete) override;
  std::string Describe() const override { return _isShow ? "ProjectWindowBack show" : "ProjectWindowBack hide"; }

 private:
  std::shared_ptr<di::SignalBus> _signalBus;
  bool _isShow;
  std::function<void()> _onHidden;
  rx::Disposable _next;
};

// Runs the first scene context of the loaded scenes whose object has the name.
class RunContextProcess : public orb_utils::scene_loading::Process {
 public:
  explicit RunContextProcess(std::string contextName) : _contextName(std::move(contextName)) {}
  void Do(Completion complete) override;
  std::string Describe() const override { return "RunContextProcess " + _contextName; }

 private:
  std::string _contextName;
};

// Fires a stored signal value, then completes.
class SignalFireProcess : public orb_utils::scene_loading::Process {
 public:
  template <class S>
  SignalFireProcess(std::shared_ptr<di::SignalBus> signalBus, S signalToFire)
      : _signalBus(std::move(signalBus)),
        _signalToFire([s = std::move(signalToFire)](di::SignalBus& bus) { bus.fire(s); }),
        _name(di::typeName<S>()) {}
  void Do(Completion complete) override {
    _signalToFire(*_signalBus);
    complete();
  }
  std::string Describe() const override { return "SignalFireProcess " + _name; }

 private:
  std::shared_ptr<di::SignalBus> _signalBus;
  std::function<void(di::SignalBus&)> _signalToFire;
  std::string _name;
};

}  // namespace game::scene_loading
