// The dialogue-text reader: the input is a whole SCRIPT\EXTRACTED\ table,
// opened from its file as the game opens it; every record's text is then
// copied out and a few codes and keys are looked up.
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/res/dialog_text_res.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    fuzz::setup(argc, argv,
                {"001\r\nHello there.\r\nBonjour.\r\n~\r\n002, greet \r\nBye.\r\nAu revoir.\r\n~\r\n",
                 "1~A~B~~2,x,y~C~D", std::string("001\r\nLong.\r\n") + std::string(450, 'x') + "\r\n~\r\n"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        const char* path = fuzz::put("SCRIPT\\EXTRACTED\\extracted_script.res", data, size);
        DialogTextRes table;
        table.open(path);
        String text;
        for (i32 n = 1; n <= table.record_count(); ++n) table.text_of(n, text);
        table.find_code("Hello there.");
        table.find_code("");
        if (const DialogTextKey* key = table.find_key("greet")) key->find_code(table, "bye.");
        table.add_record("A new line.");
    });
    return 0;
}
