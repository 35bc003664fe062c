#pragma once
// Contracts the container recognises by itself: a class deriving from one of them is called
// by its context when it is bound to its interfaces.
namespace di {

class IInitializable {
 public:
  virtual ~IInitializable() = default;
  virtual void initialize() = 0;  // once, after every installer of the context ran
};

class ITickable {
 public:
  virtual ~ITickable() = default;
  virtual void tick() = 0;  // every frame
};

class ILateTickable {
 public:
  virtual ~ILateTickable() = default;
  virtual void lateTick() = 0;  // every frame, after the late updates
};

class IDisposable {
 public:
  virtual ~IDisposable() = default;
  virtual void dispose() = 0;  // when the context ends, in reverse order
};

}  // namespace di
