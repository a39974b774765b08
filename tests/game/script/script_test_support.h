#pragma once
// Shared by the script tests: compiling a text into a root that cleans up
// after itself, capturing the compile report box, and a FUNC vocabulary that
// records its calls and finishes each after a set number of polls.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/mem.h"
#include "game/script/script_statement.h"

struct RootDeleter {
    void operator()(ScriptStatementCompile* root) const { mem_delete(root); }
};
using ScriptRoot = std::unique_ptr<ScriptStatementCompile, RootDeleter>;

// Compiles the text; a failed compile keeps its report in `report`.
inline ScriptRoot compile_script(const std::string& text, bool* compiled = nullptr) {
    ScriptRoot root(mem_new<ScriptStatementCompile>());
    const bool ok = root->compile(text.c_str());
    if (compiled) *compiled = ok;
    return root;
}

// Calls by name: "done_on_N" answers its poll true from the N-th frame
// on (frames counted by `frame`), anything else at once; every call is
// logged with its first argument's int value when it has one.
class RecordingVocabulary : public ScriptVocabulary {
public:
    // Stands for the vocabulary of FUNC (slot 0) or of another keyword.
    explicit RecordingVocabulary(i32 keyword_slot = 0) : slot(keyword_slot), previous(script_vocabularies[slot]) {
        script_vocabularies[slot] = this;
    }
    ~RecordingVocabulary() override { script_vocabularies[slot] = previous; }

    void call(ScriptStatementFunctionCode& code, u8, void*) override {
        std::string entry = code.function_name.c_str();
        i32 n = 0;
        if (code.argument_int(1, &n)) entry += ":" + std::to_string(n);
        calls.push_back(entry);
        code.set_result_int(i32(calls.size()));
    }
    bool poll(ScriptStatementFunctionCode& code, void*) override {
        const std::string name = code.function_name.c_str();
        if (name.rfind("done_on_", 0) != 0) return true;
        return frame >= std::stoi(name.substr(8));
    }

    std::vector<std::string> calls;
    int frame = 1;

private:
    i32 slot;
    ScriptVocabulary* previous;
};

// What one call left in its statement: the value's type and its bytes read
// as an int, a float and a text.
struct CallResult {
    i32 type = SVT_NONE;
    i32 bits = 0;
    float number = 0;
    std::string text;
};

// The code statement of the first call in a compiled script.
inline ScriptStatementFunctionCode* first_call_in(ScriptStatement* s) {
    if (ScriptStatementFunctionCode* code = s->as_function_code()) return code;
    for (i32 n = 1; n <= s->child_count(); ++n)
        if (ScriptStatementFunctionCode* code = first_call_in(s->child(n))) return code;
    return nullptr;
}

// Compiles `"t" { <call> EXIT }` (a call such as `PARA("get_skill", 0)`),
// runs it once as the holder and answers what the call left.
inline CallResult run_call(const std::string& call, u8 holder_kind = SHK_GAME, void* holder = nullptr) {
    CallResult r;
    ScriptRoot root = compile_script("\"t\" { " + call + " EXIT }");
    ScriptStatementFunctionCode* code = root ? first_call_in(root.get()) : nullptr;
    if (!code) return r;
    root->execute(holder_kind, holder);
    r.type = code->value_type();
    if (r.type == SVT_STRING)
        r.text = code->value_text();
    else if (code->value_bits(&r.bits))
        std::memcpy(&r.number, &r.bits, sizeof r.number);
    return r;
}
