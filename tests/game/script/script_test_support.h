#pragma once
// Shared by the script tests: compiling a text into a root that cleans up
// after itself, capturing the compile report box, and a FUNC vocabulary that
// records its calls and finishes each after a set number of polls.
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

// FUNC calls by name: "done_on_N" answers its poll true from the N-th frame
// on (frames counted by `frame`), anything else at once; every call is
// logged with its first argument's int value when it has one.
class RecordingVocabulary : public ScriptVocabulary {
public:
    RecordingVocabulary() : previous(script_vocabularies[0]) { script_vocabularies[0] = this; }
    ~RecordingVocabulary() override { script_vocabularies[0] = previous; }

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
    ScriptVocabulary* previous;
};
