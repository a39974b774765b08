/*
 * Keeps the shared model types and the decors placed from them in two arrays that work together.
 * find_or_load turns a folder and a name into a type without reading the model, and the first
 * get_model call reads it. DecorArray::add then makes a decor of that type, enters its id in the
 * lists of its city and place and counts one use; removing the decor gives the use back, and the
 * type goes when none is left. Each decor also owns its texture overrides and light schedule, and
 * passes its actor a glow worked out from the game clock.
 */
#include "game/city/decor.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/error.h"
#include "engine/base/field_text.h"
#include "engine/base/file_list.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/base/misc.h"
#include "engine/device/texture.h"
#include "engine/texfx/tex_effect.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/model/model_dir.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "game/city/bldg_mesh.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/world_hooks.h"
#include "game/city/game_view_hooks.h"
#include "game/res/id_list.h"
#include "game/state/game_clock.h"

namespace {

constexpr i32 kMinutesPerDay = 1440;
// Minutes since midnight: 6 * 60 = 360 and 18 * 60 = 1080.
constexpr i32 kDawn = 360, kDusk = 1080;
// is_lit_kind looks for these anywhere in a name raised to upper case, so an entry with a
// lower-case letter would never match.
constexpr const char* kLitKinds[] = {"-XG", "CINEMA", "LIBRARY", "OFFICE", "THEATER"};
// Light schedules: three in four of the parts switch, at a random minute up
// to two hours late.
constexpr i32 kScheduleOdds = 4;
constexpr i32 kLatestSwitch = 120;
constexpr i32 kStaticNodes = 1;

// The parts are joined with nothing between them, so the folder must bring its closing backslash
// and the extension its dot.
bool file_in(const char* folder, const char* name, const char* extension) {
    char path[DecorInfo::kFolderSize + DecorInfo::kNameSize + 8];
    std::snprintf(path, sizeof path, "%s%s%s", folder, name, extension);
    return misc.file_exists(path);
}

// A model file that a model pack of the folder holds.
bool packed_in(const char* folder, const char* name, const char* extension) {
    char path[DecorInfo::kFolderSize + DecorInfo::kNameSize + 8];
    std::snprintf(path, sizeof path, "%s%s%s", folder, name, extension);
    return model_dir.find(path) != nullptr;
}

// The file name of a model name, without its folder and extension.
void bare_name(const char* name, char* out, size_t size) {
    // start ends just past the last slash of either kind, and the text from the last dot on is cut
    // afterwards: TREES\OAK.SMO gives OAK.
    const char* start = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/') start = p + 1;
    std::snprintf(out, size, "%s", start);
    if (char* dot = std::strrchr(out, '.')) *dot = 0;
}

}  // namespace

// ---- DecorInfo --------------------------------------------------------------

void DecorInfo::init() {
    // The pointer is overwritten without freeing a model, so init belongs on a fresh record; a
    // loaded model goes through release_model.
    model = nullptr;
    shadow_width = shadow_depth = 100.0f;
    last_draw = 0;
    use_count = 0;
}

void DecorInfo::deinit() { release_model(); }

ActorDef* DecorInfo::get_model() {
    if (!model) load_model();
    return model;
}

void DecorInfo::load_model() {
    // The pointer is set before anything is read, so get_model loads once and does not try again
    // until release_model clears it. A def can therefore exist without a model inside, which is
    // why users test model->model too.
    model = new ActorDef();
    model->reset();
    char path[kFolderSize + kNameSize + 8];
    std::snprintf(path, sizeof path, "%s%s.BDM", folder, name);
    // A .BDM wins over an .SMO of the same name, in the same order as find_or_load tests them.
    if (misc.file_exists(path)) {
        FileMem file;
        file.open(path, true, false);
        BuildingMesh walls;
        if (!walls.read(file)) error.fatal("Error reading file: \"%s\"", path);
        Plane* mesh = mem_new<Plane>(1, 0);
        // One transform node, as a static model file gives its mesh: actors
        // hang their own copy of it under their placement.
        mesh->alloc(0, 0, 0, kStaticNodes);
        walls.build_mesh(mesh);
        model->attach_model(mesh, nullptr);
        put_cut_text(model->model->name, sizeof model->model->name, name);
    } else {
        model->load(folder, name, 0, nullptr, nullptr, 0);
        if (texture_effect && model->model) model->model->mesh->bind_texture_effect(texture_effect);
        // No night-lit stage is prepared: that step is for a model flagged
        // for night light, a flag no model file of ours carries, and the
        // night-lit texture test accepts no texture. The type's keep-loaded
        // mark comes from that step only, so it stays clear (nothing reads it).
    }
    last_draw = 0;
}

