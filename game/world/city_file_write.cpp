// Writing a city as a city map file of version 33: the header and the
// thirteen sections, each list of the city from its last entry to its first.
// The file is built in memory and put in place through a temporary file, so
// a failed save leaves the old map whole. A map names the city's
// restaurants and story places, which stand above the city, so the writer
// (CityFile::write, asked for by the city editor) stands on the world floor.
#include <cstring>
#include <string>

#include "engine/base/angle.h"
#include "engine/base/file_replace.h"
#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/city/city.h"
#include "game/city/city_box.h"
#include "game/city/city_file.h"
#include "game/city/building.h"
#include "game/city/decor.h"
#include "game/city/land_tex_res.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/city/walker_emitter.h"
#include "game/res/place_names.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/res/name_tables.h"
#include "game/res/shadow_res.h"
#include "game/roads/street_light.h"
#include "game/res/street_light_res.h"
#include "game/state/rule_hooks.h"
#include "platform/files.h"

namespace {

// Each text width counts the terminating zero, so a name field of 33 bytes holds at most 32
// characters. The widths are part of the file's layout: changing one moves every field after it.
constexpr i32 kFolderWidth = 261, kModelWidth = 41, kShortText = 9, kNameWidth = 33, kWaterBytes = 32;
constexpr i32 kScriptWidth = 17;
// The palette stores a slice of each texture's value table, entries 2 to 5.
constexpr i32 kPaletteValueFrom = 2, kPaletteValues = 4;
constexpr char kEmitterLetters[] = "cfsrt";  // kinds 1 to 5

// Builds the whole map image by appending to one string. The u8_, i16_, i32_, f32 and text helpers
// fix the byte layout, the list helpers put a count before the records they visit, and each
// section method writes one part through them. The entry must have its header set before write()
// runs, and both the entry and the city are held by reference, so they must outlive the writer.
// The string is never cleared, so one writer serves for one write().
class CityFileWriter {
public:
    CityFileWriter(const CityFile& entry_, const City& city_) : entry(entry_), city(city_) {}

    // The order of these calls is the file's layout. No section carries a tag or an offset, so a
    // reader can find a section only by having read all those before it.
    std::string write() {
        i16_(entry.kind);
        i16_(entry.version);
        i16_(entry.width);
        i16_(entry.height);
        terrain();
        land_textures();
        i16_(0);  // roads: the road network keeps them
        decors();
        water();
        street_lights();
        city_boxes();
        dummy_buildings();
        dummy_firms();
        empty_spaces();
        walker_emitters();
        place_buildings();
        bound_planes();
        return out;
    }

private:
    void u8_(u32 v) { out.push_back(char(v & 0xFF)); }
    // Low byte first, whatever the machine's own order: 0x1234 is written as 34 12. Only the low
    // 16 bits are kept, and -1 becomes FF FF.
    void i16_(i32 v) {
        u8_(u32(v));
        u8_(u32(v) >> 8);
    }
    // The low half goes first, so 0x12345678 comes out as 78 56 34 12.
    void i32_(i32 v) {
        i16_(v);
        i16_(i32(u32(v) >> 16));
    }
    // Writes the float's bit pattern, not a converted number: 1.0f is 0x3F800000 and gives 00 00
    // 80 3F.
    void f32(float f) {
        u32 bits;
        std::memcpy(&bits, &f, 4);
        i32_(i32(bits));
    }
    // A fixed-width text, cut to leave room for its terminator.
    void text(const char* s, i32 width) {
        // A null text fills the field with zeros. With a width of 9, a six-letter name gets three
        // zeros, and a ten-letter one is cut to eight and gets one, so the field always has its
        // full width.
        const size_t length = s ? strnlen(s, size_t(width - 1)) : 0;
        out.append(s ? s : "", length);
        out.append(size_t(width) - length, '\0');
    }
    // Ids of a city list, last first.
    template <class Visit>
    void each_id(City::List list, Visit visit) const {
        // List positions count from 1, so an empty list visits nothing.
        for (i32 n = city.list_count(list); n >= 1; --n) visit(city.list_id(list, n));
    }
    // The records of a city list that `get` finds, last first, behind their
    // count (16 or 32 bits).
    template <class Get, class Write>
    void list_records(City::List list, bool short_count, Get get, Write write_record) {
        // The count is taken in a pass of its own with the same `get` as the writing pass. An id
        // that finds no record is thus missing from both, and the count matches what follows, as
        // long as `get` answers alike both times.
        i32 n = 0;
        each_id(list, [&](i32 id) { n += get(id) ? 1 : 0; });
        if (short_count)
            i16_(n);
        else
            i32_(n);
        each_id(list, [&](i32 id) {
            if (const auto* r = get(id)) write_record(*r);
        });
    }

    template <class Visit>
    void each_point(Visit visit) const {
        // Points are the corners of the cells, so both bounds are included: a city of 2 by 3 cells
        // has 3 * 4 = 12 points, written from (2,3), (2,2) down to (0,0).
        for (i32 x = city.width; x >= 0; --x)
            for (i32 y = city.height; y >= 0; --y) visit(*city.cell(x, y));
    }

