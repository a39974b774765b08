/*
 * Writes the world and stage texts of a map as a header followed by command blocks, each closed by
 * a "}" line. Both functions collect their output in a Lines object and emit keys in a fixed
 * sequence. Values without a field in the input structs are written as constants, so a block keeps
 * its full set of lines.
 */
#include "tools/datagen/map_text_writer.h"

#include <cstdio>

namespace datagen {

namespace {

// Collects the text in out; value() and name() build a line and pass it to add(), the one place
// that appends the CR LF.
class Lines {
public:
    void add(const std::string& text) { out += text + "\r\n"; }
    void value(const char* key, double v) {
        char buffer[64];
        // Nine significant digits are enough to restore any float exactly, and whole numbers come
        // out without a decimal point: 32 gives "32". snprintf would cut a line at 63 characters,
        // far more than the keys used here need.
        std::snprintf(buffer, sizeof buffer, "%s = %.9g", key, v);
        add(buffer);
    }
    void name(const char* key, const std::string& v) { add(std::string(key) + " = " + v + ";"); }
    std::string out;
};

}  // namespace

std::string world_text(double width, double height, const std::vector<MapNodeText>& nodes) {
    Lines l;
    l.value("World Map Width", width);
    l.value("Height", height);
    l.add("Nodes");
    int n = 0;
    for (const MapNodeText& node : nodes) {
        // The increment comes first, so nodes are numbered from 1.
        l.add("CreateNode Node " + std::to_string(++n));
        l.add("Sector;");
        l.name("Name", node.name);
        l.add("Kind = Sector");
        l.add("Parent = World");
        l.value("X", node.x);
        l.value("Y", node.y);
        // MapNodeText has no height data, so Z here and Height below are constant zeros.
        l.value("Z", 0);
        l.value("HD", node.angle);
        l.value("Width", node.width);
        l.value("Depth", node.depth);
        l.value("Height", 0);
        l.add("}");
    }
    return l.out;
}

std::string stage_text(const StageText& stage) {
    Lines l;
    l.value("Stage Grid Columns", stage.columns);
    l.value("Rows", stage.rows);
    // The header has two shapes: a positive cell size adds the lines "Width" and "Spare", while
    // otherwise a single "Commands" line stands in their place.
    if (stage.cell_size > 0) {
        l.value("Width", stage.cell_size);
        l.value("Spare", 0);
    } else {
        l.add("Commands");
    }
    // One counter runs through groups, lights, objects and waters without a reset: after two
    // groups and one light, the first object is number 4.
    int n = 0;
    for (const MapGroupText& g : stage.groups) {
        l.add("CreateSceneSector Group " + std::to_string(++n));
        l.add(g.name + ";");
        l.value("X0", g.x0);
        l.value("X1", g.x1);
        l.value("Y0", g.y0);
        l.value("Y1", g.y1);
        l.value("Z0", g.z0);
        l.value("Z1", g.z1);
        // Constant lines that complete the group block, the closing brace included; their order is
        // part of the block.
        for (const char* filler : {"Fog = 0", "Sky = 0", "Portal = 0", "Detail = 0", "Priority = 0", "}"})
            l.add(filler);
    }
    for (const MapLightText& light : stage.lights) {
        l.add("CreateLight Light " + std::to_string(++n));
        l.add(light.name + ";");
        l.add("Light");
        l.value("Type", light.kind);
        l.value("Red", light.color[0]);
        l.value("Green", light.color[1]);
        l.value("Blue", light.color[2]);
        l.value("Alpha", light.color[3]);
        l.value("HD", light.heading);
        l.value("VD", light.pitch);
        l.value("X", light.x);
        l.value("Y", light.y);
        l.value("Z", light.z);
        l.value("Att0", light.attenuation[0]);
        l.value("Att1", light.attenuation[1]);
        l.value("Att2", light.attenuation[2]);
        l.value("Range", light.range);
        // The light's name appears a second time here, after the bare name line at the top of the
        // block.
        l.name("Comment", light.name);
        l.value("Group", 0);
        l.add("}");
    }
    for (const MapObjectText& o : stage.objects) {
        l.add("CreateObject Object " + std::to_string(++n));
        l.add(o.name + ";");
        // The Id repeats the number from the CreateObject line, so adding a group or light shifts
        // the Ids of all objects.
        l.name("Id", std::to_string(n));
        l.name("Name", o.name);
        l.name("Folder", o.folder);
        l.value("X", o.x);
        l.value("Y", o.y);
        l.value("Z", o.z);
        l.value("HD", o.heading);
        // The flag decides, not the angles: with it set, zero pitch and roll are still written.
        if (o.pitch_roll) {
            l.value("VD", o.pitch);
            l.value("RD", o.roll);
        }
        l.value("SX", o.sx);
        l.value("SY", o.sy);
        l.value("SZ", o.sz);
        l.name("Note", o.name);
        l.add("Owner = none");
        l.value("TreasureLevel", 0);
        // A scale of 0 or below leaves the line out, so the block is one line shorter.
        if (o.scale > 0) l.value("Scale", o.scale);
        l.add("}");
    }
    for (const MapWaterText& w : stage.waters) {
        l.add("CreateWater Water " + std::to_string(++n));
        l.add(w.name + ";");
        l.name("Name", w.name);
        l.name("Kind", "water");
        l.value("X", w.x);
        l.value("Y", w.y);
        l.value("Z", w.z);
        l.value("Depth", 0);
        l.value("Grid", w.grid);
        l.name("Surface", w.second_name);
        l.value("Speed", 0);
        // Written as a number, 1 or 0, like the other plain values.
        l.value("Flag", w.flag ? 1 : 0);
        l.value("Width", w.width);
        l.value("Length", w.length);
        l.name("Effect1", w.effects[0]);
        l.name("Effect2", w.effects[1]);
        l.add("}");
    }
    return l.out;
}

}  // namespace datagen
