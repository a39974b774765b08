// RESOURCE\OPINION.RES, the compiled opinion rules: the input is the file,
// read as the game loads it; every condition it accepts is then evaluated,
// so an accepted file must never send the evaluator past its tokens or its
// value stack.
#include <string>

#include "engine/base/file.h"
#include "fuzz/fuzz_support.h"
#include "game/state/opinion_eval.h"
#include "game/state/opinion_res.h"
#include "tools/datagen/opinion_writer.h"

namespace {

class Fixed : public OpinionVariables {
public:
    float value(u8 id) override { return float(id % 7); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setup(argc, argv,
                {datagen::opinion_image({{1,
                                          "PRICE",
                                          "PRICE",
                                          {{2, "Dear.", "FIRM_AVERAGE_FOOD_COST > 25"},
                                           {6, "Very dear.", "(FIRM_AVERAGE_FOOD_COST + 2) ^ 2 / STAFF_SKILL > 99"}}},
                                         {2, "ENVIRON", "ENVIRON_VIEW", {{3, "Nice.", "CUR_FIRM_SIZE > 200"}}}})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(OpinionRes::kPath, data, size);
    fuzz::attempt([&] {
        OpinionRes res;
        res.load();
        Fixed customer;
        for (i32 id = 1; id <= res.count; ++id) find_opinion_condition(*res.get(id), customer);
    });
    return 0;
}
