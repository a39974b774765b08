// Contest definitions: a definition text parsed straight from the input's
// bytes (no terminator after them), then its lists walked.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/contest/contest_def.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ContestDef::difficulty_base = 0.9f;
    ContestDef::difficulty_base_read = true;
    std::vector<std::string> seeds = {
        "{GENERAL}\r\n<contest_name>SPRING\r\n<award_name>Spring Cup\r\n<contest_grade>Local\r\n"
        "<contest_date>15,7,2002\r\n[Round1]\r\n<ingred>ONION\r\n<min_ingred_to_use>1\r\n[Round2]\r\n"
        "[Place1]\r\n<cash>500\r\n<recipe_popularity>5,6\r\n<skill>FR,MAIN,40\r\n[Team]\r\n"
        "<competitor>a,X,60,70,5\r\n<comp_pos>1,2,sw,3,4,NE\r\n<round_admit>1,A,2,B\r\n"
        "<player_pos>1,1,n,2,2,e\r\n<finish_pos>3,3,s,4,4,w\r\n<max_team_size>1\r\n<win>NEXT.TXT,won.txt\r\n",
        "[Round9]\n<lose>,x\n[Team]\n[Team]\n[Team]\n[Team]\n[Team]",
        // A score past the 16 bits a competitor keeps it in.
        "[Team]\r\n<competitor>a,X,60570,70000,99999\r\n",
        // A year past the calendar, whose day number would overflow.
        "{GENERAL}\r\n<contest_date>5,7,2147483646\r\n",
    };
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        std::vector<char> text(data, data + size);
        ContestDef def;
        const char* failure = nullptr;
        if (!def.parse(text.data(), i32(text.size()), &failure)) return;
        i32 sum = 0;
        for (i32 r = 1; r <= def.round_count; ++r)
            for (i32 i = 0; i < def.get_round(r)->ingredient_count; ++i) sum += def.get_round(r)->ingredients[i];
        for (i32 t = 0; t < def.team_count; ++t)
            for (i32 c = 0; c < def.teams[t].competitor_count; ++c)
                for (i32 a = 0; a < def.teams[t].competitors[c].admit_count; ++a)
                    sum += def.teams[t].competitors[c].admits[a].round;
        for (i32 p = 1; p <= def.prize_count; ++p) sum += def.get_prize(p)->popularity_count;
        (void)sum;
    });
    return 0;
}
