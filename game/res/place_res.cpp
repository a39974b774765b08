/*
 * Reads the PLACE table into an array of place types and loads their exterior models on demand.
 * load() fills the footprint, the exterior flag and the number of the texture effect found by
 * name, so the texture-effect table has to be ready before it. A model is created by the first
 * get_model() that finds its file and stays until free_model() or the release of the table.
 */
#include "game/res/place_res.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/data_base.h"
#include "engine/base/error.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/texfx/tex_effect.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/model/model_files.h"
#include "engine/scene/plane.h"
#include "game/res/item_model.h"
#include "game/res/table_reader.h"

namespace {

constexpr char kExteriorYes = 'Y';
constexpr i32 kSizeDigits = 2;

// Copies the field because it has no terminator of its own; the zeroed buffer supplies one, so
// digits may be at most 7. A blank field reads as 0.
i32 read_number(const char* field, i32 digits) {
    char text[8] = {};
    std::memcpy(text, field, size_t(digits));
    return std::atoi(text);
}

}  // namespace

// ---- PlaceInfo ---------------------------------------------------------------------------

ActorDef* PlaceInfo::get_model() {
    last_use = misc.get_time_ms();
    if (!model) load_model();
    return model;
}

void PlaceInfo::load_model() {
    char path[96];
    // The folder, a name of 32 characters and the extension take 57 characters, well within the
    // buffer.
    std::snprintf(path, sizeof path, "%s%s.smo", kModelFolder, name);
    // A place type without a model file stands without an exterior.
    if (!name[0] || !model_file_exists(path)) return;
    model = new_item_model(kModelFolder, name);
    // The effect is bound to the mesh, so it can only be applied once the model exists and has
    // one.
    if (texture_effect && model->model && model->model->mesh) model->model->mesh->bind_texture_effect(texture_effect);
    load_time = misc.get_time_ms();
    last_use = 0;
}

void PlaceInfo::free_model() {
    delete_item_model(model);
    load_time = last_use = 0;
}

// ---- PlaceRes ----------------------------------------------------------------------------

void PlaceRes::load() {
    deinit();
    DataBase* db = game_set.open_db("PLACE");
    const i32 n = db->record_count();
    // Only a table with rows is measured, so an empty one loads as zero places.
    if (n > 0 && db->record_size() < kRecordBytes) {
        error.fatal("Table PLACE is damaged: its records hold %d bytes, %d expected", db->record_size(), kRecordBytes);
        return;
    }
    count = i16(n > 0 ? n : 0);
    records = count ? static_cast<PlaceInfo*>(MEM_ALLOC(count * i32(sizeof(PlaceInfo)))) : nullptr;
    for (i32 i = 1; i <= count; ++i) {
        // PlaceInfo has virtual methods, so each slot must be constructed before use.
        PlaceInfo* info = new (&records[i - 1]) PlaceInfo();
        const char* src = db->read(i);
        misc.copy_field(info->name, src + kNameAt, PlaceInfo::kNameMax);
        // Trimmed before the effect lookup below, which takes the bare name.
        misc.rtrim(info->name);
        info->width = u8(read_number(src + kWidthAt, kSizeDigits));
        info->height = u8(read_number(src + kHeightAt, kSizeDigits));
        info->has_exterior = src[kExteriorAt] == kExteriorYes ? 1 : 0;
        info->record_number = i16(i);
        info->texture_effect = tex_effect_res.find(info->name);
        info->init();
    }
    db->close();
}

void PlaceRes::deinit() {
    for (i32 i = count; i >= 1; --i) {
        // Releases the model first, as PlaceInfo declares no destructor that would do it.
        records[i - 1].deinit();
        records[i - 1].~PlaceInfo();
    }
    if (records) MEM_DEL(records);
    records = nullptr;
    count = 0;
}

i16 PlaceRes::find(const char* name) const {
    if (!name) return 0;
    // Walks from the end: with the same name in rows 3 and 7 the answer is 7.
    for (i32 i = count; i >= 1; --i)
        if (equal_ignoring_case(records[i - 1].name, name)) return i16(i);
    return 0;
}