void DecorInfo::release_model() {
    if (model) {
        model->destroy();
        delete model;
    }
    model = nullptr;
    last_draw = 0;
}

// ---- DecorRes ---------------------------------------------------------------

i32 DecorRes::find_index(const char* model_name, const char* folder_) const {
    for (i32 i = count; i >= 1; --i)
        if (strcasecmp(records[i - 1]->name, model_name) == 0 && strcasecmp(records[i - 1]->folder, folder_) == 0)
            return i;
    return 0;
}

DecorInfo* DecorRes::find(const char* model_name, const char* folder_) const {
    return get(find_index(model_name, folder_));
}

// Adds a record without testing for a file or an earlier record of that name. Names are cut to 40
// characters and folders to 260. The use count stays 0 until a decor is added, so a type that no
// decor ever takes remains until it is removed explicitly or by deinit.
DecorInfo* DecorRes::create(const char* model_name, const char* folder_) {
    auto* info = new (MEM_ALLOC(sizeof(DecorInfo))) DecorInfo();
    info->init();
    std::snprintf(info->name, sizeof info->name, "%s", model_name);
    std::snprintf(info->folder, sizeof info->folder, "%s", folder_);
    info->texture_effect = tex_effect_res.find(model_name);
    // Growing moves only the array of pointers; the records stay where they are, so the info
    // pointers held by decors remain valid.
    if (count >= capacity) {
        capacity += kGrowStep;
        records = static_cast<DecorInfo**>(MEM_RESIZE(records, capacity * i32(sizeof(DecorInfo*))));
    }
    records[count++] = info;
    return info;
}

// The existing records are not consulted here, so a caller that wants to share a type tries find
// first.
DecorInfo* DecorRes::find_or_load(const char* model_name, const char* folder_, i32 search_sub_folders) {
    if (!model_name || !model_name[0]) return nullptr;
    if (!folder_ || !folder_[0]) return find_or_load(model_name, DecorInfo::kDefaultFolder, search_sub_folders);
    if (file_in(folder_, model_name, ".BDM") || file_in(folder_, model_name, ".SMO"))
        return create(model_name, folder_);
    if (packed_in(folder_, model_name, ".SMO")) return create(model_name, folder_);
    char bare[DecorInfo::kNameSize];
    bare_name(model_name, bare, sizeof bare);
    // The bare name is tried only when it differs, and only as a loose file. The record then
    // carries the bare name, so a later find has to ask for that one.
    if (std::strcmp(bare, model_name) != 0 && file_in(folder_, bare, ".SMO")) return create(bare, folder_);
    if (!search_sub_folders) return nullptr;
    char pattern[DecorInfo::kFolderSize + 4];
    std::snprintf(pattern, sizeof pattern, "%s*.*", folder_);
    FileList list;
    list.init();
    const i32 n = list.scan(pattern, false);
    for (i32 i = n; i >= 1; --i) {
        const FileListEntry* e = list.entry(i);
        // Skipping names that begin with a dot keeps out the entries for the folder itself and its
        // parent, which would send the recursion round in circles.
        if (!e || e->name[0] == '.') continue;
        char sub[DecorInfo::kFolderSize + 2];
        // A sub-folder has to fit DecorInfo::folder with its closing backslash and the terminator,
        // so 260 characters is the longest taken. A longer one is passed over, since a cut path
        // would name another folder.
        if (std::snprintf(sub, sizeof sub, "%s%s\\", folder_, e->name) >= i32(DecorInfo::kFolderSize)) continue;
        if (!misc.dir_exists(sub)) continue;
        if (DecorInfo* found = find_or_load(model_name, sub, search_sub_folders)) return found;
    }
    return nullptr;
}

void DecorRes::release_use(DecorInfo* info) {
    // With two decors on a type, the first release takes the count from 2 to 1 and keeps it; the
    // second reaches 0 and goes on to delete it.
    if (!info || --info->use_count > 0) return;
    remove(find_index(info->name, info->folder), true);
}

