// A save's 128 x 128 picture: the view rendered into the top-left 128 x 96
// pixels of the render target, copied out, and written as a BMP file beside
// the save. The corner of the screen is copied away first and put back
// after, so the frame on show is not disturbed. The file goes through a
// temporary and a rename like the save itself, so a failed picture leaves
// the old one (and the save) as they were.
#include "engine/base/config_file.h"
#include "engine/base/file_replace.h"
#include "engine/device/effect_targets.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/view.h"
#include "game/save/game_file.h"
#include "platform/d3dx9.h"

namespace {

constexpr i32 kViewRows = 96;

}  // namespace

i32 GameFile::write_thumbnail(View* view) {
    if (!name[0] || !sys3d.device) return 0;
    char file_name[261], path[261];
    user_file_path(path, thumbnail_name(file_name));
    TextureRenderTarget* picture = texture_manager.create_render_target();
    TextureRenderTarget* corner = texture_manager.create_render_target();
    IDirect3DSurface9* target = nullptr;
    bool ok = picture && corner && picture->create(SAVE_THUMBNAIL_SIZE, SAVE_THUMBNAIL_SIZE, 1, 0) == 1 &&
              corner->create(SAVE_THUMBNAIL_SIZE, SAVE_THUMBNAIL_SIZE, 1, 0) == 1 &&
              sys3d.device->GetRenderTarget(0, &target) == D3D_OK && target;
    const RECT square{0, 0, SAVE_THUMBNAIL_SIZE, SAVE_THUMBNAIL_SIZE};
    ok = ok && copy_into_texture(target, &square, corner, nullptr, D3DTEXF_LINEAR);
    if (ok && view) {
        const i32 x1 = view->x1, y1 = view->y1, x2 = view->x2, y2 = view->y2;
        view->set_viewport(nullptr, nullptr, 0, 0, SAVE_THUMBNAIL_SIZE - 1, kViewRows - 1);
        if (view->is_valid()) {
            view->render_scene();
            view->render(1);
        }
        ok = copy_into_texture(target, &square, picture, nullptr, D3DTEXF_LINEAR);
        view->set_viewport(nullptr, nullptr, x1, y1, x2, y2);
    } else if (ok) {
        ok = copy_into_texture(target, &square, picture, nullptr, D3DTEXF_LINEAR);
    }
    IDirect3DSurface9* saved_corner = ok ? texture_surface(corner) : nullptr;
    if (saved_corner) {
        sys3d.device->StretchRect(saved_corner, nullptr, target, &square, D3DTEXF_LINEAR);
        saved_corner->Release();
    }
    IDirect3DSurface9* surface = ok ? texture_surface(picture) : nullptr;
    FileReplace replace;
    ok = surface && replace.prepare(path) &&
         D3DXSaveSurfaceToFileA(replace.temp_path(), D3DXIFF_BMP, surface, nullptr, nullptr) == D3D_OK &&
         replace.commit();
    if (surface) surface->Release();
    if (target) target->Release();
    if (picture) texture_manager.release(picture);
    if (corner) texture_manager.release(corner);
    return ok ? 1 : 0;
}
