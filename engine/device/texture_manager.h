#pragma once
// The one place textures come from. Textures are shared by reference count
// under their (case-insensitive) names, found by bare name through the
// texture folders, optionally read in the background and completed on the
// main thread a few per frame. A texture whose last user let go stays in a
// cache for a few frames so that releasing and requesting it again does
// not read it twice.
#include "engine/base/types.h"
#include "engine/device/texture.h"

class ResLX;

// A growable array of texture pointers, kept sorted.
struct TextureList {
    i32 count;
    i32 capacity;
    TextureBase** items;
};

class TextureManager {
public:
    enum : i32 { LOAD_IMAGE = 1, LOAD_CUBE = 2, LOAD_BUMP_ENV = 3 };
    static constexpr i32 kListStep = 64;
    static constexpr i32 kLoadPriority = 110;

    TextureManager();
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // Also registers the texture folders by the configured texture quality
    // and builds their index.
    void init();
    void deinit();
    // Folder registration for quality 0, 1 or 2, then the index build.
    void register_folders(i32 quality);

    Texture2DImage* create_texture_2d();
    TextureCube* create_texture_cube();
    TextureBumpEnv* create_texture_bump_env();
    TextureRenderTarget* create_render_target();
    TextureDepthStencil* create_depth_stencil();

    // kind: LOAD_IMAGE, LOAD_CUBE or LOAD_BUMP_ENV. Null when the name is
    // null or not found; the caller owns one reference.
    TextureBase* load(const char* name, i32 kind, bool background, bool lazy_search);
    TextureBase* find(const char* name);
    i32 add_ref(TextureBase* texture);
    void release(TextureBase* texture);
    // Whether the texture is one this manager still holds. After `deinit`
    // (the engine's shutdown, also on a fatal exit) it holds none: owners
    // that outlive the shutdown (static screens and bars ended by the exit)
    // may still release theirs, and a texture no longer held is left alone.
    bool holds(const TextureBase* texture) const;
    void rename(TextureBase* texture, const char* new_name);
    // Returns the number of textures kept in the cache.
    i32 purge(i32 age_limit);
    void update_loads(bool all);
    void wait_for_loads();

    i32 level_override() const { return level_count_override; }
    void set_level_override(i32 levels) { level_count_override = levels; }
    u32 memory_total();
    // name.DDS, .TGA, .BMP in the folder, then its sub-folders depth first.
    static bool find_file(const char* name, const char* folder, char* out_path);
    static i32 file_has_alpha(const char* path);

    TextureList named{};
    // Changes whenever what `find` answers may change (a named texture
    // released or renamed, the lists cleared): a caller that keeps an answer
    // asks again only after a change. Never 0.
    u32 name_changes = 1;
    TextureList unnamed{};
    TextureList cache{};
    TextureList pending{};
    i32 level_count_override = 0;
    i32 caching = 0;
    // Set by deinit, cleared by init: releases then check the texture is held.
    bool ended = false;
    i32 stamp_value = 0;

private:
    template <class T>
    T* make();
    void destroy(TextureBase* texture);
    void load_now(TextureBase* texture, i32 kind, const char* path, ResLX* container, i32 record);
    void start_background(TextureBase* texture, i32 kind, const char* path, ResLX* container, i32 record);
    static void complete_image(void* user, void* buffer, i32 bytes);
    static void complete_cube(void* user, void* buffer, i32 bytes);
    static void complete_bump(void* user, void* buffer, i32 bytes);
    void complete(TextureBase* texture, i32 kind, const u8* buffer, i32 bytes);
};

extern TextureManager texture_manager;
