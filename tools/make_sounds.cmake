# Synthesises the game's sounds into assets/resources/Sound/ (run: make_sounds [assets dir]).
if(NOT TARGET make_sounds)
  add_executable(make_sounds "${PROJECT_SOURCE_DIR}/tools/make_sounds.cpp")
  target_compile_definitions(make_sounds PRIVATE BULWARK_ASSETS="${BULWARK_ASSETS_DIR}")
  bulwark_warnings(make_sounds)
endif()
