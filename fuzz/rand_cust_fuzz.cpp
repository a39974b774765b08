// RandCust texts, the random customers' encounters: the input is the text as
// RANDCUST.RES gives it, read for a campaign; every stage is then planned,
// the month drawn and encounters reserved and released, whatever sections,
// keys and Scenario shares the text held.
#include <string>

#include "engine/base/misc.h"
#include "fuzz/fuzz_support.h"
#include "game/state/random_customer.h"

namespace {

constexpr const char* kSeed =
    "[DISTRIBUTION]\r\n<Scenario>50\r\n<Scenario>30  // most later\r\n<Scenario>20\r\n"
    "[TOTAL_DIALOG_SCRIPT]\r\n<TELL_RECIPE>2\r\n<CHEF_JOIN>1\r\n"
    "[CHEF_JOIN]\r\n<Salary>1800\r\n<Skill>55\r\n<ChefName>CLAIRE, LEROUX\r\n"
    "[SELL_INGRED]\r\n<IngredRecord>BEEF,5,1,11.50\r\n<IngredCode>ONION, TOMATO\r\n<Price>57.5\r\n"
    "[UNKNOWN]\r\n<Script>3\r\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setup(argc, argv, {kSeed});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::attempt([&] {
        RandomCustomerSystem rc;
        rc.parse(text.c_str(), i32(text.size()), 1);
        misc.set_random_seed(7);
        for (i32 stage = 1; stage <= rc.distribution.count + 1; ++stage) {
            rc.plan_stage(stage);
            i16 id = rc.pick_encounter();
            if (id && rc.release_encounter(id) != ENCOUNTER_RESERVED) __builtin_trap();
        }
        rc.draw_month(7);
        while (i16 id = rc.pick_encounter())
            if (rc.get(id)->state != ENCOUNTER_RESERVED) __builtin_trap();
    });
    return 0;
}
