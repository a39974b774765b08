// The contest state of a saved place: the 310-byte block, the score table
// and the two lists read from the input as a file, then checked against a
// definition the archive does not hold (so any score table is refused).
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "fuzz/fuzz_support.h"
#include "game/contest/cook_contest.h"

namespace {

constexpr const char* kPath = "CONTEST.SAV";

std::string saved(const CookContest& c) {
    fuzz::enter_folder();
    File file;
    std::string bytes;
    if (file.create(kPath, false, false) && c.save(file)) {
        file.close();
        bytes = fuzz::read(kPath);
    }
    fuzz::leave_folder();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    CookContest fresh;
    CookContest playing;
    playing.round = 2;
    playing.phase = CookContest::PHASE_COOKING;
    for (i16 id : {3, 4}) playing.team_list.append(&id);
    // A list whose grow step asks for gigabytes once the list is cleared.
    CookContest greedy;
    for (i16 id : {3, 4}) greedy.team_list.append(&id);
    greedy.team_list.grow_step = 0x7FFFFFF0;
    std::vector<std::string> seeds = {saved(fresh), saved(playing), saved(greedy)};
    // The list in memory takes a sane step back before it is destroyed:
    // cleared with its own step it would ask for those gigabytes itself,
    // which the array refuses with a fatal report outside any attempt.
    greedy.team_list.grow_step = 1;
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(kPath, data, size);
    fuzz::attempt([&] {
        CookContest c;
        File file;
        if (!file.open(kPath, false, false)) return;
        if (c.load(file)) (void)c.score_table.player_place();
    });
    return 0;
}
