// Texture effects on a mesh: binding an effect's layers to the materials
// they name, and switching the numbered frames of a layer's stages as their
// frame times pass (the stage set-up itself is the device's effect program).
#include <cstdio>
#include <cstring>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/texfx/tex_effect.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/view.h"
#include "platform/vmath.h"

namespace {

// Kept in the manager's cache for a while after the frame moves on, so a
// looping run of frames does not load its textures again and again.
constexpr i32 kFrameKeepStamp = -5000;
// A frame that is not loaded yet is waited for at most this long, or ten
// frame times when that is shorter.
constexpr u32 kMaxFrameWaitMs = 500;
constexpr u32 kFrameWaitFactor = 10;
constexpr i32 kMaxFrameName = 48;
constexpr u32 kBumpWaterSurface = 2;

// The frame number written after the first occurrence of `base` in `name`;
// 1 when there is none or it is below 1.
i32 frame_number(const char* name, const char* base) {
    const char* at = base[0] ? std::strstr(name, base) : nullptr;
    if (!at) return 1;
    i32 n = 0;
    for (const char* p = at + std::strlen(base); *p >= '0' && *p <= '9' && n < 1000000; ++p) n = n * 10 + (*p - '0');
    return n < 1 ? 1 : n;
}

// Loads a texture into a material's stage; the material keeps the only
// reference of this load.
void put_texture(Material* material, i32 stage, const char* name, i32 kind) {
    TextureBase* texture = texture_manager.load(name, kind, false, false);
    material->set_texture(stage, texture);
    if (texture) texture_manager.release(texture);
}

}  // namespace

void Plane::bind_texture_effect(i32 n) {
    const TexEffect* effect = tex_effect_res.get(n);
    if (!effect) return;
    for (i32 m = material_count - 1; m >= 0; --m) {
        for (i32 l = 0; l < effect->layer_count; ++l) {
            const TexEffectLayer& layer = effect->layers[l];
            if (layer.material != m + 1) continue;
            Material& material = materials[m];
            for (i32 s = layer.stage_count - 1; s >= 0; --s)
                if (s < Material::kStages && layer.stages[s].texture[0])
                    put_texture(&material, s, layer.stages[s].texture, TextureManager::LOAD_IMAGE);
            material.stage_mode = i32(TexEffect::stage_mode(l, n));
            material.flags |= TexEffect::kMaterialFlag;
            break;
        }
    }
}

void Plane::switch_effect_frames(Material* material, View* view) const {
    const u32 mode = u32(material->stage_mode);
    if (!TexEffect::is_effect_mode(mode)) return;
    const TexEffect* effect = tex_effect_res.get(TexEffect::effect_of(mode));
    const i32 layer_index = TexEffect::layer_of(mode);
    if (!effect || layer_index >= TexEffect::kMaxLayers) return;
    const TexEffectLayer& layer = effect->layers[layer_index];
    const u32 now = sys.last_tick_time;
    for (i32 s = 0; s < layer.stage_count && s < Material::kStages; ++s) {
        const TexEffectStage& stage = layer.stages[s];
        const i32 count = stage.frame_count;
        if (count <= 1 || !stage.frame_times) continue;
        const char* current = material->textures[s] ? material->textures[s]->name : stage.texture;
        const i32 n = frame_number(current, stage.texture);
        const float duration = stage.frame_times[(n <= count ? n : count) - 1];
        const u32 elapsed = now - (material->frame_stamps ? material->frame_stamps[s] : 0);
        if (float(elapsed) < duration) continue;
        const i32 next = n + 1 == count ? count : (n + 1) % count;
        char name[kMaxFrameName];
        std::snprintf(name, sizeof name, "%s%d", stage.texture, next);
        if (!texture_manager.find(name)) {
            const float wait = kFrameWaitFactor * duration;
            if (float(elapsed) < (wait < float(kMaxFrameWaitMs) ? wait : float(kMaxFrameWaitMs))) continue;
        }
        const i32 saved = texture_manager.stamp_value;
        texture_manager.stamp_value = kFrameKeepStamp;
        put_texture(material, s, name, surface_mode == 2 ? TextureManager::LOAD_BUMP_ENV : TextureManager::LOAD_IMAGE);
        texture_manager.stamp_value = saved;
        if (!material->frame_stamps)
            material->frame_stamps = static_cast<u32*>(MEM_ALLOC_ZERO(Material::kStages * i32(sizeof(u32))));
        material->frame_stamps[s] = now;
    }
    // A bump-mapped water surface tells the device where it lies in view
    // space (y flipped), for the bump stages of its effect.
    if (surface_mode == kBumpWaterSurface && view) {
        D3DVECTOR p;
        point_transform(&p, &position, view->get_view_matrix());
        p.y = -p.y;
        sys3d.water_position = p;
    }
}
