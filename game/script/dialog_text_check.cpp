// The walk over a compiled script that finds its dialogue texts: the
// localisation check logs every text the translated table does not hold,
// and the record writer turns every text into a dialogue-text record.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/base/file.h"
#include "game/res/dialog_text_res.h"
#include "game/script/script_statement.h"

namespace {

constexpr const char* kLineFunctions[] = {"add_dialog", "add_customer_dialog", "add_chef_dialog"};
constexpr const char* kChoiceFunctions[] = {"add_choice_dialog", "add_customer_choice_dialog",
                                            "add_chef_choice_dialog"};
constexpr const char* kCinematicFunctions[] = {"set_cinematics_dialog", "set_cinematics_text_paragraph_text"};

template <size_t N>
bool named_in(const char* name, const char* const (&names)[N]) {
    for (const char* n : names)
        if (strcasecmp(name, n) == 0) return true;
    return false;
}

// The texts a dialogue or FUNC call shows, in argument order; `always`
// is set for the FUNC texts, which count even when empty. A call without
// the argument its texts sit in shows none.
template <class Visit>
void visit_texts(ScriptStatementFunctionCode& code, Visit visit) {
    const char* name = code.function_name.c_str();
    const bool dialog = code.as_dialog_code() != nullptr;
    const bool func = code.kind == SSK_FUNCTION_CODE;
    const bool line = dialog && named_in(name, kLineFunctions);
    const bool choice = dialog && named_in(name, kChoiceFunctions);
    const bool localize = dialog && strcasecmp(name, "localize_dialog") == 0;
    const bool cinematic = func && named_in(name, kCinematicFunctions);
    if (!line && !choice && !localize && !cinematic) return;
    code.evaluate_arguments(SHK_NONE, nullptr);
    auto text_at = [&](i32 n) {
        const char* text = code.argument_text(n);
        if (text) visit(text, cinematic);
    };
    if (line || choice) text_at(2);
    if (localize || cinematic) text_at(1);
    if (choice)
        for (i32 n = 3; n <= code.child_count() && code.argument_type(n) != SVT_INT; n += 2) text_at(n);
}

}  // namespace

void ScriptStatement::check_dialog_texts(const DialogTextRes& table, File& log) {
    for (i32 n = 1; n <= child_count(); ++n) {
        ScriptStatement* c = child(n);
        if (ScriptStatementFunctionCode* code = c->as_function_code())
            visit_texts(*code, [&](const char* text, bool always) {
                if (!text[0] && !always) return;
                if (table.find_code(text)) return;
                log.write(text, i32(std::strlen(text)));
                log.write("\r\n", 2);
                log.write("~\r\n", 3);
            });
        c->check_dialog_texts(table, log);
    }
}

void ScriptStatement::extract_dialog_texts(i32& counter, File& file) {
    for (i32 n = 1; n <= child_count(); ++n) {
        ScriptStatement* c = child(n);
        if (ScriptStatementFunctionCode* code = c->as_function_code())
            visit_texts(*code, [&](const char* text, bool always) {
                if (!text[0] && !always) return;
                char number[16];
                const int length = std::snprintf(number, sizeof number, "%03d\r\n", counter++);
                file.write(number, length);
                for (int copy = 0; copy < 2; ++copy) {
                    file.write(text, i32(std::strlen(text)));
                    file.write("\r\n", 2);
                }
                file.write("~\r\n", 3);
            });
        c->extract_dialog_texts(counter, file);
    }
}
