/*
 * Turns the unit model tables into flat arrays and, on demand, builds and frees the actor
 * definitions of bodies, heads and whole-figure models. init() loads the classes first, because
 * the model records store class numbers looked up by name, and appends the custom appearances
 * last, so that earlier numbers stay put. Numbers count from one: a find function yields one, an
 * accessor turns it into a record, and get_actor_def() creates the definition on first request and
 * stamps the time of use. release_if_idle() measures that stamp against the tick clock and frees a
 * stale definition, so a pointer to one must not be kept across that call.
 */
#include "game/res/model_res.h"

#include <cstdio>
#include <cstring>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/base/data_base.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/model/actor_def.h"
#include "engine/model/anim_def.h"
#include "engine/model/model3d.h"
#include "engine/model/model_files.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "game/res/animation_res.h"
#include "game/res/head_body_res.h"
#include "game/res/story_characters.h"
#include "game/res/unit_res.h"

namespace {

// M_CLASS, M_TEX and M_UNIQ field layouts (offset, width).
constexpr i32 kClassNameAt = 0, kClassGenderAt = 20, kClassLetterAt = 21, kClassAnimAt = 23, kClassCustomAnimAt = 43,
              kClassSourceSize = 63;
constexpr i32 kTexNameAt = 0, kTexPartAt = 20, kTexPartWidth = 8, kTexFileAt = 28, kTexCodeAt = 48, kTexCodeWidth = 3,
              kTexSourceSize = 51;
constexpr i32 kModelClassAt = 0, kModelJobAt = 20, kJobWidth = 8, kModelNameAt = 28, kModelLevelAt = 48;
constexpr i32 kUniqIdleAt = 48, kUniqHeavyAt = 49, kUniqFirstAt = 50, kUniqSecondAt = 70, kUniqTimeAt = 90,
              kUniqTimeWidth = 4, kUniqThirdAt = 94, kUniqSourceSize = 114;

// Bodies and heads differ in the width of the texture level and in their
// extra textures.
struct PartLayout {
    const char* table;
    const char* extra_path;
    const char* extension;
    i32 level_width;
    i32 flag_at;
    i32 texture_count;
    i32 source_size;
};
// The offsets have to add up. A body's level field covers 48 to 55, its flag sits at 56 and three
// names of 20 bytes fill 57 to 116, which makes 117. A head's level field is 20 bytes wide, so the
// flag moves to 68 and its single name ends the row at 89.
constexpr PartLayout kBodyLayout = {"M_BODY", ModelRes::kExtraBodies, ".AM1", 8, 56, 3, 117};
constexpr PartLayout kHeadLayout = {"M_HEAD", ModelRes::kExtraHeads, ".SMO", 20, 68, 1, 89};

// Idle rows of the story characters 1..13 in the person action table.
constexpr i16 kCharacterIdleRow[14] = {0, 9, 254, 260, 264, 271, 275, 279, 283, 288, 297, 302, 306, 311};

void upper(char* text) {
    for (; *text; ++text) *text = misc.upper_char(*text);
}

u8 tex_part(const char* text) {
    static const char* const kParts[] = {"SKIN", "U_BODY", "L_BODY", "HEAD_N", "HEAD_H", "HEAD_U"};
    // The list follows the order of ModelTexPart from TEX_PART_SKIN on, so the index plus one is
    // the enum value: HEAD_N has index 3 and gives 4. Change the two together.
    for (u8 i = 0; i < 6; ++i)
        if (equal_ignoring_case(text, kParts[i])) return u8(i + 1);
    return TEX_PART_NONE;
}

i16 person_action_row(const char* name) {
    // Action rows count from zero, unlike the model numbers, so 0 is a real row and "none" has to
    // be -1.
    if (!name[0]) return -1;
    for (i16 i = 0; i < PERSON_ACTION_COUNT; ++i)
        if (equal_ignoring_case(person_action_names[i], name)) return i;
    return -1;
}

i16 find_job(const char* code) { return unit_res.find_job(code); }

i32 story_character(const char* model_name) { return story_character_from_name(model_name); }

// The chef models that need the extra animation set.
constexpr const char* kSpecialChefModels[] = {"CHEF-003", "CHEF-004", "CHEF-006", "CHEF-007", "CHEF-013",
                                              "CHEF-015", "CHEF-023", "CHEF-029", "CHEF-043"};

bool special_chef_name(const char* model_name) {
    for (const char* special : kSpecialChefModels)
        if (equal_ignoring_case(model_name, special)) return true;
    return false;
}

// The model's file must be at hand when the tables load.
void require_model(const char* folder, const char* name, const char* extension) {
    char path[300];
    std::snprintf(path, sizeof path, "%s%s%s", folder, name, extension);
    if (!model_file_exists(path)) error.fatal("Cannot find Item : %s", name);
}

// Shared by bodies, heads and uniques. The first record whose name matches, ignoring case, wins,
// and a model_class of 0 accepts any class. The result counts from one, as the accessors expect,
// which leaves 0 for a null or unknown name.
template <class Model>
i32 find_model(const Model* models, i32 count, const char* name, i32 model_class) {
    if (!name) return 0;
    for (i32 i = 0; i < count; ++i)
        if (equal_ignoring_case(models[i].name, name) && (model_class == 0 || models[i].model_class == model_class))
            return i + 1;
    return 0;
}

// Fills one body or head record from its source row, with the layout supplying what differs
// between the two. The class is stored as a number from find_class(), so the class table must be
// loaded before this runs. The record's number and source are left to load_parts().
void read_part(ModelPart& m, const char* src, const PartLayout& layout) {
    char text[MODEL_NAME_LEN + 1];
    TableReader::trimmed_field(text, src, kModelClassAt, MODEL_NAME_LEN);
    m.model_class = i16(model_res.find_class(text));
    TableReader::trimmed_field(text, src, kModelJobAt, kJobWidth);
    m.job = find_job(text);
    TableReader::trimmed_field(m.name, src, kModelNameAt, MODEL_NAME_LEN);
    std::snprintf(m.folder, sizeof m.folder, "%s", ModelRes::kUnitFolder);
    TableReader::trimmed_field(text, src, kModelLevelAt, layout.level_width);
    m.texture_level = ModelRes::texture_level(text);
    require_model(m.folder, m.name, layout.extension);
    // Texture names are read only when the flag says yes. They start right behind it: a body's
    // third name is at 56 + 1 + 2 * 20 = 97.
    m.extra_textures = TableReader::yes_field(src, layout.flag_at);
    if (m.extra_textures)
        for (i32 t = 0; t < layout.texture_count; ++t)
            TableReader::trimmed_field(m.texture_names[t], src, layout.flag_at + 1 + t * MODEL_NAME_LEN,
                                       MODEL_NAME_LEN);
}

// The game set's table, then the optional extra table beside the game.
template <class Model>
Model* load_parts(const PartLayout& layout, i32& count) {
    DataBase* db = TableReader::open_table(layout.table, layout.source_size);
    const i32 own = db->record_count();
    DataBase extra;
    i32 more = 0;
    if (misc.file_exists(layout.extra_path)) {
        extra.init(layout.extra_path, true, false);
        // The extra table is read with the same offsets as the set's own, so its record size is
        // checked before any row is touched.
        TableReader::check_record_size(&extra, layout.extra_path, layout.source_size);
        more = extra.record_count();
    }
    // One block holds both tables, so the numbers run on: with 100 own rows and 20 extra ones, the
    // extra rows become 101 to 120. The own rows get no explicit source and no row gets its use
    // fields written, so both rely on the block starting out zeroed.
    Model* models = static_cast<Model*>(TableReader::alloc_records(layout.table, own + more, sizeof(Model)));
    for (i32 i = 1; i <= own; ++i) {
        read_part(models[i - 1], db->read(i), layout);
        models[i - 1].number = i16(i);
    }
    db->close();
    for (i32 i = 1; i <= more; ++i) {
        Model& m = models[own + i - 1];
        read_part(m, extra.read(i), layout);
        m.number = i16(own + i);
        m.source = MODEL_FROM_EXTRA;
    }
    extra.close();
    count = own + more;
    return models;
}

// The class of a custom appearance, by job and gender letter; 0 for a job
// outside 1..13.
i16 custom_class(i32 job, u8 gender) {
    // The results are row numbers in M_CLASS, so the order of that table matters here. Only a
    // capital 'M' counts as male; any other letter takes the second number. Job 3 with 'F', for
    // example, gives class 6.
    const bool male = gender == 'M';
    if (job == 1) return male ? 2 : 7;
    if (job == 2 || job == 3) return male ? 1 : 6;
    if (job >= 4 && job <= 13) return male ? 5 : 10;
    return 0;
}

template <class Model>
i16 add_custom(Model*& models, i32& count, const char* name, i16 model_class, i16 job) {
    // Appearances that share a part share its record, provided name, class and job all agree. Only
    // custom records are compared, so a model of the set with the same name stays separate.
    for (i32 i = 0; i < count; ++i)
        if (models[i].source == MODEL_FROM_CUSTOM && equal_ignoring_case(models[i].name, name) &&
            models[i].model_class == model_class && models[i].job == job)
            return i16(i + 1);
    // Growing the array may move it, which invalidates pointers to its records but not their
    // numbers. Callers therefore keep the returned number. Without an array yet, a block for one
    // record is allocated.
    models =
        static_cast<Model*>(models ? MEM_RESIZE(models, size_t(count + 1) * sizeof(Model)) : MEM_ALLOC(sizeof(Model)));
    Model& m = models[count];
    // The added record's memory is not initialised by the resize. Zeroing it gives a null
    // definition, which is what get_actor_def() and release_use() test for.
    std::memset(&m, 0, sizeof m);
    m.number = i16(++count);
    m.model_class = model_class;
    m.job = job;
    m.texture_level = 1;
    std::snprintf(m.name, sizeof m.name, "%s", name);
    std::snprintf(m.folder, sizeof m.folder, "%s", ModelRes::kCustomFolder);
    m.source = MODEL_FROM_CUSTOM;
    return m.number;
}

// Ends a definition and leaves the record ready to build another. destroy() must run before the
// memory goes, and the cleared pointer makes a second call do nothing.
void release_use(ModelUse& use) {
    if (!use.definition) return;
    use.definition->destroy();
    MEM_DEL(use.definition);
    use.definition = nullptr;
}

// A caller must first let the view's actor list drop the actors it keeps for
// the definition (ActorList::drop_spares): they copy its model.
bool release_idle(ModelUse& use, u32 idle_ms) {
    if (!use.definition) return false;
    // A last_use of 0 means no use was stamped, so the idle time then counts from the creation of
    // the definition.
    const u32 since = use.last_use ? use.last_use : use.load_time;
    // The unsigned difference stays right when the tick counter wraps. With a limit of 15000, a
    // model last used at 100000 is kept at tick 114999 and released at 115000.
    if (sys.last_tick_time - since < idle_ms) return false;
    release_use(use);
    use.load_time = use.last_use = 0;
    return true;
}

// Detail levels of the person models and the masks they are read with.
constexpr i32 kPersonLevelMask = 3;
constexpr i32 kUniqueLevelMask = 0;

// The memory comes raw from the allocator and no constructor runs, so reset() has to set up the
// object before anything is loaded into it. The record owns the result until release_use() frees
// it.
ActorDef* new_definition(ModelUse& use) {
    use.definition = static_cast<ActorDef*>(MEM_ALLOC_ZERO(sizeof(ActorDef)));
    use.definition->reset();
    use.load_time = sys.last_tick_time;
    return use.definition;
}

// Picks the animation set for a class. A custom appearance prefers the class's custom record and
// falls back to the ordinary one when that is 0. An unknown class, or one without a record, gives
// null.
AnimDef* class_animations(i32 model_class, bool custom) {
    const ModelClass* c = model_res.model_class(model_class);
    if (!c) return nullptr;
    const i16 record = custom && c->custom_anim_record ? c->custom_anim_record : c->anim_record;
    return record ? animation_res(record) : nullptr;
}

// The model's name, or its "#3" or "#2" variant when the model detail level
// asks for it and the variant lies on disk (the packs do not count here).
void detail_name(const ModelPart& m, const char* extension, char* out) {
    std::snprintf(out, MODEL_NAME_LEN + 1, "%s", m.name);
    static const char* const kVariants[] = {"%s#2", "%s#3"};
    // Tries the finest allowed variant first and works down. A detail of 2 or more looks for "#3",
    // then "#2"; 1 looks only for "#2"; 0 skips the loop and keeps the plain name already in out.
    for (i32 level = game_config.model_detail >= 2 ? 2 : game_config.model_detail; level >= 1; --level) {
        char variant[MODEL_NAME_LEN + 1], path[300];
        std::snprintf(variant, sizeof variant, kVariants[level - 1], m.name);
        std::snprintf(path, sizeof path, "%s%s%s", m.folder, variant, extension);
        if (misc.file_exists(path)) {
            std::snprintf(out, MODEL_NAME_LEN + 1, "%s", variant);
            return;
        }
    }
}

// Models of the extra tables wear their textures' "x" variants where those
// load; the material then holds the only reference.
void use_extra_textures(ActorDef* def) {
    Plane* mesh = def->model ? def->model->source_mesh() : nullptr;
    if (!mesh) return;
    for (i32 i = 0; i < mesh->material_count; ++i) {
        Material& material = mesh->materials[i];
        if (!material.textures[0] || !material.textures[0]->name[0]) continue;
        char name[TextureBase::kNameMax + 2];
        std::snprintf(name, sizeof name, "%sx", material.textures[0]->name);
        TextureBase* variant = texture_manager.load(name, TextureManager::LOAD_IMAGE, false, false);
        // A texture without an "x" variant is no error; the material keeps the one it has.
        if (!variant) continue;
        // The material must take the variant before the reference from load() is given back, or
        // the texture could be dropped in between.
        material.set_texture(0, variant);
        texture_manager.release(variant);
    }
}

ActorDef* part_definition(ModelPart& m, const char* extension, bool animated) {
    ActorDef* def = new_definition(m.use);
    // A custom appearance whose class has animations of its own plays them
    // on its plain model; every other model picks its detail variant.
    const ModelClass* c = model_res.model_class(m.model_class);
    const bool custom = m.source == MODEL_FROM_CUSTOM && animated && c && c->custom_anim_record;
    AnimDef* set = class_animations(m.model_class, custom);
    char name[MODEL_NAME_LEN + 1];
    if (custom)
        std::snprintf(name, sizeof name, "%s", m.name);
    else
        detail_name(m, extension, name);
    // The mask is the same for bodies and heads, but only a body is given an animation set. Heads
    // pass null for both the animation name and the set.
    if (animated && set)
        def->load(m.folder, name, 1, set->name, set, kPersonLevelMask);
    else
        def->load(m.folder, name, 1, animated ? "" : nullptr, nullptr, kPersonLevelMask);
    // This has to follow load(), since the materials to change belong to the mesh of the loaded
    // model.
    if (m.source == MODEL_FROM_EXTRA) use_extra_textures(def);
    return def;
}

}  // namespace

