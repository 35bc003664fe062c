#pragma once
// Stand-in for the social-network SDK: initialised once at start, without callbacks. There is no
// social network on this platform, so it only says so.
namespace services::analytics {

class SocialSdk {
 public:
  // The first call logs that there is nothing to do; later calls are ignored.
  static void Initialize();
  static bool IsInitialized();
  static void ResetForTests();
};

}  // namespace services::analytics
