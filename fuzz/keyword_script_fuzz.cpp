// Keyword-line scripts (the computer restaurants' FSCRIPT texts and the unit
// task lines): the first input byte picks the reader, the rest is the text.
// Whatever a line holds, the reader stays inside its line buffer and key, and
// the values land clamped where the keys say.
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/script/keyword_script.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    fuzz::setup(argc, argv,
                {std::string(1, '\0') + "[FIRMRAT]80\r\n[OPENT]10.5\r\n[FUPGRADE]SIGN\r\n~\r\n[SEATCO]4\r\n",
                 std::string(1, '\0') + "[" + std::string(300, 'K') + "]1\r\n[A\r\n",
                 std::string(1, '\1') + "[ORDERID]pan 12 34\r\n[ORDERID]spoon\r\n"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in{data, size};
    const u8 selector = in.take();
    const char* text = reinterpret_cast<const char*>(in.data);
    fuzz::attempt([&] {
        if (selector & 1) {
            UnitTaskScript s;
            s.parse(text, i32(in.size));
            if (s.record_count > UnitTaskScript::kMaxRecords) __builtin_trap();
        } else {
            AiRestaurantScript s;
            s.parse(text, i32(in.size));
            if (s.overall_rating < 0 || s.overall_rating > 100 || s.price_rating < 0 || s.price_rating > 200)
                __builtin_trap();
        }
    });
    return 0;
}
