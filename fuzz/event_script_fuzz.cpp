// The event-script compiler and a few frames of the compiled script: the
// input is a script text (cut at its first NUL, as the compiler sees it).
// Its SCRIPT inclusions read from SCRIPT\RPG\ of the fuzz folder, which
// holds a script that waits, one that includes another and one that
// includes itself. A refused script ends in a report; an accepted one runs
// ten frames with no holder, and the dialogue lines it opened are cleared.
#include <string>

#include "engine/base/mem.h"
#include "fuzz/fuzz_support.h"
#include "game/script/dialog_system.h"
#include "game/script/script_statement.h"

namespace {

constexpr int kFrames = 10;

void put_includes() {
    fuzz::put("SCRIPT\\RPG\\part.txt", std::string("\"part\" { WAIT { DIALOG(\"add_dialog\", 0, \"Hi.\") } EXIT }"));
    fuzz::put("SCRIPT\\RPG\\outer.txt", std::string("\"outer\" { INT n\n n = SCRIPT(\"part.txt\") GOTO : n }"));
    fuzz::put("SCRIPT\\RPG\\loop.txt", std::string("\"loop\" { SCRIPT(\"loop.txt\") }"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    fuzz::enter_folder();
    put_includes();
    fuzz::leave_folder();
    fuzz::setup(argc, argv,
                {"\"Paris 01\"\n{\n\tINT answer\n\tINIT\n\t{\n\t\tWAIT { DIALOG(\"add_dialog\", 0, \"Welcome!\") }\n"
                 "\t\tWAIT { DIALOG(\"add_choice_dialog\", 0, \"Which?\", \"Soup\", 1, \"Stew\", 0) }\n"
                 "\t\tanswer = DIALOG(\"get_choice\", 1)\n\t\tIF ( answer == 1 ) { SCRIPT(\"outer.txt\") }\n\t}\n}\n",
                 "\"t\" { FLOAT f\n STRING s\n VECTOR v\n f = ( 2.0 ^ -1 + 7 / 2 ) s = ( \"ab\" + \"cd\" ) "
                 "v = ( XYZ(1, 2, 3) - XYZ(1, 1, 1) ) ID 3 { GOTO : 3 } CHOICE { \"a\", \"b\", } "
                 "SPEAKER : \"x\" SCRIPT(\"loop.txt\") }"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::attempt([&] {
        auto* root = mem_new<ScriptStatementCompile>();
        if (root->compile(text.c_str()))
            for (int frame = 0; frame < kFrames; ++frame) root->execute(SHK_NONE, nullptr);
        mem_delete(root);
        dialog_system.clear();
    });
    return 0;
}
