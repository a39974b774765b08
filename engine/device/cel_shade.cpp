// Cel shading on the fixed-function pipeline. The vertex-shader set writes
// the brightness under the leading directional light into stage 1's first
// coordinate, where the "celshade" ramp turns it into bands. Without a
// vertex shader the device does the same: stage 1 takes the camera-space
// normal as its coordinates, and the texture matrix turns it into its dot
// product with the direction towards that light (u) at the ramp's middle
// row (v); the stage's clamp addressing holds the unlit side at the ramp's
// darkest band. As with the shader, the ramp shades the unlit vertex
// colour: lighting is off for the draw and back on for the next material.
#include <cmath>

#include "engine/device/sys3d.h"

namespace {

constexpr u32 kCelShadeStageMode = 30;
constexpr i32 kRampStage = 1;
constexpr float kRampRow = 0.5f;

}  // namespace

void Sys3d::end_fixed_cel_shading() {
    if (!cel_stage_set) return;
    cel_stage_set = 0;
    set_texcoord_index(kRampStage, kRampStage);
    set_texturetransformflags(kRampStage, D3DTTFF_DISABLE);
    set_lighting(cel_saved_lighting);
}

void Sys3d::run_fixed_cel_shading(bool fixed_function) {
    if (!fixed_function || !(current.effect_flags & kCelShadeFlag) || current.stage_mode != kCelShadeStageMode ||
        !device) {
        end_fixed_cel_shading();
        return;
    }
    // The leading light as the vertex shaders take it: of the directional
    // lights on the device, the one shining most along the view.
    bool found = false;
    float best = 0.0f;
    D3DVECTOR towards{0.0f, 0.0f, 0.0f};
    for (i32 slot = 0; slot < kLightSlots && static_cast<u32>(slot) < light_count; ++slot) {
        D3DLIGHT9 light{};
        BOOL on = FALSE;
        if (!light_slots[slot] || device->GetLightEnable(DWORD(slot), &on) != D3D_OK || !on ||
            device->GetLight(DWORD(slot), &light) != D3D_OK || light.Type != D3DLIGHT_DIRECTIONAL)
            continue;
        const D3DVECTOR& d = light.Direction;
        const float key = d.x * view_matrix._31 + d.y * view_matrix._32 + d.z * view_matrix._33;
        if (found && key <= best) continue;
        found = true;
        best = key;
        // Towards the light, in camera space.
        towards = D3DVECTOR{-(d.x * view_matrix._11 + d.y * view_matrix._21 + d.z * view_matrix._31),
                            -(d.x * view_matrix._12 + d.y * view_matrix._22 + d.z * view_matrix._32),
                            -(d.x * view_matrix._13 + d.y * view_matrix._23 + d.z * view_matrix._33)};
    }
    const float length = std::sqrt(towards.x * towards.x + towards.y * towards.y + towards.z * towards.z);
    D3DMATRIX ramp{};
    if (length > 0.0f) {
        ramp._11 = towards.x / length;
        ramp._21 = towards.y / length;
        ramp._31 = towards.z / length;
    } else {
        // No directional light: every side is fully lit, as in the shader.
        ramp._41 = 1.0f;
    }
    ramp._42 = kRampRow;
    device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + kRampStage), &ramp);
    set_texcoord_index(kRampStage, kRampStage | D3DTSS_TCI_CAMERASPACENORMAL);
    set_texturetransformflags(kRampStage, D3DTTFF_COUNT2);
    if (!cel_stage_set) cel_saved_lighting = render_states[RS_lighting];
    set_lighting(0);
    cel_stage_set = 1;
}
