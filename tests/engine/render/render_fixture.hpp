/*
 * Gives each test an engine with a scene named Test and a hidden desktop session opened on that
 * engine, so a test can build objects, draw frames and read results back. SetUp makes the engine
 * before the session that needs it, and TearDown releases them in reverse.
 */
#pragma once
// An engine with a hidden window on SDL's offscreen driver (set by the test runner), fixed step, seeded.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/key_bindings.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/desktop.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene/mesh_renderer.hpp"
#include "engine/render/window.hpp"
#include "engine/ui/register.hpp"

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::EngineConfig c;
    c.assets = BULWARK_TEST_ASSETS;
    c.seed = 3;
    engine_ = std::make_unique<engine::Engine>(c);
    engine::render::registerRenderTypes();
    engine::ui::registerUiTypes();
    engine_->scenes().createScene("Test");
    engine::render::chooseVideoDriver(true);
    engine::render::DesktopOptions o;
    o.hidden = true;
    o.vsync = false;
    std::string error;
    session_ = engine::render::DesktopSession::open(*engine_, o, error);
    // A fatal failure here makes GoogleTest skip the test body, which is why tests use session_
    // without a null check.
    ASSERT_NE(session_, nullptr) << error;
  }
  void TearDown() override {
    session_.reset();
    engine::KeyBindings::reset();
    engine_.reset();
  }

  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::render::DesktopSession> session_;
};
