#pragma once
// What the one-call and the stepwise model loaders share: the names of a
// model's family of files and the set-up of a shadow-volume mesh.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/types.h"

class Plane;

// The names of a model's files: folder, base name, extension, and the main
// file's own detail level. The one-call load cuts the level suffix from the
// base name ("tree#2" is "tree" at level 1); the stepwise load keeps it.
struct ModelFamily {
    static constexpr i32 kPath = 261;
    char path[kPath];
    char dir[kPath];
    char base[kPath];
    char ext[kPath];
    i32 own_level;

    explicit ModelFamily(const char* given, bool cut_level_suffix = true) {
        std::snprintf(path, sizeof(path), "%s", given);
        const char* p = given;
        // A drive letter is dropped from the family's names.
        if (p[0] && p[1] == ':') p += 2;
        const char* slash = std::max(std::strrchr(p, '\\'), std::strrchr(p, '/'));
        const char* file = slash ? slash + 1 : p;
        std::snprintf(dir, sizeof(dir), "%.*s", i32(file - p), p);
        const char* dot = std::strrchr(file, '.');
        std::snprintf(base, sizeof(base), "%.*s", i32(dot ? dot - file : i32(std::strlen(file))), file);
        std::snprintf(ext, sizeof(ext), "%s", dot ? dot : "");
        own_level = 0;
        char* hash = std::strchr(base, '#');
        if (hash && cut_level_suffix) {
            own_level = std::max(std::atoi(hash + 1) - 1, 0);
            *hash = 0;
        }
    }
    // dir + base + suffix + extension.
    void member(char* out, const char* suffix, const char* extension) const {
        // A name too long for a path is cut; such a member is simply not found.
        if (std::snprintf(out, kPath, "%s%s%s%s", dir, base, suffix, extension) >= kPath) out[kPath - 1] = 0;
    }
    void level(char* out, i32 l) const {
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), "#%d", l + 1);
        member(out, suffix, ext);
    }
};

// Turns every material of a shadow-volume mesh into a stencil-only one
// without textures, with `flags` (0 keeps them), after telling the player
// when the mesh has not exactly one material (`shown_name` names it).
void setup_volume_materials(Plane* volume, const char* shown_name, u32 flags);
// A skinned mesh that the device does not skin is deformed on the
// processor each frame: its vertex buffer is marked dynamic.
void mark_processor_skinned(Plane* mesh);
