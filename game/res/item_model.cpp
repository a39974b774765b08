/*
 * Creates and destroys static item models: the extension is cut from the name, a definition is
 * allocated, reset and loaded, and deletion destroys it before freeing its memory.
 */
#include "game/res/item_model.h"

#include <cstdio>
#include <cstring>

#include "engine/base/mem.h"
#include "engine/model/actor_def.h"
#include "game/res/table_reader.h"

namespace {

constexpr const char* kStaticExtension = ".SMO";
constexpr i32 kNameMax = 261;

}  // namespace

void item_model_base_name(char* out, i32 size, const char* name) {
    const size_t ext = std::strlen(kStaticExtension);
    size_t n = std::strlen(name);
    // The length test keeps the comparison inside short names; "lamp.smo" has 8 characters, less 4
    // leaves "lamp".
    if (n >= ext && equal_ignoring_case(name + n - ext, kStaticExtension)) n -= ext;
    std::snprintf(out, size_t(size), "%.*s", int(n), name);
}

ActorDef* new_item_model(const char* folder, const char* name) {
    char base[kNameMax];
    item_model_base_name(base, kNameMax, name);
    ActorDef* model = mem_new<ActorDef>();
    model->reset();
    model->load(folder, base, 0, nullptr, nullptr, 0);
    return model;
}

void delete_item_model(ActorDef*& model) {
    if (!model) return;
    model->destroy();
    mem_delete(model);
    model = nullptr;
}
