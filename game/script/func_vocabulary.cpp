// Finding and running a table-driven function's row (see func_vocabulary.h),
// and the FUNC keyword's own rows: "hello", "convert_to_string" and
// "wait_time".
#include "game/script/func_vocabulary.h"

#include <strings.h>

#include "engine/app/input_device.h"
#include "engine/base/error.h"
#include "engine/base/misc.h"
#include "engine/base/string.h"

namespace {

// The result "hello" hands back, whatever it showed.
constexpr i32 kHelloResult = 50;
// The plain style of the float formatter.
constexpr i32 kPlainFloat = 1;
// The space bar's key code, which skips a skippable wait on its first tick.
constexpr i32 kSpaceKey = 32;
constexpr i32 kLeftButton = 0;

// Marks a statement whose name matched no row, so that it is not searched again.
const FuncRow kNoRow = {"", "", nullptr, nullptr};

// A value as text: an int with thousands separators, a float plainly, a
// text as it is, anything else empty.
void value_as_text(const FuncCall& call, i32 n, String& out) {
    switch (call.type(n)) {
    case SVT_INT: out.assign_number(call.int_arg(n)); break;
    case SVT_FLOAT: out.assign(misc.format_float(call.float_arg(n), kPlainFloat)); break;
    case SVT_STRING: out.assign(call.text_arg(n)); break;
    default: out.assign(""); break;
    }
}

void hello(const FuncCall& call) {
    String text;
    value_as_text(call, 1, text);
    msg_box.show(text.c_str());
    call.result_int(kHelloResult);
}

void convert_to_string(const FuncCall& call) {
    String text;
    value_as_text(call, 1, text);
    call.result_text(text.c_str());
}

// Nothing happens when it is called: a script stores "get_time" and waits on
// this with it in a WAIT block.
void wait_time(const FuncCall&) {}

bool wait_time_over(const FuncCall& call) {
    const i32 start = call.int_arg(1);
    if (start < 1 || i64(misc.get_time_ms()) - start >= call.int_arg(2)) return true;
    if (call.count() < 3 || call.int_arg(3) <= 0) return false;
    return input_device.press_count(kLeftButton) != 0 ||
           (input_device.held_key == kSpaceKey && input_device.hold_repeat_count() == 1);
}

const FuncRow kCoreRows[] = {
    {"hello", "a", hello, nullptr},
    {"convert_to_string", "a", convert_to_string, nullptr},
    {"wait_time", "ii|i", wait_time, wait_time_over},
};

}  // namespace

const FuncTable func_core_table = {kCoreRows, i32(sizeof kCoreRows / sizeof kCoreRows[0])};

bool arguments_fit(const FuncCall& call, const char* arguments) {
    const i32 count = call.count();
    bool optional = false;
    i32 n = 0;
    for (const char* kind = arguments; *kind; ++kind) {
        if (*kind == '|') {
            optional = true;
            continue;
        }
        if (*kind == '*') return true;
        ++n;
        if (n > count) return optional;
        const i32 type = call.type(n);
        switch (*kind) {
        case 'i':
        case 'f':
            if (type != SVT_INT && type != SVT_FLOAT) return false;
            break;
        case 's':
            if (type != SVT_STRING) return false;
            break;
        case 'v':
            if (type != SVT_VECTOR) return false;
            break;
        default: break;
        }
    }
    return count <= n;
}

const FuncRow* TableVocabulary::find(const char* name) const {
    for (i32 t = 0; t < table_count; ++t) {
        const FuncTable& table = *tables[t];
        for (i32 n = 0; n < table.count; ++n)
            if (strcasecmp(name, table.rows[n].name) == 0) return &table.rows[n];
    }
    return nullptr;
}

const FuncRow* TableVocabulary::row_of(ScriptStatementFunctionCode& code) const {
    if (!code.vocabulary_row) {
        const FuncRow* row = find(code.function_name.c_str());
        code.vocabulary_row = row ? row : &kNoRow;
    }
    const FuncRow* row = static_cast<const FuncRow*>(code.vocabulary_row);
    return row == &kNoRow ? nullptr : row;
}

void TableVocabulary::call(ScriptStatementFunctionCode& code, u8 holder_kind, void* holder) {
    const FuncRow* row = row_of(code);
    if (!row || !row->call) return;
    const FuncCall call{code, holder_kind, holder};
    if (arguments_fit(call, row->arguments)) row->call(call);
}

bool TableVocabulary::poll(ScriptStatementFunctionCode& code, void* holder) {
    const FuncRow* row = row_of(code);
    if (!row || !row->poll) return true;
    // A poll is handed the holder; its kind is the last call's.
    const FuncCall call{code, code.holder_kind, holder};
    return !arguments_fit(call, row->arguments) || row->poll(call);
}

const FuncTable* const func_tables[kFuncTableCount] = {&func_core_table, &func_place_table, &func_people_table,
                                                       &func_company_table, &func_flow_table};
