# Installs the build into a fresh prefix and runs the installed game from an unrelated folder:
# it must find its assets beside itself, write a screenshot, fail cleanly without a usable video
# driver, and run headless without one.
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -P install_check.cmake
foreach(v BUILD_DIR WORK_DIR)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "install_check: ${v} is not set")
  endif()
endforeach()
set(prefix "${WORK_DIR}/prefix")
set(run "${WORK_DIR}/run")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${run}")

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed (${rc}): ${err}")
endif()
foreach(f bin/bulwark share/bulwark/assets/scenes/Sandbox.json share/applications/bulwark.desktop
          share/icons/hicolor/256x256/apps/bulwark.png)
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
# Test fixtures are not shipped.
foreach(f scenes/DiTest.json scenes/NavTest.json scenes/NavTestEmpty.json scenes/NavTestExtra.json ui/test)
  if(EXISTS "${prefix}/share/bulwark/assets/${f}")
    message(FATAL_ERROR "test fixture installed: ${f}")
  endif()
endforeach()
set(game "${prefix}/bin/bulwark")

# Offscreen window: five frames and a PNG, assets found from the executable's location.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen
                        SDL_AUDIODRIVER=dummy "${game}" --frames 5 --screenshot shot.png
                WORKING_DIRECTORY "${run}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${run}/shot.png")
  message(FATAL_ERROR "installed game failed to take a screenshot (${rc}): ${out} ${err}")
endif()
file(READ "${run}/shot.png" magic LIMIT 8 HEX)
if(NOT magic STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "shot.png is not a PNG")
endif()

# A video driver without OpenGL: a clear error and a non-zero exit, not a crash.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
                        "${game}" --frames 5 --screenshot none.png
                WORKING_DIRECTORY "${run}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "\\[Window\\] Can't create the window" OR EXISTS "${run}/none.png")
  message(FATAL_ERROR "window failure not reported cleanly (exit ${rc}): ${err}")
endif()

# Headless never needs video: the same unusable driver does not matter.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env SDL_VIDEODRIVER=dummy "${game}" --headless --frames 5
                WORKING_DIRECTORY "${run}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "headless for 5 frames")
  message(FATAL_ERROR "headless run failed (${rc}): ${out} ${err}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