// Order matters: uniques, bodies and heads look up classes by name, and the custom parts are
// appended to arrays that load_parts() has just assigned. The leading deinit() lets a repeated
// call reload everything. Numbers found in other tables, such as animation_res and unit_res, are
// stored as they stand at this moment.
void ModelRes::init() {
    deinit();
    load_classes();
    load_textures();
    load_uniques();
    bodies = load_parts<ModelBody>(kBodyLayout, body_count);
    heads = load_parts<ModelHead>(kHeadLayout, head_count);
    add_custom_appearances();
    loaded = 1;
}

void ModelRes::deinit() {
    if (!loaded) return;
    // The records own their definitions and texture references, so these are released while the
    // arrays still exist. Freeing the arrays first would lose the only pointers to them.
    for (i32 i = 0; i < head_count; ++i) heads[i].release_actor_def();
    for (i32 i = 0; i < body_count; ++i) bodies[i].release_actor_def();
    for (i32 i = 0; i < unique_count; ++i) uniques[i].release_actor_def();
    for (i32 i = 0; i < texture_count; ++i) textures[i].release_texture();
    for (void* block : {static_cast<void*>(heads), static_cast<void*>(bodies), static_cast<void*>(uniques),
                        static_cast<void*>(textures), static_cast<void*>(classes)})
        if (block) MEM_DEL(block);
    heads = nullptr;
    bodies = nullptr;
    uniques = nullptr;
    textures = nullptr;
    classes = nullptr;
    // With the counts at zero the accessors return null for any number and the find functions
    // return 0.
    head_count = body_count = unique_count = texture_count = class_count = 0;
    loaded = 0;
}

