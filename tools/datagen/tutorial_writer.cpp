/*
 * Produces tutorial lessons in two independent ways: one function formats steps held in memory,
 * the other copies hand-written lesson sources to the output folder, dropping comments and
 * unifying line ends. The copy does not parse the lesson tags, so a mistake in a source passes
 * through unchanged.
 */
#include "tools/datagen/tutorial_writer.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "tools/datagen/bytes.h"

namespace datagen {

std::string tutorial_lesson_text(const std::vector<TutorialStepContent>& steps) {
    std::string out;
    auto line = [&](const std::string& text) { out += text + "\r\n"; };
    for (const TutorialStepContent& s : steps) {
        // The tag shares its line with the first paragraph only.
        for (size_t i = 0; i < s.message.size(); ++i) line(i == 0 ? "[MESSAGE]" + s.message[i] : s.message[i]);
        // A step without a message still gets its tag line.
        if (s.message.empty()) line("[MESSAGE]");
        line("[POSITION]" + std::to_string(s.x) + "," + std::to_string(s.y));
        line("[DIMENSION]" + std::to_string(s.width) + "," + std::to_string(s.height));
        if (s.hint.size() == 4)
            line("[HINT]" + std::to_string(s.hint[0]) + "," + std::to_string(s.hint[1]) + "," +
                 std::to_string(s.hint[2]) + "," + std::to_string(s.hint[3]));
    }
    return out;
}

void sample_tutorials(const std::string& src, const std::string& out) {
    std::filesystem::create_directories(out + "/TUTORIAL");
    for (int n = 1; n <= 12; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "tut%02d", n);
        const std::string path = src + "/tutorial/" + name + ".txt";
        // Gaps in the numbering are allowed; a missing lesson is skipped.
        if (!std::filesystem::exists(path)) continue;
        std::istringstream in(read_file(path));
        std::string text, l;
        while (std::getline(in, l)) {
            // getline removes the LF but leaves the CR of a CR LF source, which would otherwise be
            // doubled below.
            if (!l.empty() && l.back() == '\r') l.pop_back();
            // Only a "#" in the first column counts; blank lines are kept.
            if (!l.empty() && l[0] == '#') continue;
            text += l + "\r\n";
        }
        write_file(out + "/TUTORIAL/" + name + ".res", text);
    }
}

}  // namespace datagen
