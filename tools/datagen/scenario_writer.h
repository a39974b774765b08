#pragma once
// Writer of the campaign containers RESOURCE\CAMPAIGN1.RES and CAMPAIGN2.RES:
// ResLX containers of scenario texts named "SCENARIO" + the number (with ","
// between groups of three digits from 1,000 on).
#include <string>
#include <utility>
#include <vector>

namespace datagen {

struct ScenarioText {
    std::string title;
    int year = -1, month = 1, day = 1, hour = 8, minute = 0;
    int months = 12;
    std::string script;
    int visitors = 0;
    std::vector<std::string> description;
    // cities, places, restaurants, recipes, first view: "key = value" pairs
    std::vector<std::pair<std::string, std::string>> sections[5];
    std::vector<std::string> win, lose;  // condition lines as written
};

// CR LF lines in the order the reader takes them.
std::string scenario_text(const ScenarioText& s);
std::string scenario_record_name(int n);
// The scenarios numbered from 1.
std::string campaign_image(const std::vector<std::string>& scenario_texts);

// Every file of src_dir/campaigns/CAMPAIGN<c> (sorted by name; each a
// scenario text) becomes scenario 1, 2, ... of RESOURCE\CAMPAIGN<c>.RES.
void sample_campaigns(const std::string& src_dir, const std::string& out_dir);

}  // namespace datagen