// A class's number is its row position, which custom_class() depends on. The animation names are
// resolved to record numbers once here, so later lookups need no text comparison.
void ModelRes::load_classes() {
    DataBase* db = TableReader::open_table("M_CLASS", kClassSourceSize);
    class_count = db->record_count();
    classes = static_cast<ModelClass*>(TableReader::alloc_records("M_CLASS", class_count, sizeof(ModelClass)));
    char text[MODEL_NAME_LEN + 1];
    for (i32 i = 1; i <= class_count; ++i) {
        const char* src = db->read(i);
        ModelClass& c = classes[i - 1];
        c.number = i16(i);
        TableReader::trimmed_field(c.name, src, kClassNameAt, MODEL_NAME_LEN);
        c.gender = u8(src[kClassGenderAt]);
        c.letters[0] = u8(src[kClassLetterAt]);
        c.letters[1] = u8(src[kClassLetterAt + 1]);
        TableReader::trimmed_field(text, src, kClassAnimAt, MODEL_NAME_LEN);
        c.anim_record = i16(animation_res.find_record(text));
        TableReader::trimmed_field(text, src, kClassCustomAnimAt, MODEL_NAME_LEN);
        c.custom_anim_record = i16(animation_res.find_record(text));
    }
    db->close();
}

// Only the descriptions are read here. The texture itself is loaded by the first get_texture()
// call.
void ModelRes::load_textures() {
    DataBase* db = TableReader::open_table("M_TEX", kTexSourceSize);
    texture_count = db->record_count();
    textures = static_cast<ModelTexInfo*>(TableReader::alloc_records("M_TEX", texture_count, sizeof(ModelTexInfo)));
    char text[MODEL_NAME_LEN + 1];
    for (i32 i = 1; i <= texture_count; ++i) {
        const char* src = db->read(i);
        ModelTexInfo& t = textures[i - 1];
        t.number = i16(i);
        TableReader::trimmed_field(t.name, src, kTexNameAt, MODEL_NAME_LEN);
        TableReader::trimmed_field(text, src, kTexPartAt, kTexPartWidth);
        t.part = tex_part(text);
        TableReader::trimmed_field(t.texture_file, src, kTexFileAt, MODEL_NAME_LEN);
        upper(t.texture_file);
        TableReader::trimmed_field(t.code, src, kTexCodeAt, kTexCodeWidth);
        upper(t.code);
    }
    db->close();
}