void DecorRes::remove(i32 index, bool shrink) {
    DecorInfo* info = get(index);
    if (!info) return;
    info->deinit();
    info->~DecorInfo();
    MEM_DEL(info);
    // The last record fills the gap, so its index changes while its address does not: removing 2
    // of 5 turns record 5 into record 2. Hold pointers across a removal, not indices.
    records[index - 1] = records[count - 1];
    --count;
    if (!shrink) return;
    if (count == 0) {
        MEM_DEL(records);
        records = nullptr;
        capacity = 0;
    } else if (capacity - count >= kShrinkStep) {
        // With 150 records in a capacity of 250, the 100 free places bring it down to 150. Growth
        // goes by 50, so adding and removing one type at that edge does not resize each time.
        capacity -= kShrinkStep;
        records = static_cast<DecorInfo**>(MEM_RESIZE(records, capacity * i32(sizeof(DecorInfo*))));
    }
}

void DecorRes::deinit() {
    // Use counts are ignored, so the decors must be cleared first: their removal hands info to
    // release_use, which reads it. Going from the last record down avoids moving others, and only
    // the final step frees the array.
    for (i32 i = count; i >= 1; --i) remove(i, i == 1);
    ++generation;
}

// ---- Decor ------------------------------------------------------------------

void Decor::init(i16 city, i16 place, DecorInfo* info_, u8 marker_) {
    city_id = city;
    place_id = place;
    info = info_;
    marker = marker_;
    decor_scale = 1.0f;
    scale = 1.0f;
}

void Decor::deinit() {
    // The actor goes with its owner; an id reused by another actor is left alone.
    Actor* own_actor = game_views.world_actor(actor_index);
    if (own_actor && own_actor->owner == this) game_views.delete_actor(own_actor);
    actor_index = 0;
    for (i32 i = 0; i < override_count; ++i) MEM_DEL(overrides[i]);
    if (overrides) MEM_DEL(overrides);
    if (light_schedule) MEM_DEL(light_schedule);
    overrides = nullptr;
    light_schedule = nullptr;
    // A light count of 0 means not yet examined, so build_light_schedule would look at the model
    // again.
    override_count = light_count = 0;
    content_value = 0;
}

ObjectPoint* Decor::set_position(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
    return Object::set_position(px, py, pz);
}

i32 Decor::move_to(float px, float py, float pz) {
    x = px;
    y = py;
    z = pz;
    return Object::move_to(px, py, pz);
}

void Decor::set_angle_x(float radians) {
    // Only this angle is kept in the decor as its heading; the other two go to Object alone.
    heading = radians;
    Object::set_angle_x(radians);
}

void Decor::set_angle_y(float radians) { Object::set_angle_y(radians); }
void Decor::set_angle_z(float radians) { Object::set_angle_z(radians); }

void Decor::set_scale(float value) {
    decor_scale = value;
    Object::set_scale(value);
}

void Decor::update_night_light() {
    // The draw time is stamped before the checks, so a type counts as drawn even when the decor
    // has no actor or night lighting is off.
    if (info) info->last_draw = i32(misc.get_time_ms());
    Actor* own_actor = game_views.world_actor(actor_index);
    if (!own_actor || !night_lighting) return;
    show_night_glow(own_actor, decor_glow(i32(game_clock.minute)));
}

void Decor::build_light_schedule() {
    // Any count but 0 means the work is done, either a schedule or kNoLitParts. Otherwise the call
    // loads the model if need be and counts the materials whose first texture is night-lit.
    if (light_count != 0) return;
    const ActorDef* def = info ? info->get_model() : nullptr;
    const Plane* mesh = def && def->model ? def->model->mesh : nullptr;
    i32 lit = 0;
    for (i32 i = 0; mesh && i < mesh->material_count; ++i) {
        const TextureBase* t = mesh->materials[i].textures[0];
        if (t && t->name[0] && is_night_lit_texture(t->name)) ++lit;
    }
    if (lit == 0) {
        light_count = kNoLitParts;
        return;
    }
    light_schedule = static_cast<i16*>(MEM_ALLOC(lit * i32(sizeof(i16))));
    light_count = i16(lit);
    // An entry is a delay in minutes, or -1 for a part left out of the switching. A lit kind gets
    // a delay for each part, whatever the odds draw says.
    for (i32 i = 0; i < lit; ++i)
        light_schedule[i] = misc.random(kScheduleOdds) != 0 || is_lit_kind() ? i16(misc.random(kLatestSwitch)) : -1;
}

