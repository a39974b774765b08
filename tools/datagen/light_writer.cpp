/*
 * Converts light sets, scattering values and day schedules to labelled text lines, and reads the
 * light sets back from a simpler word-per-value source. All output goes through put(), which fixes
 * the "label = value" shape and the line end. The sample step parses each source once and writes
 * both the light file and the scattering file from that one list, so the sets stand in the same
 * order in both.
 */
#include "tools/datagen/light_writer.h"

#include <cstdio>
#include <stdexcept>

#include "tools/datagen/bytes.h"
#include "tools/datagen/source_text.h"

namespace datagen {
namespace {

constexpr const char* kEnd = "\r\n";

std::string number(double v) {
    // %g keeps six significant digits and drops trailing zeros: 0.8764 stays "0.8764", 1.0 becomes
    // "1". Its longest result fits well within the 32 bytes.
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

void put(std::string& out, const char* label, const std::string& value) {
    out += std::string(label) + " = " + value + kEnd;
}

}  // namespace

std::string light_file(const std::vector<LightSetText>& sets, bool special, int declared_lights) {
    // The first set fixes the light count that the other sets must match; with no sets it is 0.
    const size_t lights = sets.empty() ? 0 : sets[0].lights.size();
    std::string out;
    put(out, "Lights", std::to_string(declared_lights >= 0 ? declared_lights : int(lights)));
    put(out, "Sets", std::to_string(sets.size()));
    for (const LightSetText& set : sets) {
        // The header has one count for all sets, so a set with a different number of lights could
        // not be told apart from its neighbours.
        if (set.lights.size() != lights) throw std::invalid_argument("light set " + set.name + ": another light count");
        for (const LightText& l : set.lights) {
            put(out, "Enabled", l.enabled ? "1" : "0");
            // In an ordinary file a light that is off is a single "Enabled = 0" line. In a special
            // file the other eight lines follow as well, so each light there takes nine lines.
            if (!l.enabled && !special) continue;
            put(out, "Name", set.name);
            put(out, "Kind", std::to_string(l.kind));
            const char* channels[] = {"Red", "Green", "Blue", "Alpha"};
            for (int c = 0; c < 4; ++c) put(out, channels[c], std::to_string(l.rgba[size_t(c)]));
            put(out, "Heading", number(l.heading));
            put(out, "Pitch", number(l.pitch));
        }
    }
    return out;
}

std::string scatter_file(const std::vector<LightSetText>& sets) {
    std::string out;
    for (const LightSetText& set : sets) {
        put(out, "Set", set.name);
        const char* scales[] = {"Beta1Scale", "Beta2Scale", "InscatterScale", "PhaseG", "ScatterScale"};
        for (int i = 0; i < 5; ++i) put(out, scales[i], number(set.scales[size_t(i)]));
        const char* colour[] = {"SunRed", "SunGreen", "SunBlue"};
        for (int i = 0; i < 3; ++i) put(out, colour[i], number(set.sun_colour[size_t(i)]));
        // The direction is written for readers of the file; the sun angle sets it.
        put(out, "SunX", "0");
        put(out, "SunY", "0");
        put(out, "SunZ", "-1");
        put(out, "SunAngle", number(set.sun_angle));
    }
    return out;
}

std::string day_record(const std::string& sky, const std::vector<DayEntryText>& entries) {
    std::string out;
    put(out, "Entries", std::to_string(entries.size()));
    // DayEntryText and the parameters hold nothing for these keys, so they get a constant 0 to
    // keep their lines in place.
    for (const char* unused : {"FogStart", "FogEnd", "Wind", "Rain"}) put(out, unused, "0");
    put(out, "Sky", sky);
    put(out, "Clouds", "none");
    put(out, "Stars", "none");
    // Entries go out in the order given; nothing here sorts them by start.
    for (const DayEntryText& e : entries) {
        put(out, "Set", e.set);
        put(out, "Start", number(e.start));
        put(out, "Blend", number(e.duration));
    }
    return out;
}

// set <name>
// light <on|off> <ambient|sun> <red> <green> <blue> <alpha> <heading> <pitch>
// scatter <five scales> <sun red> <sun green> <sun blue> <sun angle>
std::vector<LightSetText> read_light_sets(const std::string& source) {
    std::vector<LightSetText> sets;
    const std::vector<std::string> lines = source_lines(read_file(source));
    for (size_t n = 0; n < lines.size(); ++n) {
        const int line = int(n) + 1;
        const std::vector<std::string> w = source_words(lines[n]);
        if (w.empty()) continue;
        // Fetches word i as a number and reports a missing one with its line. A word that does not
        // begin with a number makes std::stod throw std::invalid_argument.
        auto num = [&](size_t i) {
            if (i >= w.size()) source_error(source, line, "missing value");
            return std::stod(w[i]);
        };
        if (w[0] == "set") {
            sets.push_back({});
            // at() throws std::out_of_range when "set" stands without a name.
            sets.back().name = w.at(1);
            continue;
        }
        if (sets.empty()) source_error(source, line, "a light or scatter line before the first set");
        // Taken afresh for each line, because a later push_back may move the sets and leave an
        // older reference dangling.
        LightSetText& set = sets.back();
        if (w[0] == "light") {
            LightText l;
            // Any word but "on" switches the light off, and any kind but "sun" counts as ambient.
            l.enabled = w.at(1) == "on";
            l.kind = w.at(2) == "sun" ? 1 : 0;
            // Words 3 to 6 hold the colour; the conversion to int drops a fraction, so 127.9
            // becomes 127.
            for (int c = 0; c < 4; ++c) l.rgba[size_t(c)] = int(num(3 + size_t(c)));
            l.heading = num(7);
            l.pitch = num(8);
            set.lights.push_back(l);
        } else if (w[0] == "scatter") {
            // Words 1 to 5 are the scales, 6 to 8 the sun colour and 9 the angle. A set without a
            // scatter line keeps the defaults of LightSetText.
            for (size_t i = 0; i < 5; ++i) set.scales[i] = num(1 + i);
            for (size_t i = 0; i < 3; ++i) set.sun_colour[i] = num(6 + i);
            set.sun_angle = num(9);
        } else {
            source_error(source, line, "unknown line " + w[0]);
        }
    }
    return sets;
}

void sample_lights(const std::string& src, const std::string& out) {
    for (const char* name : {"common", "special"}) {
        const std::vector<LightSetText> sets = read_light_sets(src + "/lights/" + name + ".txt");
        // The switch affects the light file alone; the scattering file has the same layout for
        // both names.
        const bool special = std::string(name) == "special";
        write_file(out + "/MAP/" + name + ".lgt", light_file(sets, special));
        write_file(out + "/MAP/" + name + ".sca", scatter_file(sets));
    }
}

}  // namespace datagen