i16 ModelRes::unique_idle_action(char letter, i32 character, i16 first_action) {
    i16 idle = -1;
    switch (letter) {
    case 'A': idle = 6; break;
    case 'B': idle = 7; break;
    case 'F': idle = 8; break;
    case 'P': idle = 0; break;
    default: break;
    }
    // Only 'P' leaves 0 here, so the other letters keep their fixed rows. For 'P', character 2
    // gets row 254, while a model that is no story character stays at 0.
    if (idle == 0 && character >= 1 && character <= 13) idle = kCharacterIdleRow[character];
    // The first action replaces an idle row that exists but never supplies a missing one: an
    // unknown letter stays -1 whatever first_action holds. Character 1 with 'P' keeps row 9 even
    // if a first action is given.
    if (idle >= 0 && first_action >= 0 && character != 1 && character != 10) idle = first_action;
    return idle;
}

void ModelRes::load_uniques() {
    DataBase* db = TableReader::open_table("M_UNIQ", kUniqSourceSize);
    unique_count = db->record_count();
    uniques = static_cast<ModelUnique*>(TableReader::alloc_records("M_UNIQ", unique_count, sizeof(ModelUnique)));
    char text[MODEL_NAME_LEN + 1];
    for (i32 i = 1; i <= unique_count; ++i) {
        const char* src = db->read(i);
        ModelUnique& u = uniques[i - 1];
        u.number = i16(i);
        TableReader::trimmed_field(text, src, kModelClassAt, MODEL_NAME_LEN);
        u.model_class = i16(find_class(text));
        TableReader::trimmed_field(text, src, kModelJobAt, kJobWidth);
        u.job = find_job(text);
        TableReader::trimmed_field(u.name, src, kModelNameAt, MODEL_NAME_LEN);
        u.heavy = TableReader::yes_field(src, kUniqHeavyAt);
        u.special_chef = special_chef_name(u.name) ? 1 : 0;
        TableReader::trimmed_field(text, src, kUniqFirstAt, MODEL_NAME_LEN);
        u.first_action = person_action_row(text);
        TableReader::trimmed_field(text, src, kUniqSecondAt, MODEL_NAME_LEN);
        u.second_action = person_action_row(text);
        TableReader::trimmed_field(text, src, kUniqThirdAt, MODEL_NAME_LEN);
        u.third_action = person_action_row(text);
        // This depends on first_action, so it must come after that field has been resolved.
        u.idle_action = unique_idle_action(src[kUniqIdleAt], story_character(u.name), u.first_action);
        // The table gives the time in seconds: a field of 30 is stored as 30000.
        u.time_ms = TableReader::int_field(src, kUniqTimeAt, kUniqTimeWidth) * 1000;
        require_model(kUnitFolder, u.name, ".AM1");
    }
    db->close();
}

