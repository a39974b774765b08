/*
 * Reads the car table into one array, appends copies of the list for the group textures it finds,
 * and builds a model's definition on demand. init follows the order the steps need: the old array
 * goes first, then the records are read, then the copies are made from those records and their
 * running weights. Record numbers start at 1 while the array starts at 0. get_def may first build
 * the definition of a base record, which it looks up by name in the global car_res.
 */
#include "game/roads/car_res.h"

#include <cstdio>
#include <cstring>

#include "engine/base/data_base.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor_def.h"
#include "engine/model/model3d.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "game/res/item_model.h"
#include "game/res/table_reader.h"

namespace {

constexpr i32 kNameMax = 261;

// Every textured stage of the mesh whose texture's file name is `old_name`
// (ignoring case) takes the texture `new_name`.
void swap_texture(Plane* mesh, const char* old_name, const char* new_name) {
    for (i32 m = 0; mesh && m < mesh->material_count; ++m) {
        Material& material = mesh->materials[m];
        for (i32 stage = 0; stage < Material::kStages; ++stage) {
            const TextureBase* old_texture = material.textures[stage];
            if (!old_texture || !equal_ignoring_case(old_texture->name, old_name)) continue;
            TextureBase* texture = texture_manager.load(new_name, TextureManager::LOAD_IMAGE, false, false);
            // The stage keeps its old texture when the new one cannot be loaded.
            if (!texture) {
                error.message("Texture %s not found", new_name);
                continue;
            }
            material.set_texture(stage, texture);
            // The stage holds its own reference.
            texture_manager.release(texture);
        }
    }
}

}  // namespace

void CarRes::init() {
    deinit();
    load_table();
    add_groups();
}

void CarRes::deinit() {
    // MEM_DEL frees the records as one block, so the definitions must go first, while their
    // pointers can still be read.
    for (i32 n = 1; n <= count; ++n) models[n - 1].free_def();
    if (models) MEM_DEL(models);
    models = nullptr;
    count = base_count = 0;
}

void CarRes::load_table() {
    DataBase* db = TableReader::open_table(kTable, kSourceSize);
    const i32 n = db->record_count();
    // The record count is 16-bit.
    if (n > kMaxModels) error.fatal("Table %s is damaged: %d records", kTable, n);
    models = static_cast<CarModel*>(TableReader::alloc_records(kTable, n, i32(sizeof(CarModel))));
    count = base_count = i16(n);
    i32 sum = 0;
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        CarModel& m = models[i - 1];
        m.index = i16(i);
        TableReader::text_field(m.model_name, src, 0, CarModel::kNameWidth);
        TableReader::text_field(m.base_name, src, kBaseAt, CarModel::kNameWidth);
        TableReader::text_field(m.texture_a, src, kTextureAAt, CarModel::kNameWidth);
        TableReader::text_field(m.texture_b, src, kTextureBAt, CarModel::kNameWidth);
        sum += TableReader::int_field(src, kWeightAt, kWeightWidth);
        m.weight_sum = sum;
        // The table stores group after group, three values each, while points is indexed by the
        // place within the group first: k = 2, j = 1 reads offset 132 + 7 * 4 = 160 into
        // points[1][2].
        for (i32 k = 0; k < CarModel::kPointGroups; ++k)
            for (i32 j = 0; j < 3; ++j)
                m.points[j][k] = i16(TableReader::int_field(src, kPointsAt + (3 * k + j) * kPointWidth, kPointWidth));
    }
    db->close();
}

void CarRes::add_groups() {
    // An empty table has nothing to copy (and no last record to step from).
    if (count <= 0 || base_count <= 0) return;
    const i32 last_sum = models[count - 1].weight_sum;
    // Copied records do not keep their own weights; each adds the mean weight plus 1. Ten records
    // summing to 57 give a step of 6, so the first copy runs 63, 69 and on.
    const i32 step = last_sum / count + 1;
    i32 w = last_sum;
    for (i32 n = kFirstGroup; n <= kLastGroup; ++n) {
        // The 11 characters of the prefix, one digit and the terminator fill these 13 bytes
        // exactly, so a kLastGroup above 9 needs a larger buffer.
        char name[sizeof "CAR_GROUPED" + 1];
        std::snprintf(name, sizeof name, "%s%d", kGroupTexture, n);
        TextureBase* texture = texture_manager.load(name, TextureManager::LOAD_IMAGE, false, false);
        if (!texture) break;
        // The load only tests that the texture exists. The first missing number ends the copying,
        // even if a later one is present.
        texture_manager.release(texture);
        const i32 old = count;
        // A copy that would not fit the 16-bit count is left out.
        if (old + base_count > kMaxModels) break;
        models = static_cast<CarModel*>(MEM_RESIZE(models, size_t(old + base_count) * sizeof(CarModel)));
        // The source is the block just before the new one, for the first copy the table itself. It
        // is addressed after the resize because the array may have moved.
        std::memcpy(models + old, models + old - base_count, size_t(base_count) * sizeof(CarModel));
        for (i32 i = old; i < old + base_count; ++i) {
            models[i].index = i16(i + 1);
            w += step;
            models[i].weight_sum = w;
            // Each copy loads its own definition.
            models[i].def = nullptr;
        }
        count = i16(old + base_count);
    }
}

// Copies carry the same names and lie behind their originals, so the search yields the table's
// record, not a copy.
CarModel* CarRes::find(const char* name) const {
    for (i32 n = 1; name && n <= count; ++n)
        if (std::strcmp(models[n - 1].model_name, name) == 0) return &models[n - 1];
    return nullptr;
}

ActorDef* CarModel::get_def() {
    if (def) return def;
    def = mem_new<ActorDef>();
    def->reset();
    char name[kNameMax];
    item_model_base_name(name, kNameMax, model_name);
    CarModel* base = base_name[0] && !loading ? car_res.find(base_name) : nullptr;
    // Must be set before the base is asked. If A and B name each other, A asks B, B finds A
    // loading and loads alone, and A then takes B's mesh.
    loading = 1;
    ActorDef* base_def = base && !base->loading ? base->get_def() : nullptr;
    if (base_def && base_def->model && base_def->model->mesh) {
        def->load_with_mesh(CarRes::kModelFolder, name, nullptr, nullptr, base_def->model->mesh);
        Plane* mesh = def->model ? def->model->mesh : nullptr;
        // A swap needs both names: the base's tells which stages to change, this record's what to
        // put there.
        if (texture_a[0] && base->texture_a[0]) swap_texture(mesh, base->texture_a, texture_a);
        if (texture_b[0] && base->texture_b[0]) swap_texture(mesh, base->texture_b, texture_b);
    }
    def->load(CarRes::kModelFolder, name, 0, nullptr, nullptr, 0);
    loading = 0;
    return def;
}

void CarModel::free_def() { delete_item_model(def); }
