#include "game/state/event_script.h"

#include <cstring>
#include <vector>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/string.h"
#include "game/res/dialog_text_res.h"
#include "game/res/script_res.h"
#include "game/script/script_statement.h"
#include "platform/files.h"

namespace {

// The restaurant sees the same few scripted visitors again and again, and a
// script's dialogue texts are only read once opened. So whether a script's
// texts file exists is answered once per path, and freed texts are kept for
// the next holder of that script: a new guest neither resolves the path on
// disk again (which builds strings in the file layer) nor reads the file.
// Everything kept is dropped when the script archives are opened or closed,
// since the files beside them may have changed then, and when the working
// folder changed, since the paths are relative to it.
constexpr size_t kFolderMax = 4096;

struct KnownTextsPath {
    String path;
    bool exists = false;
};
struct KeptTexts {
    i32 path_index = 0;  // into `known`
    DialogTextRes* texts = nullptr;
    bool in_use = false;
};
struct TextsKeep {
    std::vector<KnownTextsPath> known;
    std::vector<KeptTexts> kept;
    u32 generation = 0;
    char folder[kFolderMax] = {};

    // Forgets the answers and frees the spare texts; texts still in use are
    // freed when their holder gives them back (they are no longer found).
    void drop() {
        for (KeptTexts& k : kept)
            if (!k.in_use) mem_delete(k.texts);
        known.clear();
        kept.clear();
    }
    i32 path_index(const char* path) {
        char now[kFolderMax];
        plat::working_folder_into(now, sizeof now);
        if (generation != script_res.generation || std::strcmp(now, folder)) {
            drop();
            generation = script_res.generation;
            std::memcpy(folder, now, sizeof folder);
        }
        for (size_t i = 0; i < known.size(); ++i)
            if (!std::strcmp(known[i].path.c_str(), path)) return i32(i);
        KnownTextsPath& entry = known.emplace_back();
        entry.path.assign(path);
        entry.exists = misc.file_exists(path);
        return i32(known.size() - 1);
    }
    DialogTextRes* take(const char* path) {
        const i32 index = path_index(path);
        if (!known[size_t(index)].exists) return nullptr;
        for (KeptTexts& k : kept) {
            if (k.path_index != index || k.in_use) continue;
            k.in_use = true;
            return k.texts;
        }
        DialogTextRes* texts = mem_new<DialogTextRes>();
        texts->open(path);
        kept.push_back({index, texts, true});
        return texts;
    }
    void give_back(DialogTextRes* texts) {
        for (KeptTexts& k : kept) {
            if (k.texts != texts) continue;
            k.in_use = false;
            return;
        }
        mem_delete(texts);
    }
};
// Lives for the whole process: holders free their scripts from destructors
// at exit, after this file's statics would have gone.
TextsKeep& texts_keep() {
    static TextsKeep* the_keep = new TextsKeep;
    return *the_keep;
}

}  // namespace

bool compile_event_script(const char* name, ScriptStatementCompile** root, DialogTextRes** dialog_texts) {
    const char* text = script_res.loaded ? script_res.get_event_script(name) : nullptr;
    *root = mem_new<ScriptStatementCompile>();
    (*root)->set_parent(nullptr);
    const bool compiled = !text || (*root)->compile(text);
    String path;
    DialogTextRes::path_for_script(name, path);
    if (DialogTextRes* texts = texts_keep().take(path.c_str())) *dialog_texts = texts;
    return compiled;
}

i32 run_event_script(ScriptStatementCompile* root, ScriptHolderKind holder_kind, void* holder) {
    return root ? root->execute(holder_kind, holder) : SR_DONE;
}

void free_event_script(ScriptStatementCompile** root, DialogTextRes** dialog_texts) {
    mem_delete(*root);
    *root = nullptr;
    if (*dialog_texts) texts_keep().give_back(*dialog_texts);
    *dialog_texts = nullptr;
}
