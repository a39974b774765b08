/*
 * Loads the staff uniforms and answers which suit a job and cuisine class and which body model
 * fits a gender. init builds the records from UNIFORM, then load_links reads the two link tables
 * and hangs cuisine classes and body models on the uniform their row names. Job codes, class codes
 * and model names are resolved during the load, so unit_res, recipe_res and model_res must be
 * filled first. Uniforms are numbered from 1 by table position, and 0 means none.
 */
#include "game/res/uniform_res.h"

#include <new>

#include "engine/base/data_base.h"
#include "engine/base/mem.h"
#include "game/res/model_res.h"
#include "game/res/recipe_res.h"
#include "game/res/table_reader.h"
#include "game/res/unit_res.h"

namespace {

constexpr i32 kNameAt = 0, kCodeAt = 20, kJobWidth = 8, kClassWidth = 2, kModelWidth = 20;
// All three tables start with the 20-byte name, followed by a key at byte 20: 20+8 for the job,
// 20+2 for the class, 20+20 for the model.
constexpr i32 kUniformSourceSize = 28, kClassLinkSourceSize = 22, kModelLinkSourceSize = 40;

i16 list_entry(const DynArray& list, i32 n) {
    const void* p = list.get(n);
    return n >= 1 && p ? *static_cast<const i16*>(p) : 0;
}

}  // namespace

i32 unit_model_gender(i32 model_class) {
    // The uniforms choose their model by it, and they stand below the units,
    // which ask it too: so the rule lives here.
    if ((model_class >= 1 && model_class <= 5) || model_class == 11) return 1;
    if (model_class >= 6 && model_class <= 10) return 2;
    // Reached just for classes outside 1-11. A class that is not found, or a gender letter other
    // than capital "M", counts as female.
    const ModelClass* c = model_res.model_class(model_class);
    return c && c->gender == 'M' ? 1 : 2;
}

void Uniform::add_cuisine_class(i16 c) { cuisine_classes.append(&c); }
void Uniform::add_model(i16 m) { models.append(&m); }
i16 Uniform::cuisine_class(i32 n) const { return list_entry(cuisine_classes, n); }
i16 Uniform::model(i32 n) const { return list_entry(models, n); }

// The position doubles as a yes or no: collect tests it for non-zero.
i16 Uniform::find_cuisine_class(i16 c) const {
    for (i32 n = cuisine_classes.count; n >= 1; --n)
        if (cuisine_class(n) == c) return i16(n);
    return 0;
}

i16 Uniform::model_for_gender(i32 gender) const {
    // Table rows A, B, C are stored as C, B, A, so counting down from the end meets A first.
    // Numbers without a body are passed over.
    for (i32 n = models.count; n >= 1; --n) {
        const ModelBody* body = model_res.body(model(n));
        if (body && unit_model_gender(body->model_class) == gender) return model(n);
    }
    return 0;
}

void UnifRes::init() {
    deinit();
    DataBase* db = TableReader::open_table("UNIFORM", kUniformSourceSize);
    const i32 n = db->record_count();
    records = static_cast<Uniform*>(TableReader::alloc_records("UNIFORM", n, sizeof(Uniform)));
    // Set before the links are loaded, because find searches up to count.
    count = i16(n);
    char code[kJobWidth + 1];
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        // The records are raw memory, so the lists inside must be constructed before they are
        // initialised; deinit makes the matching destructor calls.
        Uniform* u = new (&records[i - 1]) Uniform();
        u->cuisine_classes.init(sizeof(i16), kListGrowStep, 0);
        u->models.init(sizeof(i16), kListGrowStep, 0);
        u->number = i16(i);
        TableReader::trimmed_field(u->name, src, kNameAt, UNIFORM_NAME_LEN);
        TableReader::trimmed_field(code, src, kCodeAt, kJobWidth);
        u->job = unit_res.find_job(code);
    }
    db->close();
    // The links look uniforms up by name, so all records must be complete by now.
    load_links("UNIFTCLS", false);
    load_links("UNIFTMDL", true);
    loaded = 1;
}

// Link rows are read from the last to the first, so that the lists, searched
// from their ends, meet them in table order.
void UnifRes::load_links(const char* table, bool models) {
    DataBase* db = TableReader::open_table(table, models ? kModelLinkSourceSize : kClassLinkSourceSize);
    char name[UNIFORM_NAME_LEN + 1];
    char key[kModelWidth + 1];
    for (i32 i = db->record_count(); i >= 1; --i) {
        const char* src = db->read(i);
        TableReader::trimmed_field(name, src, kNameAt, UNIFORM_NAME_LEN);
        // If two uniforms share a name, the higher-numbered one receives the links.
        const i16 n = find(name);
        if (!n) continue;  // a row of no uniform is stored nowhere
        if (models) {
            TableReader::trimmed_field(key, src, kCodeAt, kModelWidth);
            get(n)->add_model(i16(model_res.find_body(key, 0)));
        } else {
            TableReader::trimmed_field(key, src, kCodeAt, kClassWidth);
            get(n)->add_cuisine_class(recipe_res.find_cuisine_class(key));
        }
    }
    db->close();
}

void UnifRes::deinit() {
    if (!loaded) return;
    // MEM_DEL gives back the block without running destructors, so they are run by hand first.
    for (i32 i = 0; i < count; ++i) records[i].~Uniform();
    if (records) MEM_DEL(records);
    records = nullptr;
    count = 0;
    loaded = 0;
}

i16 UnifRes::find(const char* name) const {
    if (!name) return 0;
    for (i32 i = count; i >= 1; --i)
        if (equal_ignoring_case(records[i - 1].name, name)) return i16(i);
    return 0;
}

// Adds to the list without clearing it; the caller must have initialised it for i16 elements. With
// matches 3 and 7 it appends 7, then 3.
void UnifRes::collect(DynArray& list, i32 job, i32 cuisine_class) const {
    // The counter is an i16 because its own address is passed to append, which takes an element of
    // that size.
    for (i16 i = count; i >= 1; --i) {
        const Uniform& u = records[i - 1];
        if (job && u.job != job) continue;
        if (cuisine_class && !u.find_cuisine_class(i16(cuisine_class))) continue;
        list.append(&i);
    }
}
