#include "game/state/event_script.h"

#include <cstring>
#include <strings.h>
#include <vector>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/string.h"
#include "game/res/dialog_text_res.h"
#include "game/res/script_res.h"
#include "game/script/event_tokenizer.h"
#include "game/script/script_statement.h"
#include "platform/files.h"

namespace {

// The restaurant sees the same few scripted visitors again and again, and a
// script's dialogue texts are only read once opened. So whether a script's
// texts file exists is answered once per path, and freed texts are kept for
// the next holder of that script: a new guest neither resolves the path on
// disk again (which builds strings in the file layer) nor reads the file.
// Freed trees are kept the same way, each for the next holder of its script:
// the script is compiled again into the kept root, whose arena still holds
// the blocks the last tree took, with the one tokenizer kept here. It is a
// new root's compile (the same tree, the same messages), only its memory is
// not asked of the heap again.
// When the keep starts (again), every script of the archive gets its answer
// at once and a kept root, its tree's first block taken, so that a guest of
// a kind first met in the middle of a day finds both here too: its compile
// then takes nothing from the heap unless its tree outgrows that block.
// The roots are not compiled ahead: a script that does not compile shows
// its message when a holder first asks for it, not when the keep starts.
// Everything kept is dropped when the script archives are opened or closed,
// since the files beside them may have changed then, and when the working
// folder changed, since the paths are relative to it (included scripts'
// too).
constexpr size_t kFolderMax = 4096;
// A script's name in the archive's index record (NUL-terminated when
// shorter).
constexpr size_t kIndexNameWidth = 34;

struct KnownTextsPath {
    String path;
    bool exists = false;
};
struct KeptTexts {
    i32 path_index = 0;  // into `known`
    DialogTextRes* texts = nullptr;
    bool in_use = false;
};
struct KeptRoot {
    String name;
    ScriptStatementCompile* root = nullptr;
    bool in_use = false;
};
// Marks the kept entry holding `item` free for the next holder; false when
// no entry holds it (it was not kept, or the keep was dropped since).
template <class Kept, class Item>
bool mark_free(std::vector<Kept>& kept, Item* Kept::*held, const Item* item) {
    for (Kept& k : kept) {
        if (k.*held != item) continue;
        k.in_use = false;
        return true;
    }
    return false;
}
struct ScriptKeep {
    std::vector<KnownTextsPath> known;
    std::vector<KeptTexts> kept;
    std::vector<KeptRoot> roots;
    EventSystemTokenizer tokens;
    u32 generation = 0;
    char folder[kFolderMax] = {};

    // Forgets the answers and frees the spare texts and trees; those still
    // in use are freed when their holder gives them back (they are no
    // longer found).
    void drop() {
        for (KeptTexts& k : kept)
            if (!k.in_use) mem_delete(k.texts);
        for (KeptRoot& k : roots)
            if (!k.in_use) mem_delete(k.root);
        known.clear();
        kept.clear();
        roots.clear();
    }
    // Drops everything kept when the archives or the working folder changed
    // since the last look.
    void check_still_valid() {
        char now[kFolderMax];
        plat::working_folder_into(now, sizeof now);
        if (generation != script_res.generation || std::strcmp(now, folder)) {
            drop();
            generation = script_res.generation;
            std::memcpy(folder, now, sizeof folder);
            answer_every_script();
        }
    }
    // Looks for the texts file of every script the archive holds, and makes
    // room in the lists for an entry of each.
    void answer_every_script() {
        const i32 count = script_res.loaded ? script_res.event_script_count() : 0;
        if (count <= 0) return;
        known.reserve(size_t(count));
        kept.reserve(size_t(count));
        roots.reserve(size_t(count));
        String path;
        for (i32 i = 1; i <= count; ++i) {
            const u8* entry = script_res.event_script_entry(i);
            if (!entry) continue;
            char name[kIndexNameWidth + 1] = {};
            std::memcpy(name, entry, strnlen(reinterpret_cast<const char*>(entry), kIndexNameWidth));
            DialogTextRes::path_for_script(name, path);
            path_index(path.c_str());
            keep_root_for(name);
        }
    }
    // A spare root for the script, its tree's first block held, unless one
    // is kept for it already.
    void keep_root_for(const char* name) {
        if (!fits_kept_name(name)) return;
        for (const KeptRoot& k : roots)
            if (!strcasecmp(k.name.c_str(), name)) return;
        KeptRoot& k = roots.emplace_back();
        k.name.assign(name);
        k.root = mem_new<ScriptStatementCompile>();
        k.root->keep_tree_block();
    }
    static bool fits_kept_name(const char* name) {
        return strnlen(name, String::kMaxLength + 1) <= size_t(String::kMaxLength);
    }
    // Paths that differ only in letter case name one file.
    i32 path_index(const char* path) {
        for (size_t i = 0; i < known.size(); ++i)
            if (!strcasecmp(known[i].path.c_str(), path)) return i32(i);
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
        if (!mark_free(kept, &KeptTexts::texts, texts)) mem_delete(texts);
    }
    // A root for the script that no holder uses, made as a new one; two
    // holders of one script never share a tree.
    ScriptStatementCompile* take_root(const char* name) {
        // A name too long for a kept name gets a root of its own, freed
        // when it is given back.
        if (!fits_kept_name(name)) return mem_new<ScriptStatementCompile>();
        // The archive finds a script whatever the letter case of its name.
        for (KeptRoot& k : roots) {
            if (k.in_use || strcasecmp(k.name.c_str(), name)) continue;
            k.in_use = true;
            k.root->renew();
            return k.root;
        }
        KeptRoot& k = roots.emplace_back();
        k.name.assign(name);
        k.root = mem_new<ScriptStatementCompile>();
        k.in_use = true;
        return k.root;
    }
    void give_back(ScriptStatementCompile* root) {
        if (!mark_free(roots, &KeptRoot::root, root)) mem_delete(root);
    }
};
// Lives for the whole process: holders free their scripts from destructors
// at exit, after this file's statics would have gone.
ScriptKeep& script_keep() {
    static ScriptKeep* the_keep = new ScriptKeep;
    return *the_keep;
}

}  // namespace

bool compile_event_script(const char* name, ScriptStatementCompile** root, DialogTextRes** dialog_texts) {
    ScriptKeep& keep = script_keep();
    keep.check_still_valid();
    const char* text = script_res.loaded ? script_res.get_event_script(name) : nullptr;
    *root = keep.take_root(name);
    (*root)->set_parent(nullptr);
    const bool compiled = !text || (*root)->compile(text, keep.tokens);
    String path;
    DialogTextRes::path_for_script(name, path);
    if (DialogTextRes* texts = keep.take(path.c_str())) *dialog_texts = texts;
    return compiled;
}

i32 run_event_script(ScriptStatementCompile* root, ScriptHolderKind holder_kind, void* holder) {
    return root ? root->execute(holder_kind, holder) : SR_DONE;
}

void skip_opening_init_blocks(ScriptStatementCompile* root) {
    if (!root) return;
    for (i32 n = 1; n <= root->child_count(); ++n) {
        ScriptStatement* s = root->child(n);
        if (s->kind == SSK_WAIT || s->kind == SSK_GOTO || s->kind == SSK_EXIT) return;
        if (s->kind == SSK_INIT) static_cast<ScriptStatementOnce*>(s)->done = 1;
    }
}

void free_event_script(ScriptStatementCompile** root, DialogTextRes** dialog_texts) {
    if (*root) script_keep().give_back(*root);
    *root = nullptr;
    if (*dialog_texts) script_keep().give_back(*dialog_texts);
    *dialog_texts = nullptr;
}
