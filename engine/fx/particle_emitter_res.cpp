// Particle scripts found by name and compiled on first use.
#include "engine/fx/particle_emitter_res.h"

#include <cstring>
#include <string>

#include "engine/base/mem.h"
#include "engine/base/res_lx.h"
#include "engine/fx/particle_emitter.h"
#include "engine/fx/particle_manager.h"

namespace {
// Keeps a table with one entry per script record and compiles a script into its definition when a
// caller first asks for it. The table is filled by load, and create looks a name up in the
// container and can pass the record on to compile_entry. The table owns the definitions:
// age_definitions drops those nobody uses, and free deletes the rest before it closes the
// container.
constexpr const char* kScriptPath = "RESOURCE\\PSCRIPT.RES";
}  // namespace

void ParticleEmitterRes::load() {
    free();
    container = new ResLX();
    container->open(kScriptPath, false, false);
    count = container->count;
    entries =
        static_cast<ParticleEmitterEntry*>(MEM_ALLOC_ZERO(i32(sizeof(ParticleEmitterEntry)) * (count > 0 ? count : 1)));
    // Records count from 1 and the array from 0, so record 3 sits in entries[2]. The same shift is
    // made in entry.
    for (i32 i = 1; i <= count; ++i) {
        ParticleEmitterEntry& e = entries[i - 1];
        e.record = u16(i);
        const ResLXIndex* index = container->get_index_record(i);
        std::memcpy(e.name, index->name, sizeof e.name);
        e.name[sizeof e.name - 1] = 0;
    }
    loaded = 1;
}

ParticleEmitterEntry* ParticleEmitterRes::entry(i32 record) const {
    return (entries && record >= 1 && record <= count) ? &entries[record - 1] : nullptr;
}

i32 ParticleEmitterRes::create(char* name, bool compile) {
    // Done before the loaded check, so the caller's buffer must be writable and is changed even
    // when the answer is 0.
    for (char* c = name; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');
    if (!loaded || !container) return 0;
    const i32 record = container->find(name);
    if (record && compile) compile_entry(record);
    return record;
}

i32 ParticleEmitterRes::compile_entry(i32 record) {
    ParticleEmitterEntry* e = entry(record);
    if (!e) return 0;
    if (e->definition) return 1;
    auto* definition = new ParticleEmitter();
    definition->init();
    e->definition = definition;
    definition->resource_index = record;
    // The compiler reads a terminated text; records are stored without the end.
    const i32 size = container->item_size(record);
    const u8* bytes = container->read(record);
    if (!bytes) return 0;
    const std::string text(reinterpret_cast<const char*>(bytes), size_t(size));
    return definition->compile(text.c_str()) ? 1 : 0;
}

void ParticleEmitterRes::free() {
    if (!loaded) return;
    // Effects still running on a definition share its sequences: they end
    // before the definitions go.
    for (i32 i = 0; i < count; ++i)
        if (entries[i].definition && entries[i].definition->ref_count > 0) {
            particle_manager.delete_all();
            break;
        }
    for (i32 i = 0; i < count; ++i) delete entries[i].definition;
    MEM_DEL(entries);
    entries = nullptr;
    count = 0;
    container->close();
    delete container;
    container = nullptr;
    loaded = 0;
}

void ParticleEmitterRes::age_definitions() {
    for (i32 i = 0; i < count; ++i) {
        ParticleEmitter* d = entries[i].definition;
        // Only a definition that owns its sequences and has no users ages. With a countdown of 2,
        // two calls bring it to 0 and the third deletes it; the entry stays, so a later request
        // compiles the script again.
        if (!d || !d->owns_sequences || d->ref_count != 0) continue;
        if (d->idle_countdown > 0) {
            --d->idle_countdown;
        } else {
            delete d;
            entries[i].definition = nullptr;
        }
    }
}
