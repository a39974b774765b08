// The OPINION tool's rule compiler: the input is the designers' rule text;
// what it compiles is checked, written, read back as the game reads it and
// evaluated, so whatever the compiler accepts the game can load and run.
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/state/opinion_eval.h"
#include "game/state/opinion_res.h"

namespace {

class Fixed : public OpinionVariables {
public:
    float value(u8 id) override { return float(id % 5); }
};

constexpr const char* kSeed =
    "// a rule\r\n[ID]1\r\n[CLASS]FOOD_QUALITY\r\n[TYPE]FOOD_MENU\r\n[STR]Too  few   dishes.\r\n[SERIOUS]3\r\n"
    "[COND]FIRM_MISS_RECIPE_COUNT_1 > 0 && (FIRM_DISH_COUNT < 4 || FIRM_RATING ^ 2 >= 1.5)\r\n[STR]None at all.\r\n"
    "[SERIOUS]8\r\n[COND]FIRM_DISH_COUNT == 0 \\\r\n  || FIRM_FOOD_RECIPE_COUNT == 0\r\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setup(argc, argv, {kSeed});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put("rules.txt", data, size);
    fuzz::attempt([&] {
        OpinionRes res;
        if (res.compile("rules.txt", "OUT.RES") != 0) return;
        OpinionRes back;
        const std::string image = fuzz::read("OUT.RES");
        back.read_bytes(reinterpret_cast<const u8*>(image.data()), u32(image.size()), "OUT.RES");
        Fixed customer;
        for (i32 id = 1; id <= back.count; ++id) find_opinion_condition(*back.get(id), customer);
    });
    return 0;
}
