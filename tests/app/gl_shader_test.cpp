/*
 * Compiles and links the game's own shaders in the offscreen GL context and checks that failures
 * are told apart: a missing file is an AssetError, while a refusal by the driver is a GlError that
 * quotes the driver's text.
 */
#include "app/render/gl_shader.h"

#include "app/render/asset_locator.h"
#include "app/render/gl_error.h"
#include "gl_test_context.h"

#include <filesystem>

namespace qv {
namespace {

using ShaderProgramTest = testing::GlTest;

const AssetLocator kShipped({std::filesystem::path(QV_SOURCE_DIR) / "assets"});

TEST_F(ShaderProgramTest, TheShippedShadersCompileAndLink) {
  EXPECT_NO_THROW(ShaderProgram::fromAssets(kShipped, "shaders/fullscreen.vert", "shaders/terrain.frag"));
  EXPECT_NO_THROW(ShaderProgram::fromAssets(kShipped, "shaders/quad.vert", "shaders/quad.frag"));
}

TEST_F(ShaderProgramTest, TheTerrainShaderHasItsUniformsAndSamplers) {
  const ShaderProgram terrain = ShaderProgram::fromAssets(kShipped, "shaders/fullscreen.vert", "shaders/terrain.frag");
  for (const char* name :
       {"uWidth", "uHeight", "uCenterX", "uCenterY", "uZoom", "uTime", "uMapSize", "uCells", "uGround"}) {
    // The linker may drop a uniform that is declared but has no effect, and its location is then
    // -1, so this also shows that each one is used.
    EXPECT_GE(terrain.location(name), 0) << name;
  }
  EXPECT_EQ(terrain.location("uNoSuchThing"), -1);
}

TEST_F(ShaderProgramTest, ACompileErrorNamesTheProgramAndQuotesTheDriver) {
  try {
    // The vertex shader is valid, so the undeclared name in the fragment shader is the only thing
    // to complain of.
    ShaderProgram("#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n",
                  "#version 330 core\nout vec4 c;\nvoid main() { c = undefinedThing; }\n", "broken.frag");
    FAIL() << "compiled";
  } catch (const GlError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("fragment shader of broken.frag does not compile"), std::string::npos) << message;
    EXPECT_NE(message.find("undefinedThing"), std::string::npos) << message;
  }
}

TEST_F(ShaderProgramTest, AMissingShaderFileIsAnAssetError) {
  EXPECT_THROW(ShaderProgram::fromAssets(kShipped, "shaders/fullscreen.vert", "shaders/nothing.frag"), AssetError);
}

}  // namespace
}  // namespace qv
