#include "game/state/event_script.h"

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/string.h"
#include "game/res/dialog_text_res.h"
#include "game/res/script_res.h"
#include "game/script/script_statement.h"

bool compile_event_script(const char* name, ScriptStatementCompile** root, DialogTextRes** dialog_texts) {
    const char* text = script_res.loaded ? script_res.get_event_script(name) : nullptr;
    *root = mem_new<ScriptStatementCompile>();
    (*root)->set_parent(nullptr);
    const bool compiled = !text || (*root)->compile(text);
    String path;
    DialogTextRes::path_for_script(name, path);
    if (misc.file_exists(path.c_str())) {
        *dialog_texts = mem_new<DialogTextRes>();
        (*dialog_texts)->open(path.c_str());
    }
    return compiled;
}

i32 run_event_script(ScriptStatementCompile* root, ScriptHolderKind holder_kind, void* holder) {
    return root ? root->execute(holder_kind, holder) : SR_DONE;
}

void free_event_script(ScriptStatementCompile** root, DialogTextRes** dialog_texts) {
    mem_delete(*root);
    *root = nullptr;
    mem_delete(*dialog_texts);
    *dialog_texts = nullptr;
}
