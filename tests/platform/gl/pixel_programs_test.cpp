// Every pixel program of platform/shaders compiles, links with the
// fixed-function vertex stage and draws: each is built into its container
// as the sample data build does, created on the GL device and drawn over a
// magenta target, which no program leaves untouched (the vertex colour is
// grey and unbound textures read black).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/platform/gl/gl_fixture.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/pso_writer.h"

namespace {

constexpr DWORD kShaderCaps = 2;
constexpr DWORD kMagenta = 0xFFFF00FF;

class PixelProgramsTest : public gl_test::GlTest {};

TEST_F(PixelProgramsTest, EveryProgramDraws) {
    plat::d3d_select_caps_version(kShaderCaps);
    TempDir out;
    const std::string sources = sample_source_dir() + "/../../platform/shaders";
    datagen::sample_pixel_programs(sources, out.path());

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(out.path()) + "/SHADER"))
        if (entry.path().extension() == ".pso") files.push_back(entry.path());
    ASSERT_GE(files.size(), 79u);

    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<DWORD> code((bytes.size() + 3) / 4);
        std::memcpy(code.data(), bytes.data(), bytes.size());
        IDirect3DPixelShader9* shader = nullptr;
        ASSERT_EQ(device->CreatePixelShader(code.data(), UINT(code.size() * 4), &shader), D3D_OK) << path;
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kMagenta, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->SetPixelShader(shader), D3D_OK);
        textured_quad(0xFF808080);
        device->SetPixelShader(nullptr);
        shader->Release();
        EXPECT_NE(pixel(gl_test::W / 2, gl_test::H / 2), kMagenta) << path << " drew nothing: does it compile?";
    }
}

}  // namespace
