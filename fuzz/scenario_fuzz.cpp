// Scenario texts and campaign containers. The first input byte picks the
// form: 0 one scenario text, 1 the input as RESOURCE\CAMPAIGN1.RES.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/res/scenario_res.h"
#include "tools/datagen/scenario_writer.h"

// Sends arbitrary bytes either to the scenario text parser or to the campaign loader. Only bit 0
// of the first byte decides, so 2 means a text just as 0 does. Both seeds use the same scenario:
// once as plain text, and once as a container holding it twice.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    datagen::ScenarioText s;
    s.title = "A Table in Paris";
    s.description = {"Open your first bistro."};
    s.sections[0] = {{"Paris", "PARIS.CTY"}};
    s.sections[1] = {{"Market", "MARKET.SCR,STALL.SCR"}};
    s.win = {"Money=5000,0,,0", "Rating + 10, 2, Le Petit Four, 1.5"};
    const std::string text = datagen::scenario_text(s);
    std::vector<std::string> seeds = {std::string(1, '\0') + text,
                                      std::string(1, '\1') + datagen::campaign_image({text, text})};
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool container = data[0] & 1;
    // The loader takes a path, so a container has to be stored first; a text is parsed straight
    // from the input, with its length passed along.
    if (container) fuzz::put("RESOURCE\\CAMPAIGN1.RES", data + 1, size - 1);
    fuzz::attempt([&] {
        if (container) {
            ScenaRes campaign;
            campaign.init();
            campaign.load_once("RESOURCE\\CAMPAIGN1.RES");
        } else {
            ScenarioInfo s;
            s.parse(reinterpret_cast<const char*>(data + 1), i32(size - 1));
        }
    });
    return 0;
}