void Decor::set_texture_override(const char* material, const char* texture) {
    for (i32 i = override_count; i >= 1; --i) {
        if (strcasecmp(overrides[i - 1]->material, material) != 0) continue;
        std::snprintf(overrides[i - 1]->texture, sizeof overrides[i - 1]->texture, "%s", texture);
        return;
    }
    // The first override resizes from a null array. Each entry is its own allocation, so growing
    // the array does not move entries already handed out.
    overrides = static_cast<DecorTextureOverride**>(
        MEM_RESIZE(overrides, (override_count + 1) * i32(sizeof(DecorTextureOverride*))));
    auto* entry = static_cast<DecorTextureOverride*>(MEM_ALLOC_ZERO(sizeof(DecorTextureOverride)));
    std::snprintf(entry->material, sizeof entry->material, "%s", material);
    std::snprintf(entry->texture, sizeof entry->texture, "%s", texture);
    overrides[override_count++] = entry;
}

void Decor::remove_texture_override_by_material(const char* material) {
    for (i32 i = override_count; i >= 1; --i) {
        if (strcasecmp(overrides[i - 1]->material, material) == 0) {
            remove_texture_override(i);
            return;
        }
    }
}

void Decor::remove_texture_override(i32 n) {
    if (n < 1 || n > override_count) return;
    // The contents are copied and the last allocation is freed, so a pointer to entry n now shows
    // the moved override, and a pointer to the last one is dead.
    if (override_count > 1 && n != override_count) *overrides[n - 1] = *overrides[override_count - 1];
    MEM_DEL(overrides[override_count - 1]);
    overrides[--override_count] = nullptr;
}

bool Decor::is_lit_kind() const {
    if (!info) return false;
    char upper[DecorInfo::kNameSize];
    std::snprintf(upper, sizeof upper, "%s", info->name);
    for (char* c = upper; *c; ++c) *c = misc.upper_char(*c);
    for (const char* kind : kLitKinds)
        if (std::strstr(upper, kind)) return true;
    return false;
}

i32 decor_glow(i32 minute) {
    if (minute > kDawn && minute < kDusk) return 0;
    // The product comes before the division to keep the integer steps fine: minute 1260 gives 255
    // * 180 / 360 = 127, and 1440 gives 255.
    if (minute >= kDusk && minute <= kMinutesPerDay) return 255 * (minute - kDusk) / (kMinutesPerDay - kDusk);
    // Minute 0 gives 255, the same as 1440, so the glow does not jump at midnight; minute 90 gives
    // 255 * 0.75, cut to 191.
    if (minute >= 0 && minute <= kDawn) return i32(255.0f * (1.0f - float(minute) / float(kDawn)));
    return 0;
}

// ---- DecorArray -------------------------------------------------------------

DecorArray::DecorArray() { decors.init(sizeof(Decor*), kGrowStep, 0, 0); }

Decor* DecorArray::get(i32 id) const {
    if (id < 1 || id > decors.count) return nullptr;
    return *static_cast<Decor**>(decors.get(id));
}

i32 DecorArray::add(i16 city, i16 place, DecorInfo* info) {
    auto* decor = new (MEM_ALLOC(sizeof(Decor))) Decor();
    decor->init(city, place, info, 0);
    // The array stores the pointer, and the slot number it returns becomes the id, so the lists
    // can be filled only after this.
    const i32 id = decors.add(&decor);
    decor->id = id;
    if (City* c = city_array.get_city(city)) c->append_list_id(City::DECORS, id);
    if (DynArray* listed = world_hooks.place_decors(place)) id_list_append(*listed, id);
    if (info) info->add_use();
    return id;
}

void DecorArray::remove(i32 id) {
    Decor* decor = get(id);
    if (!decor) return;
    // This may delete the type, so nothing below may read decor->info. The city and place ids are
    // still needed for the lists, which is why the decor itself is freed last.
    decor_info_array.release_use(decor->info);
    if (City* c = city_array.get_city(decor->city_id)) c->remove_list_id(City::DECORS, id);
    if (DynArray* listed = world_hooks.place_decors(decor->place_id)) id_list_remove_all(*listed, id);
    decor->deinit();
    decor->~Decor();
    MEM_DEL(decor);
    decors.remove(id);
}

void DecorArray::clear() {
    // Unlike remove, this leaves the ids in the city and place lists, so whoever owns those lists
    // has to empty them.
    for (i32 id = decors.count; id >= 1; --id) {
        Decor* decor = get(id);
        if (!decor) continue;
        decor_info_array.release_use(decor->info);
        decor->deinit();
        decor->~Decor();
        MEM_DEL(decor);
        decors.remove(id);
    }
    decors.clear(true);
}
