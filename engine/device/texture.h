#pragma once
// The five texture kinds behind one base: images loaded from files or
// filled by code, cube maps, bump-environment maps computed from a height
// image, render targets and depth textures. Objects are made, counted and
// named by the texture manager; render targets and depth textures live in
// the default pool and re-create themselves around device resets through
// their device listener.
#include "engine/base/types.h"
#include "engine/device/device_listener.h"
#include "platform/d3d9.h"

class AsyncFile;
class TextureManager;

// Kind codes of TextureBase::kind_code.
enum : u32 {
    TEXTURE_KIND_NONE = 0,
    TEXTURE_KIND_IMAGE = 1,
    TEXTURE_KIND_CUBE = 2,  // also a loaded bump-environment map
    TEXTURE_KIND_BUMP_EMPTY = 3,
    TEXTURE_KIND_RENDER_TARGET = 4,
    TEXTURE_KIND_DEPTH = 5,
};

class TextureBase {
public:
    static constexpr i32 kNameMax = 64;

    TextureBase() = default;
    virtual ~TextureBase();
    TextureBase(const TextureBase&) = delete;
    TextureBase& operator=(const TextureBase&) = delete;

    // Bytes of all levels; 0 without a device texture.
    virtual u32 memory_size();
    // -1 not yet known (still loading), -2 cannot be told, else 0 or 1.
    virtual i32 has_translucent_alpha();
    // -1 unknown, -2 cannot be told, else 0, 1, 4 or 8.
    virtual i32 alpha_bits();

    // Adds a reference to the texture and clears both alpha caches.
    void set_device_texture(IDirect3DBaseTexture9* texture, i32 width, i32 height, u32 levels, u32 kind);
    bool is_ready() const;
    bool is_loading() const;
    // Renames through the owning manager; at most 64 characters kept.
    void set_name(const char* new_name);
    // Raises a load in progress; 0 when there is none.
    i32 make_urgent(i32 priority);

    IDirect3DBaseTexture9* device_texture = nullptr;
    u32 kind_code = TEXTURE_KIND_NONE;
    i32 ref_count = 1;
    i32 stamp = 0;
    TextureManager* owner = nullptr;
    char name[kNameMax + 1] = {};
    i32 width = 0;
    i32 height = 0;
    u32 level_count = 0;
    i32 translucency = -1;
    i32 alpha_bit_count = -1;
    AsyncFile* load_request = nullptr;
    i32 urgent_countdown = 0;

protected:
    // The shared answers for kinds held as one IDirect3DTexture9.
    u32 plain_memory_size(IDirect3DTexture9* texture);
    i32 plain_translucency(IDirect3DTexture9* texture);
    i32 alpha_bits_from(bool has_desc, const D3DSURFACE_DESC& desc);
    void release_base();
};

class Texture2DImage : public TextureBase {
public:
    Texture2DImage() = default;
    ~Texture2DImage() override;
    u32 memory_size() override { return plain_memory_size(texture); }
    i32 has_translucent_alpha() override { return plain_translucency(texture); }
    i32 alpha_bits() override;

    // pixel_kind: pixel-format code (D3DFMT_UNKNOWN for any other).
    i32 create(i32 width, i32 height, u32 levels, i32 pixel_kind, D3DPOOL pool);
    void attach(IDirect3DTexture9* texture, u32 kind);

    IDirect3DTexture9* texture = nullptr;
};

class TextureCube : public TextureBase {
public:
    TextureCube() = default;
    ~TextureCube() override;
    u32 memory_size() override;
    i32 has_translucent_alpha() override;
    i32 alpha_bits() override;

    i32 create(i32 edge, u32 levels);
    void attach(IDirect3DCubeTexture9* texture, u32 kind);

    IDirect3DCubeTexture9* texture = nullptr;
};

class TextureBumpEnv : public TextureBase {
public:
    TextureBumpEnv() = default;
    ~TextureBumpEnv() override;
    u32 memory_size() override { return plain_memory_size(texture); }
    i32 has_translucent_alpha() override { return plain_translucency(texture); }
    i32 alpha_bits() override;

    i32 create(i32 width, i32 height, u32 levels, i32 pixel_kind);
    void attach(IDirect3DTexture9* texture, u32 kind);
    // A V8U8 texture of the source's size and levels (with a reference for
    // the caller), or null when it cannot be created.
    static IDirect3DTexture9* build_from_height_map(IDirect3DTexture9* source);

    IDirect3DTexture9* texture = nullptr;
};

class TextureRenderTarget : public TextureBase {
public:
    TextureRenderTarget() = default;
    ~TextureRenderTarget() override;
    u32 memory_size() override { return plain_memory_size(texture); }
    i32 has_translucent_alpha() override { return plain_translucency(texture); }
    i32 alpha_bits() override;

    // format_code: 0 back-buffer format, 1..10 the table; anything else 0.
    i32 create(i32 width, i32 height, u32 levels, i32 format_code);
    void restore();
    void attach(IDirect3DTexture9* texture, u32 kind);
    static i32 format_code(D3DFORMAT format);
    static D3DFORMAT format_of_code(i32 code);
    static void on_device_event(void* texture, i32 event, u32 data);

    IDirect3DTexture9* texture = nullptr;
    i32 format = 0;
    DeviceListener listener = {};
    // The once-per-frame mark of a reflection texture: the reflection
    // pre-pass that rendered it (0 none) and the texture matrix it gave, so
    // that one render serves every mesh that uses the texture in that frame.
    u32 reflection_mark = 0;
    D3DMATRIX reflection_matrix = {};
    void clear_reflection_mark() { reflection_mark = 0; }

private:
    void register_listener();
};

class TextureDepthStencil : public TextureBase {
public:
    TextureDepthStencil() = default;
    ~TextureDepthStencil() override;
    u32 memory_size() override { return plain_memory_size(texture); }
    i32 has_translucent_alpha() override { return plain_translucency(texture); }
    i32 alpha_bits() override;

    // format D3DFMT_UNKNOWN (0): the device's depth-stencil format.
    i32 create(i32 width, i32 height, u32 levels, D3DFORMAT format);
    i32 create_by_code(i32 width, i32 height, u32 levels, i32 format_code);
    void restore();
    void attach(IDirect3DTexture9* texture, u32 kind);
    static void on_device_event(void* texture, i32 event, u32 data);

    IDirect3DTexture9* texture = nullptr;
    i32 format = 0;
    DeviceListener listener = {};
    // The once-per-frame mark of a reflection texture: the reflection
    // pre-pass that rendered it (0 none) and the texture matrix it gave, so
    // that one render serves every mesh that uses the texture in that frame.
    u32 reflection_mark;
    D3DMATRIX reflection_matrix;
    void clear_reflection_mark() { reflection_mark = 0; }

private:
    void register_listener();
};
