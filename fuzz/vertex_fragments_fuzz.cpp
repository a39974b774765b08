// The vertex-shader fragment containers SHADER\vs11.res and vs20.res, read as
// the game reads them: the device layer's vertex-shader set builds its
// fragment linker from the container (VertexShaderSet::build_linker, each
// record through D3DXGatherFragments) and links the variants of a lit and a
// skinned draw, on the second capability set. The first input byte picks the
// vertex shader model (bit 0: 1.1), the rest is the container.
#include <memory>
#include <string>
#include <vector>

#include "engine/device/display_mode.h"
#include "engine/device/sys3d.h"
#include "engine/device/vertex_shader_set.h"
#include "engine/device/video_config.h"
#include "fuzz/fuzz_support.h"
#include "platform/d3d9_headless.h"
#include "tools/datagen/pso_writer.h"

namespace {

constexpr i32 kKindLit = 1;
constexpr i32 kKindSkinned = 7;
constexpr u32 kAsksForShader = 0x100;

std::unique_ptr<Sys3d> layers[2];

Sys3d* start_layer(DWORD vs_version) {
    D3DCAPS9 caps = plat::d3d_caps_of_version(plat::D3D_CAPS_VERSION_SHADERS);
    caps.VertexShaderVersion = vs_version;
    plat::d3d_set_caps(caps);
    video_config.reset();
    video_config.windowed = 1;
    current_display_mode = DisplayMode{};
    auto layer = std::make_unique<Sys3d>();
    if (!layer->init() || !layer->vertex_shader_set) __builtin_trap();
    return layer.release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    const std::string out = fuzz::folder() + "/sample";
    datagen::sample_shaders(VANTRELLO_SOURCE_DIR "/platform/shaders", out);
    const std::string vs11 = fuzz::read((out + "/SHADER/vs11.res").c_str());
    const std::string vs20 = fuzz::read((out + "/SHADER/vs20.res").c_str());
    fuzz::setup(argc, argv, {std::string(1, '\1') + vs11, std::string(1, '\0') + vs20});
    fuzz::enter_folder();
    layers[0].reset(start_layer(D3DVS_VERSION(2, 0)));
    layers[1].reset(start_layer(D3DVS_VERSION(1, 1)));
    fuzz::leave_folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Sys3d* layer = layers[data[0] & 1].get();
    fuzz::put((data[0] & 1) ? "SHADER\\vs11.res" : "SHADER\\vs20.res", data + 1, size - 1);
    fuzz::attempt([&] {
        VertexShaderSet* set = layer->vertex_shader_set;
        struct Close {
            VertexShaderSet* set;
            ~Close() { set->release_all(); }
        } close{set};
        set->get_variant(kKindLit, 1, 0, kAsksForShader, layer->stage_states);
        set->get_variant(kKindSkinned, 1, 0, kAsksForShader, layer->stage_states);
    });
    return 0;
}
