/*
 * Lays out scenario texts and packs finished ones into numbered campaign containers. The two
 * halves meet only in the text format: scenario_text builds a text from a ScenarioText, while
 * sample_campaigns reads texts already written as files and hands them to campaign_image. That
 * function numbers them by position, so the order of its input decides which scenario is which.
 */
#include "tools/datagen/scenario_writer.h"

#include <algorithm>
#include <filesystem>

#include "tools/datagen/bytes.h"
#include "tools/datagen/res_writer.h"

namespace fs = std::filesystem;

namespace datagen {
namespace {

// Parallel to ScenarioText::sections: title i heads sections[i], so the two must keep the same
// order and size.
constexpr const char* kSectionTitles[5] = {"Cities", "Places", "Restaurants", "Recipes", "First view"};

}  // namespace

std::string scenario_text(const ScenarioText& s) {
    std::string out;
    auto line = [&out](const std::string& text) { out += text + "\r\n"; };
    line("Title: " + s.title);
    line("Start: " + std::to_string(s.year) + ", " + std::to_string(s.month) + ", " + std::to_string(s.day) + ", " +
         std::to_string(s.hour) + ", " + std::to_string(s.minute));
    line("Months: " + std::to_string(s.months));
    line("Script: " + s.script);
    line("Visitors: " + std::to_string(s.visitors));
    line("");
    line("Description:");
    for (const std::string& d : s.description) line(d);
    line("<end>");
    // A section without entries still gets its title and "<end>" line, so the layout stays the
    // same for every scenario.
    for (int i = 0; i < 5; ++i) {
        line("");
        line(std::string(kSectionTitles[i]) + ":");
        for (const auto& [key, value] : s.sections[i]) line(key + " = " + value);
        line("<end>");
    }
    for (const auto* conditions : {&s.win, &s.lose}) {
        line("");
        // The address tells which of the two lists is being written, so equal contents cannot
        // confuse them.
        line(conditions == &s.win ? "Win:" : "Lose:");
        for (const std::string& c : *conditions) line(c);
        line("<end>");
    }
    return out;
}

std::string scenario_record_name(int n) {
    std::string digits = std::to_string(n);
    // Works from the right so that earlier commas don't shift later positions: 1234567 gets one at
    // 4, then at 1, giving 1,234,567. Three digits or fewer start at 0 or below and skip the loop.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(size_t(i), 1, ',');
    return std::string("SCENARIO") + digits;
}

std::string campaign_image(const std::vector<std::string>& scenario_texts) {
    std::vector<ResItem> items;
    for (size_t i = 0; i < scenario_texts.size(); ++i)
        items.push_back({scenario_record_name(int(i + 1)), scenario_texts[i]});
    return res_lx_image(items);
}

void sample_campaigns(const std::string& src_dir, const std::string& out_dir) {
    for (int c = 1; c <= 2; ++c) {
        const std::string name = "CAMPAIGN" + std::to_string(c);
        std::vector<fs::path> files;
        const fs::path folder = fs::path(src_dir) / "campaigns" / name;
        // A missing folder leaves the list empty, and the campaign file is still written, without
        // scenarios.
        if (fs::is_directory(folder))
            for (const fs::directory_entry& e : fs::directory_iterator(folder))
                if (e.is_regular_file()) files.push_back(e.path());
        // Directory iteration has no fixed order, and position becomes the scenario number. Names
        // compare as text, so "10.txt" comes before "2.txt"; pad numbers with zeros.
        std::sort(files.begin(), files.end());
        std::vector<std::string> texts;
        for (const fs::path& f : files) texts.push_back(read_file(f.string()));
        write_file(out_dir + "/RESOURCE/" + name + ".RES", campaign_image(texts));
    }
}

}  // namespace datagen