// Adds a body and a head record for each appearance whose job maps to a class and writes their
// numbers back into the entry. Entries with other jobs are skipped and their model numbers are
// left untouched.
void ModelRes::add_custom_appearances() {
    for (i32 n = 1; n <= model_head_body_res.count; ++n) {
        HeadBodyEntry* e = model_head_body_res.get(n);
        const i16 model_class = custom_class(e->job, e->gender);
        if (!model_class) continue;
        e->body_model = add_custom(bodies, body_count, e->body_name, model_class, e->job);
        e->head_model = add_custom(heads, head_count, e->head_name, model_class, e->job);
    }
}

// Returns the class number counted from one. An unknown name gives 0, for which model_class()
// returns null, so such a model ends up without an animation set.
i32 ModelRes::find_class(const char* name) const {
    if (!name) return 0;
    for (i32 i = 0; i < class_count; ++i)
        if (equal_ignoring_case(classes[i].name, name)) return i + 1;
    return 0;
}

i16 ModelRes::texture_level(const char* text) {
    if (equal_ignoring_case(text, "LOW")) return 1;
    if (equal_ignoring_case(text, "MEDIUM")) return 2;
    if (equal_ignoring_case(text, "HIGH")) return 3;
    return 0;
}

i32 ModelRes::find_body(const char* name, i32 c) const { return find_model(bodies, body_count, name, c); }
i32 ModelRes::find_head(const char* name, i32 c) const { return find_model(heads, head_count, name, c); }
i32 ModelRes::find_unique(const char* name, i32 c) const { return find_model(uniques, unique_count, name, c); }