    void terrain() {
        each_point([&](const TerrainPoint& p) { f32(p.height); });
    }

    void land_textures() {
        const i32 palette = land_tex_res.count;
        u8_(u32(palette));
        // The palette runs from first to last, unlike the city's lists.
        for (i32 n = 1; n <= palette; ++n) {
            const LandTexInfo* t = land_tex_res.get(n);
            text(t->name, kNameWidth);
            for (i32 i = 0; i < kPaletteValues; ++i) i16_(t->values[kPaletteValueFrom + i]);
        }
        // The texture bytes follow the same point order as the heights in terrain().
        each_point([&](const TerrainPoint& p) {
            for (const u8 b : p.texture) u8_(b);
        });
    }

    void dummy_firms() {
        // Every field is written even when the occupier yields no firm, with zeros or empty texts
        // in its place. Each record is therefore 359 bytes long and the next one starts where it
        // should.
        occupiers(Occupier::FIRM, [&](Occupier& o) {
            const Firm* f = o.as_firm();
            i16_(o.cell_x);
            i16_(o.cell_y);
            u8_(direction(o));
            // Records count from 1. The building goes into the map by name, and a number outside
            // the table gives an empty name instead of a read past its end.
            const bool typed = f && f->building_record >= 1 && f->building_record <= building_res.count;
            text(typed ? building_res.get(f->building_record)->name : "", kNameWidth);
            i16_(f ? f->storeys_above : 0);
            i16_(f ? f->group_id : 0);
            i16_(f ? f->view_rating : 0);
            u8_(f ? f->firm_type : 0);
            u8_(f ? f->cuisine_class : 0);
            u8_(f ? f->second_class : 0);
            u8_(0);
            const bool named = f && f->rest_name_id >= 1 && f->rest_name_id <= restaurant_name_res.count;
            text(named ? restaurant_name_res.get(f->rest_name_id)->name : "", kNameWidth);
            out.append(size_t(kFolderWidth), '\0');
            text(f && f->is_ai_owned() ? rule_hooks.firm_script_name(*f) : "", kScriptWidth);
        });
    }

    void decors() {
        // A decor without its info is left out of the count as well as the records, because the
        // writer below uses the info untested.
        const auto placed = [](i32 id) -> const Decor* {
            const Decor* d = decor_array.get(id);
            return d && d->info ? d : nullptr;
        };
        list_records(City::DECORS, false, placed, [&](const Decor& d) {
            const DecorInfo* info = d.info;
            text(info->folder, kFolderWidth);
            text(info->name, kModelWidth);
            const bool has_shadow = info->shadow_index >= 1 && info->shadow_index <= shadow_res.count;
            text(has_shadow ? shadow_res.get(info->shadow_index)->name : "", kShortText);
            f32(info->shadow_width);
            f32(info->shadow_depth);
            for (const float f : {d.x, d.y, d.z, d.heading, d.decor_scale}) f32(f);
            // The count tells how long the record is: 341 bytes, and 66 more for each override, so
            // three overrides make 539.
            i16_(d.override_count);
            for (i32 k = d.override_count; k >= 1; --k) {
                text(d.get_texture_override(k)->material, kNameWidth);
                text(d.get_texture_override(k)->texture, kNameWidth);
            }
        });
    }

    void water() {
        const i32 n = city.list_count(City::WATER);
        i32_(n);
        // Each water entry takes its 32 bytes as zeros, so three entries make a section of 4 + 96
        // = 100 bytes.
        out.append(size_t(n) * kWaterBytes, '\0');
    }

    void street_lights() {
        const auto light = [](i32 id) { return static_cast<const StreetLight*>(street_light_array.get(id)); };
        list_records(City::STREET_LIGHTS, false, light, [&](const StreetLight& s) {
            for (const float f : {s.x, s.y, s.z, s.heading}) f32(f);
            const bool typed = s.light_type >= 1 && s.light_type <= street_light_res.count;
            text(typed ? street_light_res.get(s.light_type)->name : "", kNameWidth);
        });
    }

    void city_boxes() {
        const auto box = [](i32 id) { return static_cast<const CityBox*>(city_box_array.get_box(id)); };
        list_records(City::CITY_BOXES, false, box, [&](const CityBox& b) {
            for (const float f : {b.box.min.x, b.box.min.y, b.box.min.z, b.box.max.x, b.box.max.y, b.box.max.z}) f32(f);
        });
    }

