#pragma once
// The particle scripts of RESOURCE\PSCRIPT.RES, one record per particle
// system named in upper case. A script is compiled into its definition on
// its first request and stays compiled until the resource is freed; callers
// keep the record number, which is also the definition's resource index.
#include "engine/base/types.h"

class ParticleEmitter;
class ResLX;

struct ParticleEmitterEntry {
    char name[34];
    u16 record;
    ParticleEmitter* definition;
};

class ParticleEmitterRes {
public:
    ParticleEmitterRes() = default;
    ~ParticleEmitterRes() { free(); }
    ParticleEmitterRes(const ParticleEmitterRes&) = delete;
    ParticleEmitterRes& operator=(const ParticleEmitterRes&) = delete;

    void load();
    // Upper-cases `name` in place; the record number, 0 when nothing is
    // loaded or no record has the name. With `compile` the entry is compiled
    // (its success does not change the answer).
    i32 create(char* name, bool compile);
    // 1 when the entry has a definition already or its script compiled.
    i32 compile_entry(i32 record);
    void free();
    // Unused definitions count down and are dropped when they reach 0.
    void age_definitions();

    // The entry of a record number, null outside 1..count.
    ParticleEmitterEntry* entry(i32 record) const;

    i32 count = 0;
    ParticleEmitterEntry* entries = nullptr;
    u8 loaded = 0;
    ResLX* container = nullptr;
};

extern ParticleEmitterRes particle_emitter_res;