i32 ModelRes::find_texture(const char* file_name) const {
    if (!file_name) return 0;
    for (i32 i = 0; i < texture_count; ++i)
        if (equal_ignoring_case(textures[i].texture_file, file_name)) return i + 1;
    return 0;
}

// Keeps one reference from the first successful load until release_texture(). A failed load leaves
// the pointer null, so the next call tries again.
TextureBase* ModelTexInfo::get_texture() {
    if (!texture) texture = texture_manager.load(texture_file, TextureManager::LOAD_IMAGE, false, false);
    return texture;
}

void ModelTexInfo::release_texture() {
    if (!texture) return;
    texture_manager.release(texture);
    texture = nullptr;
}

// Stamps the use on every call, then builds the definition if there is none. A unique model always
// takes the ordinary animation set of its class, never the custom one. The record keeps ownership
// of the returned pointer.
ActorDef* ModelUnique::get_actor_def() {
    use.last_use = sys.last_tick_time;
    if (!use.definition) {
        AnimDef* set = class_animations(model_class, false);
        new_definition(use)->load(ModelRes::kUnitFolder, name, 1, set ? set->name : "", set, kUniqueLevelMask);
    }
    return use.definition;
}
// Postpones the idle release without creating a definition, for a caller that still uses one it
// fetched earlier.
void ModelUnique::touch() { use.last_use = sys.last_tick_time; }
void ModelUnique::release_actor_def() { release_use(use); }
bool ModelUnique::release_if_idle() { return release_idle(use, ModelRes::kUniqueIdleMs); }

// An existing definition is returned as it is, so a change of the model detail setting shows only
// after the old one has been released and built again.
ActorDef* ModelBody::get_actor_def() {
    use.last_use = sys.last_tick_time;
    return use.definition ? use.definition : part_definition(*this, kBodyLayout.extension, true);
}
void ModelBody::touch() { use.last_use = sys.last_tick_time; }
void ModelBody::release_actor_def() { release_use(use); }
bool ModelBody::release_if_idle() { return release_idle(use, kIdleMs); }

// Works as for bodies but asks for no animations. A custom head therefore still goes through
// detail_name(), whatever animations its class has.
ActorDef* ModelHead::get_actor_def() {
    use.last_use = sys.last_tick_time;
    return use.definition ? use.definition : part_definition(*this, kHeadLayout.extension, false);
}
void ModelHead::touch() { use.last_use = sys.last_tick_time; }
void ModelHead::release_actor_def() { release_use(use); }
bool ModelHead::release_if_idle() { return release_idle(use, kIdleMs); }
