// The bump-environment map of a mesh's first material, made from the height
// image in its stage 0.
#include <cstdio>

#include "engine/device/sys3d.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/plane.h"
#include "platform/d3dx9.h"

namespace {

// Textures put in place here carry this stamp rather than the frame's.
constexpr i32 kBumpStamp = -5000;

void set_stage0_stamped(Material* material, TextureBase* texture) {
    const i32 saved = texture_manager.stamp_value;
    texture_manager.stamp_value = kBumpStamp;
    material->set_texture(0, texture);
    texture_manager.stamp_value = saved;
}

// Heights are the first byte of four-byte texels; each target texel gets the
// left-minus-right and up-minus-down differences, wrapping at the edges.
void write_slopes(const D3DLOCKED_RECT& src, const D3DLOCKED_RECT& dst, u32 width, u32 height) {
    const u8* heights = static_cast<const u8*>(src.pBits);
    auto h = [&](u32 x, u32 y) { return i32(heights[size_t(y) * size_t(src.Pitch) + size_t(x) * 4]); };
    for (u32 y = 0; y < height; y++) {
        const u32 up = y == 0 ? height - 1 : y - 1;
        const u32 down = y + 1 == height ? 0 : y + 1;
        u8* row = static_cast<u8*>(dst.pBits) + size_t(y) * size_t(dst.Pitch);
        for (u32 x = 0; x < width; x++) {
            const u32 left = x == 0 ? width - 1 : x - 1;
            const u32 right = x + 1 == width ? 0 : x + 1;
            row[x * 2] = u8(h(left, y) - h(right, y));
            row[x * 2 + 1] = u8(h(x, up) - h(x, down));
        }
    }
}

}  // namespace

bool Plane::build_bump_env_texture() {
    if (material_count < 1 || !materials || !materials[0].textures[0]) return false;
    TextureBase* source = materials[0].textures[0];
    char target_name[TextureBase::kNameMax + 4];
    std::snprintf(target_name, sizeof target_name, "%s-EB", source->name);

    if (TextureBase* found = texture_manager.find(target_name)) {
        set_stage0_stamped(&materials[0], found);
        return true;
    }

    // Only a device 2D texture of four-byte texels can be read as heights;
    // anything narrower would be read past its rows.
    IDirect3DTexture9* heights = nullptr;
    if (!source->device_texture || source->device_texture->QueryInterface(&heights) != D3D_OK || !heights) return false;
    D3DSURFACE_DESC desc;
    if (heights->GetLevelDesc(0, &desc) != D3D_OK || format_bytes_per_pixel(desc.Format) != 4 || !desc.Width ||
        !desc.Height) {
        heights->Release();
        return false;
    }

    // Two signed bytes per texel: the layout the slopes are written in.
    Texture2DImage* target = texture_manager.create_texture_2d();
    IDirect3DTexture9* slopes = nullptr;
    if (D3DXCreateTexture(sys3d.device, desc.Width, desc.Height, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &slopes) !=
            D3D_OK ||
        !slopes) {
        heights->Release();
        texture_manager.release(target);
        return false;
    }
    target->attach(slopes, TEXTURE_KIND_IMAGE);
    slopes->Release();

    D3DLOCKED_RECT src, dst;
    const bool locked_src = heights->LockRect(0, &src, nullptr, 0) == D3D_OK;
    const bool locked_dst = target->texture->LockRect(0, &dst, nullptr, 0) == D3D_OK;
    if (locked_src && locked_dst) write_slopes(src, dst, desc.Width, desc.Height);
    if (locked_src) heights->UnlockRect(0);
    if (locked_dst) target->texture->UnlockRect(0);
    heights->Release();

    target->set_name(target_name);
    set_stage0_stamped(&materials[0], target);
    texture_manager.release(target);
    return true;
}
