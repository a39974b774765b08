/*
 * Shares textures by name and reference count, makes their device textures through D3DX and frees
 * them when the last reference goes. A new texture starts in the unnamed list, sorted by address,
 * and rename moves it to the named list, sorted by name. load tries the named list first, then
 * asks the texture directory for a file and reads it at once or through an AsyncFile request.
 * Background requests wait in the pending list until update_loads runs their callback, which ends
 * in complete. The cache list owns one reference to each texture in it, which purge gives up by
 * age.
 */
#include "engine/device/texture_manager.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/device/device_settings.h"
#include "engine/base/async_file.h"
#include "engine/base/byte_order.h"
#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/res_lx.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_directory.h"
#include "platform/d3dx9.h"
#include "platform/files.h"
#include "platform/sync.h"

namespace {

// Sorting and searching of the named list both use this order, so names that differ only in case,
// or only beyond kNameMax characters, count as the same name.
int compare_names(const char* a, const char* b) { return strncasecmp(a, b, TextureBase::kNameMax); }

// Makes room for one more entry. Capacity grows by kListStep and is not reduced until list_free,
// so a pointer to items is good only until the next insertion.
void list_grow(TextureList& list) {
    if (list.count < list.capacity) return;
    list.capacity += TextureManager::kListStep;
    list.items = static_cast<TextureBase**>(MEM_RESIZE(list.items, i32(sizeof(TextureBase*)) * list.capacity));
}

// The caller passes the position that keeps the list sorted. With at equal to count the move
// covers zero bytes and t is appended.
void list_insert_at(TextureList& list, i32 at, TextureBase* t) {
    list_grow(list);
    std::memmove(&list.items[at + 1], &list.items[at], sizeof(TextureBase*) * size_t(list.count - at));
    list.items[at] = t;
    list.count++;
}

void list_remove_at(TextureList& list, i32 at) {
    std::memmove(&list.items[at], &list.items[at + 1], sizeof(TextureBase*) * size_t(list.count - at - 1));
    list.count--;
}

// Frees the pointer array alone; the textures in it are neither released nor destroyed.
void list_free(TextureList& list) {
    if (list.items) MEM_DEL(list.items);
    list.items = nullptr;
    list.count = list.capacity = 0;
}

// Lists kept by address: the position of t or where it goes.
i32 addr_lower_bound(const TextureList& list, const TextureBase* t) {
    i32 lo = 0, hi = list.count;
    // Entries before lo are below t and entries from hi on are not, so the loop ends with lo at
    // the first entry not below t, or at count.
    while (lo < hi) {
        i32 mid = (lo + hi) / 2;
        if (list.items[mid] < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void addr_insert(TextureList& list, TextureBase* t) {
    i32 at = addr_lower_bound(list, t);
    // A texture already listed is not added twice, so release and start_background may insert
    // without checking first.
    if (at < list.count && list.items[at] == t) return;
    list_insert_at(list, at, t);
}

// Returns false and changes nothing when t is not listed, which lets release try the pending and
// cache lists blindly.
bool addr_remove(TextureList& list, TextureBase* t) {
    i32 at = addr_lower_bound(list, t);
    if (at >= list.count || list.items[at] != t) return false;
    list_remove_at(list, at);
    return true;
}

// Gives the first of several equal names, or the place for a missing one. In the list A, B, B, D
// the name b gives 1 and C gives 3.
i32 name_lower_bound(const TextureList& list, const char* name) {
    i32 lo = 0, hi = list.count;
    while (lo < hi) {
        i32 mid = (lo + hi) / 2;
        if (compare_names(list.items[mid]->name, name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Among entries of one name the texture itself is searched outward from a
// position that holds the name, alternately below and above.
bool named_remove(TextureList& list, TextureBase* t) {
    // The search goes by t->name, so the name must still be the one under which t was inserted.
    i32 at = name_lower_bound(list, t->name);
    if (at >= list.count || compare_names(list.items[at]->name, t->name) != 0) return false;
    for (i32 step = 0;; step++) {
        i32 below = at - step, above = at + step;
        // The search gives up only when both sides have run off the list; it does not stop where
        // the name changes.
        if (below < 0 && above >= list.count) return false;
        if (below >= 0 && list.items[below] == t) {
            list_remove_at(list, below);
            return true;
        }
        if (above < list.count && list.items[above] == t) {
            list_remove_at(list, above);
            return true;
        }
    }
}

bool is_dds(const u8* bytes, i32 size) { return size >= 4 && std::memcmp(bytes, "DDS ", 4) == 0; }

// The mip level count is at byte 28 of a DDS file, counting the four magic bytes, so callers check
// for at least 32 bytes first. A count of 0 is taken as one level, which keeps the result from
// meaning "not specified" to the loaders below.
UINT dds_levels(const u8* header) {
    u32 n = get32(header + 28);
    return n ? n : 1;
}

// The device texture of one kind from file bytes; levels 0: the file decides.
HRESULT image_from_bytes(const u8* data, i32 size, UINT levels, IDirect3DTexture9** out) {
    // Managed textures are kept in system memory by Direct3D, so they survive a device reset
    // without being read again.
    if (levels)
        return D3DXCreateTextureFromFileInMemoryEx(sys3d.device, data, UINT(size), D3DX_DEFAULT, D3DX_DEFAULT, levels,
                                                   0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                   nullptr, nullptr, out);
    return D3DXCreateTextureFromFileInMemory(sys3d.device, data, UINT(size), out);
}

HRESULT cube_from_bytes(const u8* data, i32 size, UINT levels, IDirect3DCubeTexture9** out) {
    if (levels)
        return D3DXCreateCubeTextureFromFileInMemoryEx(sys3d.device, data, UINT(size), D3DX_DEFAULT, levels, 0,
                                                       D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                       nullptr, nullptr, out);
    return D3DXCreateCubeTextureFromFileInMemory(sys3d.device, data, UINT(size), out);
}

HRESULT image_from_file(const char* path, UINT levels, IDirect3DTexture9** out) {
    if (levels)
        return D3DXCreateTextureFromFileExA(sys3d.device, path, D3DX_DEFAULT, D3DX_DEFAULT, levels, 0, D3DFMT_UNKNOWN,
                                            D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, out);
    return D3DXCreateTextureFromFileA(sys3d.device, path, out);
}

HRESULT cube_from_file(const char* path, UINT levels, IDirect3DCubeTexture9** out) {
    if (levels)
        return D3DXCreateCubeTextureFromFileExA(sys3d.device, path, D3DX_DEFAULT, levels, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, out);
    return D3DXCreateCubeTextureFromFileA(sys3d.device, path, out);
}

// Adopts a height image as a bump-environment map; false when the V8U8
// texture cannot be made (the map then stays without a device texture).
bool adopt_bump(TextureBase* t, IDirect3DTexture9* height_image) {
    IDirect3DTexture9* bump = TextureBumpEnv::build_from_height_map(height_image);
    if (!bump) return false;
    static_cast<TextureBumpEnv*>(t)->attach(bump, TEXTURE_KIND_CUBE);
    // Gives up the reference that came with creating the map, once attach has been given it.
    bump->Release();
    return true;
}

// Where a texture's file is: its bytes in memory, or else the file at `path`.
struct TextureSource {
    const u8* data;
    i32 size;
    // A path that is not null selects the file; data and size are then ignored.
    const char* path;
};

// Creates the device texture of the load kind from its source and attaches
// it (a bump map is built from the height image read).
HRESULT create_and_attach(TextureBase* t, i32 kind, const TextureSource& source, UINT levels) {
    if (kind == TextureManager::LOAD_CUBE) {
        IDirect3DCubeTexture9* cube = nullptr;
        const HRESULT r = source.path ? cube_from_file(source.path, levels, &cube)
                                      : cube_from_bytes(source.data, source.size, levels, &cube);
        if (r == D3D_OK && cube) {
            static_cast<TextureCube*>(t)->attach(cube, TEXTURE_KIND_CUBE);
            cube->Release();
        }
        return r;
    }
    IDirect3DTexture9* image = nullptr;
    const HRESULT r = source.path ? image_from_file(source.path, levels, &image)
                                  : image_from_bytes(source.data, source.size, levels, &image);
    if (r == D3D_OK && image) {
        if (kind == TextureManager::LOAD_IMAGE)
            static_cast<Texture2DImage*>(t)->attach(image, TEXTURE_KIND_IMAGE);
        else
            adopt_bump(t, image);
        image->Release();
    }
    return r;
}

}  // namespace

TextureManager::TextureManager() = default;

TextureManager::~TextureManager() = default;

namespace {
// Steps over 0 when the counter wraps, so a caller can use 0 for "nothing looked up yet".
void count_change(u32& changes) {
    if (++changes == 0) changes = 1;
}
}  // namespace

void TextureManager::init() {
    count_change(name_changes);
    list_free(named);
    list_free(unnamed);
    list_free(cache);
    list_free(pending);
    level_count_override = 0;
    caching = 1;
    ended = false;
    stamp_value = 1;
    register_folders(device_settings.texture_quality());
}

// Adds the folders in the order of the row for the quality, then builds the index once over them
// all. Quality 2 starts with TEXTUREH, then TEXTURE, then TEXTUREL; a value outside 0 to 2 is
// treated as 1. Folders that do not exist are skipped.
void TextureManager::register_folders(i32 quality) {
    TextureDirectory& dir = texture_directory;
    if (!dir.initialised) dir.init();
    for (const char* e : {".DDS", ".TGA", ".BMP", ".JPG"}) dir.add_extension(e);
    dir.add_group("INTERFACE");
    if (misc.dir_exists("INT6X4\\")) {
        dir.add_folder("INT6X4\\", false, nullptr, false);
        if (misc.dir_exists("INT6X4\\INTERFACE\\")) dir.add_folder("INT6X4\\INTERFACE\\", true, "INTERFACE", false);
    }
    static const char* const orders[3][3] = {
        {"TEXTUREL\\", "TEXTURE\\", "TEXTUREH\\"},
        {"TEXTURE\\", "TEXTUREL\\", "TEXTUREH\\"},
        {"TEXTUREH\\", "TEXTURE\\", "TEXTUREL\\"},
    };
    static const char* const subs[6] = {"INTERFACE\\", "ITEM\\", "UNIT\\", "TERRAIN\\", "PARTICLE\\", "MISC\\"};
    if (quality < 0 || quality > 2) quality = 1;
    for (const char* top : orders[quality]) {
        if (!misc.dir_exists(top)) continue;
        // The known sub-folders are added ahead of the top folder that contains them.
        for (const char* sub : subs) {
            char path[260];
            std::snprintf(path, sizeof(path), "%s%s", top, sub);
            if (misc.dir_exists(path)) dir.add_folder(path, false, nullptr, false);
        }
        dir.add_folder(top, true, nullptr, false);
    }
    dir.build(true);
}

// Empties the cache first, then drops one reference for each entry of the remaining lists. ended
// is set last, because from then on release ignores textures that are not listed, and the lists
// are empty by then.
void TextureManager::deinit() {
    purge(0);
    // Must be off before the loop, or release would move the textures into the cache instead of
    // freeing them.
    caching = 0;
    for (TextureList* list : {&pending, &unnamed, &named}) {
        for (i32 i = list->count - 1; i >= 0; i--) {
            // One release may take more than one entry out of the list, so the index is checked
            // against the current count again.
            if (i >= list->count) continue;
            release(list->items[i]);
        }
    }
    list_free(named);
    list_free(unnamed);
    list_free(cache);
    list_free(pending);
    count_change(name_changes);
    ended = true;
}

template <class T>
T* TextureManager::make() {
    T* t = mem_new<T>();
    t->owner = this;
    addr_insert(unnamed, t);
    return t;
}

Texture2DImage* TextureManager::create_texture_2d() { return make<Texture2DImage>(); }
TextureCube* TextureManager::create_texture_cube() { return make<TextureCube>(); }
TextureBumpEnv* TextureManager::create_texture_bump_env() { return make<TextureBumpEnv>(); }
TextureRenderTarget* TextureManager::create_render_target() { return make<TextureRenderTarget>(); }
TextureDepthStencil* TextureManager::create_depth_stencil() { return make<TextureDepthStencil>(); }

// The caller must have taken t out of the lists already, as release does.
void TextureManager::destroy(TextureBase* t) {
    t->owner = nullptr;
    mem_delete(t);
}

// Adds no reference: a caller that keeps the result must call add_ref. Among equal names it gives
// the first, which is the one inserted last, because rename inserts in front of its equals.
TextureBase* TextureManager::find(const char* name) {
    if (!name) return nullptr;
    i32 at = name_lower_bound(named, name);
    if (at < named.count && compare_names(named.items[at]->name, name) == 0) return named.items[at];
    return nullptr;
}

i32 TextureManager::add_ref(TextureBase* t) {
    if (!t) return 0;
    // Every new reference restarts the age that purge counts.
    t->stamp = stamp_value;
    return ++t->ref_count;
}

void TextureManager::release(TextureBase* t) {
    // After deinit t may point to freed memory, so holds is asked before any field of t is read.
    if (!t || (ended && !holds(t))) return;
    // The last user's reference passes to the cache: the count goes from 1 to 2 here and back to 1
    // below, so the function returns with the texture alive. A later load raises it to 2 again,
    // and the cache keeps its share until purge.
    if (t->ref_count == 1 && caching) {
        add_ref(t);
        t->stamp = stamp_value;
        addr_insert(cache, t);
    }
    if (--t->ref_count > 0) return;
    // The name decides which of the two lists holds t, so it must still be unchanged here.
    if (t->name[0]) {
        named_remove(named, t);
        count_change(name_changes);
    } else {
        addr_remove(unnamed, t);
    }
    addr_remove(pending, t);
    addr_remove(cache, t);
    destroy(t);
}

bool TextureManager::holds(const TextureBase* t) const {
    if (!t) return false;
    // By address only: the texture itself may already be freed.
    for (const TextureList* list : {&named, &unnamed}) {
        // Goes through the whole list, since a binary search of the named list would have to read
        // the name of t.
        for (i32 i = 0; i < list->count; ++i)
            if (list->items[i] == t) return true;
    }
    return false;
}

// Moves t between the lists but does not write t->name. It must run while t->name still holds the
// old name, by which named_remove searches, and the caller must store the new name before the list
// is searched again. A change from no name to no name does nothing.
void TextureManager::rename(TextureBase* t, const char* new_name) {
    if (!new_name) new_name = "";
    if (t->name[0])
        named_remove(named, t);
    else if (new_name[0])
        addr_remove(unnamed, t);
    else
        return;
    count_change(name_changes);
    if (new_name[0])
        list_insert_at(named, name_lower_bound(named, new_name), t);
    else
        addr_insert(unnamed, t);
}

// Each call ages the cached textures by one and releases those past the limit; 0 releases them
// all. With a limit of 3, a texture stamped 1 becomes 2, 3 and 4 in three calls and is released in
// the fourth. One that still has users loses just the cache's reference and lives on.
i32 TextureManager::purge(i32 age_limit) {
    i32 saved = caching;
    // Otherwise release would put a texture whose count is 1 straight back into the cache.
    caching = 0;
    for (i32 i = 0; i < cache.count;) {
        TextureBase* t = cache.items[i];
        if (age_limit == 0 || t->stamp > age_limit) {
            // The next entry slides into position i, so i advances only when an entry is kept.
            list_remove_at(cache, i);
            release(t);
        } else {
            t->stamp++;
            i++;
        }
    }
    caching = saved;
    return cache.count;
}

// A name already held costs one reference and no reading. Otherwise the file is looked up before a
// texture is created, so an unknown name leaves nothing behind.
TextureBase* TextureManager::load(const char* name, i32 kind, bool background, bool lazy_search) {
    if (!name) return nullptr;
    if (TextureBase* t = find(name)) {
        add_ref(t);
        return t;
    }
    i32 record = 0;
    ResLX* container = nullptr;
    const char* found = texture_directory.find(name, &record, &container, lazy_search);
    if (!found) return nullptr;
    char path[260];
    // The path is copied, so the steps below do not depend on how long the directory keeps its
    // string.
    std::snprintf(path, sizeof(path), "%s", found);
    TextureBase* t;
    switch (kind) {
    case LOAD_IMAGE: t = create_texture_2d(); break;
    case LOAD_CUBE: t = create_texture_cube(); break;
    case LOAD_BUMP_ENV: t = create_texture_bump_env(); break;
    default: return nullptr;
    }
    t->set_name(name);
    if (background)
        start_background(t, kind, path, container, record);
    else
        load_now(t, kind, path, container, record);
    return t;
}

// Reads and creates the texture before returning, and treats failure as fatal. The level count is
// the override if one is set, else the count in a DDS header, else 0, which leaves the choice to
// D3DX.
void TextureManager::load_now(TextureBase* t, i32 kind, const char* path, ResLX* container, i32 record) {
    UINT levels = UINT(level_count_override);
    const u8* data = nullptr;
    i32 size = 0;
    if (container) {
        data = container->read(record);
        size = container->item_size(record);
        // With no data the size is 0 as well, so the header test below does not touch the null
        // pointer.
        if (!data) size = 0;
        if (!levels && size >= 32 && is_dds(data, size)) levels = dds_levels(data);
    } else if (!levels) {
        // Only the first 32 bytes are read here, enough for the level count; D3DX then opens the
        // file by its path itself.
        u8 header[32] = {};
        File f;
        f.open(path, true, false);
        u32 file_size = f.size();
        f.read(header, file_size < 32 ? i32(file_size) : 32);
        f.close();
        if (file_size >= 32 && is_dds(header, 32)) levels = dds_levels(header);
    }

    const TextureSource source = container ? TextureSource{data, size, nullptr} : TextureSource{nullptr, 0, path};
    const HRESULT r = create_and_attach(t, kind, source, levels);
    if (r != D3D_OK) {
        if (container)
            error.message("Cannot read texture RESX\\%1s!", t->name);
        else
            error.message("Cannot read texture %1s!", path);
        error.fatal("sorry, your 3D graphics card is not capable of running Vantrello 2. The game will quite now.");
    }
}

void TextureManager::start_background(TextureBase* t, i32 kind, const char* path, ResLX* container, i32 record) {
    AsyncFile* request = mem_new<AsyncFile>();
    t->load_request = request;
    if (container)
        request->file_open_from_res_index(container, record);
    else
        request->open(path, kind == LOAD_IMAGE);
    request->set_priority(kLoadPriority);
    // The override is copied into the texture, because it may have changed by the time the read
    // completes.
    if (level_count_override) t->level_count = u32(level_count_override);
    addr_insert(pending, t);
    // This reference belongs to the load. It keeps t alive even if the caller releases it before
    // the read ends, and complete gives it back.
    add_ref(t);
    // The callback receives just the texture pointer, so the load kind is carried by the choice of
    // function.
    AsyncFileCallback done = kind == LOAD_IMAGE  ? &TextureManager::complete_image
                             : kind == LOAD_CUBE ? &TextureManager::complete_cube
                                                 : &TextureManager::complete_bump;
    request->read(nullptr, 0, -1, done, t);
}

void TextureManager::complete_image(void* user, void* buffer, i32 bytes) {
    TextureBase* t = static_cast<TextureBase*>(user);
    t->owner->complete(t, LOAD_IMAGE, static_cast<const u8*>(buffer), bytes);
}

void TextureManager::complete_cube(void* user, void* buffer, i32 bytes) {
    TextureBase* t = static_cast<TextureBase*>(user);
    t->owner->complete(t, LOAD_CUBE, static_cast<const u8*>(buffer), bytes);
}

void TextureManager::complete_bump(void* user, void* buffer, i32 bytes) {
    TextureBase* t = static_cast<TextureBase*>(user);
    t->owner->complete(t, LOAD_BUMP_ENV, static_cast<const u8*>(buffer), bytes);
}

// Ends a background load, whether it worked or not. After a failed read the texture simply has no
// device texture; unlike load_now, nothing is reported.
void TextureManager::complete(TextureBase* t, i32 kind, const u8* buffer, i32 bytes) {
    AsyncFile* request = t->load_request;
    if (buffer && bytes > 0 && request && request->error == AsyncFile::ERROR_NONE) {
        UINT levels = t->level_count;
        if (!levels && bytes >= 32 && is_dds(buffer, bytes)) levels = dds_levels(buffer);
        // Must come before the request is deleted, because the buffer is the one update_loads took
        // from that request.
        create_and_attach(t, kind, TextureSource{buffer, bytes, nullptr}, levels);
    }
    if (request) {
        t->load_request = nullptr;
        mem_delete(request);
    }
    // Gives back the reference taken in start_background. If the caller has let go meanwhile, t
    // goes to the cache or is destroyed here.
    release(t);
}

// Finishes at most two completed reads per call, or every completed one when all is set, and does
// not wait for the others. Urgent textures take their share first: with one urgent and three
// normal pending, the budget of 2 is split one and one; with three urgent, both go to them. A
// share whose read is not done yet is not passed on.
void TextureManager::update_loads(bool all) {
    i32 budget = all ? pending.count + 10 : 2;
    i32 urgent = 0;
    for (i32 i = 0; i < pending.count; i++)
        if (pending.items[i]->urgent_countdown != 0) urgent++;
    i32 normal = pending.count - urgent;
    i32 urgent_allowance, normal_allowance;
    if (urgent >= budget) {
        urgent_allowance = budget;
        normal_allowance = 0;
    } else {
        urgent_allowance = urgent;
        normal_allowance = normal < budget - urgent ? normal : budget - urgent;
    }
    for (i32 i = 0; i < pending.count;) {
        TextureBase* t = pending.items[i];
        i32& allowance = t->urgent_countdown != 0 ? urgent_allowance : normal_allowance;
        AsyncFile* request = t->load_request;
        if (allowance > 0 && (!request || request->is_done())) {
            allowance--;
            // Taken out before the callback, which may destroy t. The entry that slides into
            // position i is looked at next.
            list_remove_at(pending, i);
            if (request)
                request->callback(request->user_data, request->buffer, request->bytes_read);
            else
                release(t);
            continue;
        }
        // The countdown falls by one per call while the texture waits, and at 0 it becomes a
        // normal one. A negative value would stay urgent.
        if (t->urgent_countdown > 0) t->urgent_countdown--;
        i++;
    }
}

// Sleeps 10 ms for each texture still loading, so 30 ms for three, then completes what is ready
// and counts again. update_loads also runs once after the count has reached 0.
void TextureManager::wait_for_loads() {
    for (;;) {
        i32 loading = 0;
        for (TextureList* list : {&named, &unnamed})
            for (i32 i = 0; i < list->count; i++)
                if (list->items[i]->is_loading()) loading++;
        if (loading > 0) plat::sleep_alertable(u32(loading) * 10);
        update_loads(true);
        if (loading == 0) break;
    }
}

// A texture is in either the named or the unnamed list, so cached and pending ones are counted
// once.
u32 TextureManager::memory_total() {
    u32 total = 0;
    for (i32 i = 0; i < named.count; i++) total += named.items[i]->memory_size();
    for (i32 i = 0; i < unnamed.count; i++) total += unnamed.items[i]->memory_size();
    return total;
}

// out_path must have room for 260 characters. It is overwritten with each candidate, so after a
// false result it holds the last path tried.
bool TextureManager::find_file(const char* name, const char* folder, char* out_path) {
    for (const char* ext : {"DDS", "TGA", "BMP"}) {
        std::snprintf(out_path, 260, "%s\\%s.%s", folder, name, ext);
        if (misc.file_exists(out_path)) return true;
    }
    char pattern[300];
    std::snprintf(pattern, sizeof(pattern), "%s\\*", folder);
    plat::FindData fd;
    plat::FindHandle* h = plat::find_first(pattern, &fd);
    if (!h) return false;
    bool hit = false;
    do {
        if (!fd.is_folder) continue;
        char sub[300];
        std::snprintf(sub, sizeof(sub), "%s\\%s", folder, fd.name);
        // Folders whose path would not fit in 260 characters are not searched.
        if (std::strlen(sub) >= 260) continue;
        hit = find_file(name, sub, out_path);
    } while (!hit && plat::find_next(h, &fd));
    plat::find_close(h);
    return hit;
}

// Answers 1 or 0 from the extension and, for DDS, from the pixel format in the header. A TGA
// counts as having alpha without being opened.
i32 TextureManager::file_has_alpha(const char* path) {
    size_t len = std::strlen(path);
    if (len < 3) return 0;
    const char* ext = path + len - 3;
    if (strcasecmp(ext, "TGA") == 0) return 1;
    if (strcasecmp(ext, "DDS") != 0) return 0;
    u8 h[124] = {};
    File f;
    f.open(path, true, false);
    u32 size = f.size();
    if (size > 4) {
        // Skips the magic, so offsets into h are 4 less than in the file: the pixel format starts
        // at 72 here. A short file leaves zeros, which match no template.
        f.seek(4);
        u32 n = size - 4 < 124 ? size - 4 : 124;
        f.read(h, i32(n));
    }
    f.close();
    auto u32_at = [&](int o) { return get32(h + o); };
    u32 pf_size = u32_at(72), flags = u32_at(76), fourcc = u32_at(80), bits = u32_at(84);
    u32 rm = u32_at(88), gm = u32_at(92), bm = u32_at(96), am = u32_at(100);
    if (flags & 4) {
        // The code is stored low byte first, so these shifts give its letters in reading order.
        char code[5] = {char(fourcc), char(fourcc >> 8), char(fourcc >> 16), char(fourcc >> 24), 0};
        if (std::strcmp(code, "DXT1") == 0) return 0;
        if (!std::strcmp(code, "DXT2") || !std::strcmp(code, "DXT3") || !std::strcmp(code, "DXT4") ||
            !std::strcmp(code, "DXT5"))
            return 1;
    }
    struct Template {
        u32 flags, bits, r, g, b, a;
        i32 answer;
    };
    // Uncompressed formats must match a row exactly. One-bit alpha (mask 0x8000) is answered with
    // 0, four-bit and eight-bit alpha with 1.
    static const Template templates[] = {
        {0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, 1},
        {0x41, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, 0},
        {0x41, 16, 0xF00, 0xF0, 0xF, 0xF000, 1},
        {0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0, 0},
        {0x40, 16, 0xF800, 0x7E0, 0x1F, 0, 0},
    };
    if (flags & 4) return 0;
    for (const Template& t : templates)
        if (pf_size == 32 && fourcc == 0 && flags == t.flags && bits == t.bits && rm == t.r && gm == t.g && bm == t.b &&
            am == t.a)
            return t.answer;
    return 0;
}
