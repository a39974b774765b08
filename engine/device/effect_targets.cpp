// The screen effects' handling of the device's targets.
#include "engine/device/effect_targets.h"

#include "engine/device/sys3d.h"
#include "engine/device/texture.h"

// Releasing first lets a second save replace the first without leaking its references. With no
// device both pointers end up null.
void SavedTargets::save() {
    release();
    if (!sys3d.device) return;
    sys3d.device->GetRenderTarget(0, &target);
    sys3d.device->GetDepthStencilSurface(&depth);
}

// A null depth is passed on as it is and unbinds the depth buffer, matching a save made when none
// was bound.
void SavedTargets::restore() const {
    if (!sys3d.device) return;
    sys3d.device->SetRenderTarget(0, target);
    sys3d.device->SetDepthStencilSurface(depth);
}

void SavedTargets::release() {
    if (target) target->Release();
    if (depth) depth->Release();
    target = nullptr;
    depth = nullptr;
}

// GetSurfaceLevel adds a reference, so whoever gets a surface from here has to release it.
IDirect3DSurface9* texture_surface(TextureRenderTarget* texture) {
    if (!texture || !texture->texture) return nullptr;
    IDirect3DSurface9* surface = nullptr;
    if (texture->texture->GetSurfaceLevel(0, &surface) != D3D_OK) return nullptr;
    return surface;
}

bool set_texture_target(TextureRenderTarget* target) {
    if (!sys3d.device) return false;
    IDirect3DSurface9* surface = texture_surface(target);
    if (!surface) return false;
    sys3d.device->SetRenderTarget(0, surface);
    // The device holds its own reference to a bound target, so this one can go at once.
    surface->Release();
    return true;
}

bool copy_into_texture(IDirect3DSurface9* source, const RECT* source_rect, TextureRenderTarget* dest,
                       const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter) {
    if (!source || !sys3d.device) return false;
    IDirect3DSurface9* surface = texture_surface(dest);
    if (!surface) return false;
    // The outcome is kept until the surface reference has been dropped, so a failed copy does not
    // leak it.
    const HRESULT r = sys3d.device->StretchRect(source, source_rect, surface, dest_rect, filter);
    surface->Release();
    return r == D3D_OK;
}