    // The occupiers of the city of one type, from the highest id down,
    // behind their count.
    template <class Write>
    void occupiers(u8 type, Write write_record) {
        // One test serves both the count and the writing pass, so the two agree. It goes through
        // the whole occupier array, not a list of the city, hence the check on the city's id.
        const auto ours = [&](i32 id) {
            Occupier* o = occupier_array.get_occupier(id);
            return o && o->city == city.id && o->type == type ? o : nullptr;
        };
        i32 n = 0;
        for (i32 id = occupier_array.count(); id >= 1; --id) n += ours(id) ? 1 : 0;
        i32_(n);
        for (i32 id = occupier_array.count(); id >= 1; --id)
            if (Occupier* o = ours(id)) write_record(*o);
    }
    static u8 direction(const Occupier& o) {
        ByteAngle a;
        a.set_radians(o.angle_x);
        return u8(a.get_direction());
    }

    void dummy_buildings() {
        occupiers(Occupier::BUILDING, [&](Occupier& o) {
            // As with the firms, a missing building still fills its whole record, 57 bytes.
            const Building* b = o.as_building();
            i16_(o.cell_x);
            i16_(o.cell_y);
            u8_(direction(o));
            const bool typed = b && b->building_record >= 1 && b->building_record <= building_res.count;
            text(typed ? building_res.get(b->building_record)->name : "", kNameWidth);
            i16_(b ? b->storeys : 0);
            f32(b ? b->land_cost : 0.0f);
            i16_(b ? b->sale_state : 0);
            i16_(b ? b->view_rating : 0);
            // Buildings carry no name of their own.
            text("", kShortText);
        });
    }

    void empty_spaces() {
        occupiers(Occupier::EMPTY_SPACE, [&](Occupier& o) {
            const OccupierEmptySpace* e = o.as_empty_space();
            i16_(o.cell_x);
            i16_(o.cell_y);
            u8_(e ? e->sale_state : 0);
            // The plot's key bytes: its footprint.
            u8_(u32(o.footprint_width()));
            u8_(u32(o.footprint_height()));
            u8_(direction(o));
            i16_(e ? e->view_rating : 0);
        });
    }

    void walker_emitters() {
        const auto emitter = [](i32 id) { return static_cast<const WalkerEmitter*>(walker_emitter_array.get(id)); };
        list_records(City::WALKER_EMITTERS, true, emitter, [&](const WalkerEmitter& e) {
            f32(e.x);
            f32(e.y);
            i32_(e.capacity_weight);
            // A kind without a letter reads back as residential.
            const bool lettered =
                e.emitter_type >= WalkerEmitter::COMMERCIAL && e.emitter_type <= WalkerEmitter::TOURIST;
            // Kinds count from 1 and the letters from 0, so kind 3 takes index 2, 's'. The range
            // test keeps the index inside the string.
            u8_(u8(lettered ? kEmitterLetters[e.emitter_type - 1] : 'r'));
        });
    }

    void place_buildings() {
        // The city is matched by address here, so a copy of the City object would find none of its
        // place buildings.
        const auto building = [this](i32 id) -> const PlaceBuilding* {
            const Occupier* o = occupier_array.get_occupier(id);
            return o && o->get_city() == &city ? const_cast<Occupier*>(o)->as_place_building() : nullptr;
        };
        list_records(City::PLACE_BUILDINGS, true, building, [&](const PlaceBuilding& b) {
            i16_(b.cell_x);
            i16_(b.cell_y);
            u8_(direction(b));
            u8_(b.mode);
            const PlaceInfo* info = b.info();
            text(info ? info->name : "", kNameWidth);
            const Place* place = b.get_place();
            // The flag says whether the rest of the record follows. Without a place the record
            // ends here at 40 bytes; with one it has 303, plus 33 for a name and 261 for an arena,
            // each behind a flag of its own.
            u8_(place ? 1 : 0);
            if (!place) return;
            text(place->script_name, kFolderWidth);
            const PlaceNameInfo* name = place->place_name ? place_name_res.get(place->place_name) : nullptr;
            u8_(name ? 1 : 0);
            if (name) text(name->name, kNameWidth);
            u8_(place->has_arenas() ? 1 : 0);
            if (place->has_arenas()) text(place->arena_name, kFolderWidth);
        });
    }

    void bound_planes() {
        const i32 n = city.list_count(City::CAMERA_PLANES);
        i16_(n);
        // Planes are fetched by their position in the list, not through an id, and take 16 bytes
        // each.
        for (i32 i = n; i >= 1; --i) {
            const D3DXPLANE* p = city.get_camera_bound_plane(i);
            for (const float f : {p->a, p->b, p->c, p->d}) f32(f);
        }
    }

    const CityFile& entry;
    const City& city;
    std::string out;
};

}  // namespace

// Replaces whatever the entry held before, so a map loaded from another version is saved as the
// newest one.
void CityFile::set_header(const City& city) {
    kind = kKindWithSize;
    version = kNewestVersion;
    width = city.width;
    height = city.height;
}

void CityFile::write(const City& city) {
    // The header must be set first, since the writer copies its opening fields from this entry.
    set_header(city);
    if (!misc.dir_exists("CITY\\")) plat::create_folder("CITY");
    // The image is complete in memory before the file on disk is touched.
    const std::string image = CityFileWriter(*this, city).write();
    replace_file(path, image.data(), i32(image.size()));
}
