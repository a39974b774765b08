// The animation conversion tool: loads animation sources folder by folder
// or pack record by pack record and releases them again.
#include "engine/model/anim_convert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/error.h"
#include "engine/base/mem_file.h"
#include "engine/base/res_lx.h"
#include "engine/model/anim_def.h"
#include "platform/files.h"

namespace {

// Folder part of a path, its trailing separator kept ("" when none).
std::string folder_of(const char* path) {
    const char* slash = std::max(std::strrchr(path, '\\'), std::strrchr(path, '/'));
    // The separator that comes last wins, and the + 1 keeps it: "a\b/walk.AM2" gives "a\b/", so a
    // name can be appended directly.
    return slash ? std::string(path, size_t(slash - path + 1)) : std::string();
}

void load_and_release(const char* folder, const char* name) {
    AnimDef def;
    // reset() zeroes every byte, so the load and the release find no leftover names, pointers or
    // counts in this stack object.
    def.reset();
    def.load(folder, name, false);
    // AnimDef is trivially copyable and so has no destructor that frees anything: the tracks,
    // records and parts go only through this call.
    def.release(false);
}

// Tolerances of key reduction given on the command line; nothing reads them,
// as reduction is switched off when the engine is built.
float reduce_translation = 0.03f;
float reduce_rotation = 0.003f;
float reduce_window = 250.1f;

}  // namespace

void anim_convert_folder(const char* pattern, bool recurse) {
    const std::string folder = folder_of(pattern);
    // The folder is a prefix of the pattern, so skipping its length leaves the file part:
    // "a\*.AM2" gives "*.AM2".
    const char* file_pattern = pattern + folder.size();
    plat::FindData found;
    if (plat::FindHandle* search = plat::find_first(pattern, &found)) {
        do {
            if (found.is_folder) continue;
            std::string name = found.name;
            // Only the last extension goes, as the loader takes a bare name: "walk.v2.AM2" becomes
            // "walk.v2", and a name without a dot stays whole.
            if (size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
            load_and_release(folder.c_str(), name.c_str());
        } while (plat::find_next(search, &found));
        plat::find_close(search);
    }
    if (!recurse) return;
    // Folders need a search of their own, since a pattern such as "*.AM2" would pass over those
    // whose names do not match it.
    const std::string every = folder + "*";
    if (plat::FindHandle* search = plat::find_first(every.c_str(), &found)) {
        do {
            if (found.is_folder) {
                // The file part is carried down unchanged: "a\*.AM2" with the folder "b" becomes
                // "a\b\*.AM2".
                std::string deeper = folder + found.name + "\\" + file_pattern;
                anim_convert_folder(deeper.c_str(), true);
            }
        } while (plat::find_next(search, &found));
        plat::find_close(search);
    }
}

void anim_convert_packs(const char* am2_pack, const char* am3_pack, const char* folder) {
    ResLX sources, bones;
    sources.open(am2_pack, false, false);
    bones.open(am3_pack, false, false);
    // A given folder is used as it stands and must end in a separator: "out" and "walk" would make
    // "outwalk.AM2" below.
    const std::string base = folder ? std::string(folder) : folder_of(am2_pack);
    // Pack items are numbered from 1, so the last one is count itself.
    for (i32 i = 1; i <= sources.count; i++) {
        i32 size = 0;
        if (!sources.seek_item(i, &size)) continue;
        FileMem source;
        source.open_file_part(&sources.file, size);
        char name[35] = {};
        // At most 34 characters are copied into 35 zeroed bytes, so the name stays terminated; a
        // longer one is cut, and the cut name is also the one looked up in the bone pack.
        std::strncpy(name, sources.get_index_record(i)->name, 34);
        std::snprintf(source.name, sizeof(source.name), "%s%s.AM2", base.c_str(), name);
        // A source without bone data in the other pack loads without them.
        FileMem bone_data;
        FileMem* bone_image = nullptr;
        i32 bone_size = 0;
        if (bones.seek_by_name(name, &bone_size)) {
            bone_data.open_file_part(&bones.file, bone_size);
            std::snprintf(bone_data.name, sizeof(bone_data.name), "%s%s.AM3", base.c_str(), name);
            bone_image = &bone_data;
        }
        AnimDef def;
        def.reset();
        def.load_from_images(&source, bone_image, base.c_str(), name, false);
        def.release(false);
    }
    sources.close();
    bones.close();
}

int anim_convert_main(int argc, char** argv) {
    bool packs = false, recurse = false;
    const char* words[2] = {nullptr, nullptr};
    i32 word_count = 0;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (a[0] == '-') {
            switch (a[1]) {
            case 'L': packs = true; break;
            case 's': recurse = true; break;
            // The value is attached to its letter, as in "-d0.05"; atof makes 0 of text that is
            // not a number.
            case 'd': reduce_translation = float(std::atof(a + 2)); break;
            case 'q': reduce_rotation = float(std::atof(a + 2)); break;
            case 't': reduce_window = float(std::atof(a + 2)); break;
            default: break;
            }
        } else if (word_count < 2) {
            // Words after the second are dropped without a message.
            words[word_count++] = a;
        }
    }
    if (!packs) {
        // Without a word the folder part is empty, so the search and the loads use relative paths.
        anim_convert_folder(words[0] ? words[0] : "*.AM2", recurse);
    } else if (words[0] && words[1]) {
        anim_convert_packs(words[0], words[1], nullptr);
    } else {
        error.fatal("please specify am2 and am3 resource files");
    }
    return 0;
}
