// The text entries of a city map folder: the same bytes read as the cell-size
// stage file of sector "11", as a world file and as a sector's stage file in
// both passes with every command flag set.
#include <string>
#include <vector>

#include "engine/base/text_file.h"
#include "fuzz/fuzz_support.h"
#include "game/city/map_text.h"
#include "tools/datagen/map_text_writer.h"

namespace {

struct Sink : MapTextHandler {
    i32 seen = 0;
    void on_node(const MapNode& n) override { seen += n.name[kMapNameSize] == 0; }
    void on_scene_sector(const MapSceneSector& s) override { seen += s.name[kMapNameSize] == 0; }
    void on_light(const MapLight& l) override { seen += l.name[64] == 0; }
    void on_object(const MapObject& o) override { seen += o.folder[260] == 0 && o.extent >= 0; }
    void on_water(const MapWater& w) override { seen += w.effects[1][32] == 0; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    datagen::StageText stage{4, 4, 256, {{"Street", 0, 512, 0, 512, 0, 100}}, {}, {}, {}};
    datagen::MapLightText light;
    light.name = "Lamp";
    datagen::MapObjectText object;
    object.name = "TREE";
    object.folder = "CITY\\";
    object.pitch_roll = true;
    object.scale = 2;
    datagen::MapWaterText water;
    water.name = "Pond";
    stage.lights = {light};
    stage.objects = {object};
    stage.waters = {water};
    fuzz::setup(argc, argv, {datagen::stage_text(stage), datagen::world_text(8, 8, {{"S1", 4, 4, 30, 8, 8}})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        const char* text = reinterpret_cast<const char*>(data);
        FileTxt t;
        t.open_mem(text, i32(size));
        Sink sink;
        read_cell_size(t);
        t.rewind();
        Box3 bounds;
        read_world_file(t, 256, &bounds, sink);
        t.rewind();
        i16 columns, rows;
        read_stage_groups(t, &columns, &rows, sink);
        read_stage_commands(t, SECTOR_LIGHTS | SECTOR_OBJECTS | SECTOR_WATER, sink);
        t.close();
    });
    return 0;
}
