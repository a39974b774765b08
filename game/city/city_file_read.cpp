// Reading a city map file into a city. Each version from 1 to 33 holds a
// subset of the thirteen sections, always in the same order, each in the
// form that version wrote; the reader of a section takes the version's form.
// The whole file is read into memory first and every field is taken through
// one bounded cursor, so a file cut short or counting more records than it
// holds ends with a message naming it instead of a read past its end.
// Only the terrain heights, city boxes, walker emitters, camera planes (and
// in older files street lights) reach the city, each by its load flag; decor
// records enter their types in the decor type table but place nothing.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/math/vector.h"
#include "game/city/city.h"
#include "game/city/city_box.h"
#include "game/city/city_file.h"
#include "game/city/decor.h"
#include "game/city/game_view_hooks.h"
#include "game/city/walker_emitter.h"
#include "game/roads/street_light.h"
#include "game/state/panel_hooks.h"

namespace {

// The first version holding each section, or its newer form.
constexpr i32 kDecorsFrom = 2, kLandTexturesFrom = 9, kWaterFrom = 11, kBoxesFrom = 13, kDummiesFrom = 15,
              kEmptySpacesFrom = 16, kEmittersFrom = 20, kEmitterKindFrom = 22, kPlaceBuildingsFrom = 23,
              kPlanesFrom = 32;
constexpr i32 kLandPaletteFrom = 25, kRoadNameFrom = 16, kRoadFlagFrom = 7, kDecorFolderFrom = 4,
              kDecorWideFolderFrom = 5, kDecorOverridesFrom = 6, kDecorShadowFrom = 31, kPlaceArenasFrom = 24,
              kPlaceNameFrom = 26, kPlaceDirectionFrom = 30, kProgressDummiesFrom = 22, kProgressFirmsFrom = 30;

// Field widths of the file.
constexpr i32 kFolderWidth = 261, kModelWidth = 41, kShortText = 9, kNameWidth = 33;
constexpr i32 kPlacementBytes = 20, kOverrideBytes = 66, kWaterBytes = 32, kBoxValues = 6, kPlaneValues = 4;
constexpr i32 kRoadBytes = 8, kRoadExtraBytes = 16, kStreetLightBytes = 49, kOldStreetLightBytes = 12;
constexpr i32 kEmitterBytes = 12;
// The street light that the older forms make: heading 0, type 1.
constexpr i16 kOldStreetLightType = 1;

i32 dummy_building_bytes(i32 v) { return v == 15 ? 50 : v <= 19 ? 61 : v == 21 ? 55 : 57; }

i32 dummy_firm_bytes(i32 v) {
    static const i32 by_version[] = {44, 53, 107, 368, 368, 368, 368, 370, 370, 370, 370, 370, 338, 341, 358};
    return v < kProgressFirmsFrom ? by_version[v - kDummiesFrom] : 359;
}

void report_to_loading_screen(const char* text) { panels().loading_step(text); }

// A decor folder or model name from a file may only name a model under the
// model folder: no absolute path, no way up, no wildcard of the folder scan.
bool safe_decor_folder(const char* folder) {
    if (!folder[0]) return true;  // the default decor folder
    if (strncasecmp(folder, "MODEL\\", 6) != 0) return false;
    return !std::strstr(folder, "..") && !std::strpbrk(folder, ":/*?");
}

bool safe_model_name(const char* name) { return !std::strstr(name, "..") && !std::strpbrk(name, "\\/:*?"); }

class CityFileReader {
public:
    CityFileReader(CityFile& entry_, City& city_, u32 flags_, const u8* data_, i32 size_)
        : entry(entry_), city(city_), flags(flags_ & ~u32(CityFile::LOAD_DECORS)), data(data_), size(size_) {}

    // The bytes the sections took.
    i32 read() {
        if (!header()) return at;
        const i32 v = entry.version;
        terrain();
        if (v >= kLandTexturesFrom) land_textures();
        roads();
        if (v >= kDecorsFrom) decors();
        if (v >= kWaterFrom) {
            water();
            street_lights();
        }
        if (v >= kBoxesFrom) city_boxes();
        if (v >= kDummiesFrom) {
            dummy_buildings();
            dummy_firms();
        }
        if (v >= kEmptySpacesFrom) empty_spaces();
        if (v >= kEmittersFrom) walker_emitters();
        if (v >= kPlaceBuildingsFrom) place_buildings();
        if (v >= kPlanesFrom) bound_planes();
        return at;
    }

private:
    // ---- the cursor ----------------------------------------------------------
    // Whether `bytes` more are there; a file cut short ends the program. Should
    // the report return (one already in progress), the cursor goes to the end
    // and every later field reads as zeros.
    bool need(i64 bytes) {
        if (bytes >= 0 && bytes <= i64(size - at)) return true;
        error.fatal("The city map file %s is cut short: it ends at byte %d, inside its data.", entry.path, size);
        at = size;
        return false;
    }
    // `bytes` (at most a text field's width) from the cursor.
    const u8* take(i32 bytes) {
        static const u8 kZeros[kFolderWidth] = {};
        if (!need(bytes)) return kZeros;
        const u8* p = data + at;
        at += bytes;
        return p;
    }
    void skip(i64 bytes) {
        if (need(bytes)) at += i32(bytes);
    }
    u8 u8_() { return *take(1); }
    i16 i16_() {
        const u8* p = take(2);
        return i16(u16(p[0] | p[1] << 8));
    }
    i32 i32_() {
        const u8* p = take(4);
        return i32(u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24);
    }
    float f32() {
        const u32 bits = u32(i32_());
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // A text field of `width` bytes into `out` (as wide), cut at its width.
    void text(char* out, i32 width) {
        std::memcpy(out, take(width), size_t(width));
        out[width - 1] = 0;
    }
    // A record count; refused when even records of the smallest size would
    // not fit in the bytes left. A negative count holds no records.
    i32 count(i32 n, i32 least_record_bytes, const char* what) {
        if (n <= 0) return 0;
        if (i64(n) * least_record_bytes <= i64(size - at)) return n;
        error.fatal("The city map file %s counts %d %s, more than its %d bytes left can hold.", entry.path, n, what,
                    size - at);
        return 0;
    }

    // ---- progress ------------------------------------------------------------
    // A section of n records reports every n/10 records, then as often as it
    // takes to have reported the full number of steps.
    class Progress {
    public:
        Progress(const char* text_, i64 n) : text(text_), every(n / 10) {}
        void record(i64 done) {
            if (every > 0 && done % every == 0) step(text);
        }
        void finish(const char* closing_text) {
            while (steps < CityFile::kProgressSteps) step(closing_text);
        }
        void finish() { finish(text); }

    private:
        void step(const char* t) {
            ++steps;
            CityFile::progress_hook(t);
        }
        const char* text;
        i64 every;
        i32 steps = 0;
    };

    // ---- sections ------------------------------------------------------------
    bool header() {
        entry.kind = i16_();
        entry.version = i16_();
        if (entry.version < 1 || entry.version > CityFile::kNewestVersion) {
            error.fatal("The city map file %s has version %d; only versions 1 to %d can be read.", entry.path,
                        entry.version, CityFile::kNewestVersion);
            return false;
        }
        if (entry.kind != CityFile::kKindWithSize) return true;
        entry.width = i16_();
        entry.height = i16_();
        if (entry.width >= 0 && entry.height >= 0) return true;
        error.fatal("The city map file %s has a size of %d x %d cells.", entry.path, entry.width, entry.height);
        return false;
    }

    i64 point_count() const { return (i64(entry.width) + 1) * (i64(entry.height) + 1); }

    void terrain() {
        const i64 points = point_count();
        Progress progress("Load Terrain", (i64(entry.width) + 1) * entry.height);
        bool read_heights = flags & CityFile::LOAD_TERRAIN;
        if (read_heights && (entry.width != city.width || entry.height != city.height || !city.terrain_grid)) {
            error.message(
                "The terrain of the city map file %s is %d x %d cells, its city %d x %d: its heights are "
                "not read.",
                entry.path, entry.width, entry.height, city.width, city.height);
            read_heights = false;
        }
        if (!read_heights) {
            skip(points * 4);
            progress.finish();
            return;
        }
        if (!need(points * 4)) return;
        i64 done = 0;
        for (i32 x = entry.width; x >= 0; --x)
            for (i32 y = entry.height; y >= 0; --y) {
                city.cell(x, y)->height = f32();
                progress.record(++done);
            }
        progress.finish();
    }

    void land_textures() {
        const i32 v = entry.version;
        const i64 points = point_count();
        // The older forms name a texture per cell or point and are passed.
        if (v == kLandTexturesFrom) return skip(i64(entry.width) * entry.height * 37);
        if (v <= 11) return skip(points * 37);
        if (v <= 13) return skip(points * 41);
        if (v < kLandPaletteFrom) return skip(points * 83);
        const i32 palette = u8_();
        skip(i64(palette) * 41);
        skip(points * 3);
        Progress("Load Land Texture", 0).finish();
    }

    void roads() {
        const i32 v = entry.version;
        const i32 n = count(i16_(), kRoadBytes + (v >= kRoadFlagFrom ? 2 : 0), "roads");
        const bool progress_shown = v >= kRoadNameFrom;
        Progress progress("Load Road", n);
        for (i32 i = 1; i <= n; ++i) {
            skip(kRoadBytes);
            if (v >= kRoadNameFrom) skip(kShortText);
            if (v >= kRoadFlagFrom && i16_() != 0) skip(kRoadExtraBytes);
            if (progress_shown) progress.record(i);
        }
        if (progress_shown) progress.finish();
    }

    i32 least_decor_bytes() const {
        const i32 v = entry.version;
        if (v == kDecorsFrom) return 22;
        const i32 names = v == 3 ? 21 : v == 4 ? 51 + 31 : kFolderWidth + kModelWidth;
        const i32 shadow = v >= kDecorShadowFrom ? kShortText + 8 : 0;
        return names + shadow + kPlacementBytes + (v >= kDecorOverridesFrom ? 2 : 0);
    }

    void decors() {
        const i32 v = entry.version;
        const i32 n = count(i32_(), least_decor_bytes(), "decors");
        if (v == kDecorsFrom) {
            skip(i64(n) * 22);
            error.message("Your CityFile is outdated. Decors are not loaded.");
            return;
        }
        const bool progress_shown = v >= kDecorShadowFrom;
        remaps.clear();
        Progress progress("Load Decor", n);
        for (i32 i = 1; i <= n; ++i) {
            decor_record();
            if (progress_shown) progress.record(i);
        }
        if (progress_shown) progress.finish();
        remaps.clear();
    }

    // One decor record: its type is found (and entered in the type table);
    // the decor itself is never placed by a read, so the rest is passed.
    void decor_record() {
        const i32 v = entry.version;
        char folder[kFolderWidth] = {}, name[kModelWidth] = {};
        if (v == 3) {
            text(name, 21);
        } else if (v < kDecorWideFolderFrom) {
            text(folder, 51);
            text(name, 31);
        } else {
            text(folder, kFolderWidth);
            text(name, kModelWidth);
        }
        resolve_decor_type(folder, name, v >= kDecorFolderFrom);
        if (v >= kDecorShadowFrom) skip(kShortText + 8);
        skip(kPlacementBytes);
        if (v < kDecorOverridesFrom) return;
        const i32 overrides = count(i16_(), kOverrideBytes, "texture overrides");
        skip(i64(overrides) * kOverrideBytes);
    }

    // The last loaded type of that name in any folder: the oldest records
    // carry no folder.
    static DecorInfo* find_by_name(const char* name) {
        for (i32 i = decor_info_array.count; i >= 1; --i)
            if (strcasecmp(decor_info_array.get(i)->name, name) == 0) return decor_info_array.get(i);
        return nullptr;
    }

    void resolve_decor_type(const char* folder, const char* name, bool has_folder) {
        if (!safe_decor_folder(folder) || !safe_model_name(name)) {
            error.message(
                "The city map file %s names the decor model \"%s%s\" outside the model folder; the decor "
                "is skipped.",
                entry.path, folder, name);
            return;
        }
        if (!name[0]) return;  // an empty record names no type
        DecorInfo* info = has_folder ? decor_info_array.find(name, folder) : find_by_name(name);
        if (!info && has_folder) info = decor_info_array.find_or_load(name, folder, 1);
        if (!info) info = decor_info_array.find_or_load(name, "", 1);
        if (info) return;
        for (auto r = remaps.rbegin(); r != remaps.rend(); ++r)
            if (!strcasecmp(r->old_folder.c_str(), folder) && !strcasecmp(r->old_name.c_str(), name)) {
                if (decor_info_array.find(r->new_name.c_str(), r->new_folder.c_str())) return;
                break;
            }
        if (ask_for_model(folder, name)) return;
        error.message(
            "The city map file %s names the decor model \"%s%s\", which is found nowhere; the decor is "
            "skipped.",
            entry.path, folder, name);
    }

    // The user picks the missing model's file; later records naming the
    // same model in this section take the same file without asking.
    bool ask_for_model(const char* folder, const char* name) {
        static char initial_folder[DecorInfo::kFolderSize];
        if (!initial_folder[0]) std::snprintf(initial_folder, sizeof initial_folder, "%s", DecorInfo::kDefaultFolder);
        char path[File::kMaxPath + 1];
        if (!game_views.open_file({.filter_text = "SMO (*.SMO)",
                                   .pattern = "*.SMO",
                                   .folder = initial_folder,
                                   .title = "(^_^) File not exist, please select a new SMO / BDM (^_^)"},
                                  path))
            return false;
        const char* file = path + std::strlen(initial_folder);
        const char* dot = std::strrchr(file, '.');
        const std::string base(file, dot ? size_t(dot - file) : std::strlen(file));
        DecorInfo* picked = decor_info_array.find_or_load(base.c_str(), initial_folder, 1);
        if (!picked) return false;
        remaps.push_back({folder, name, picked->folder, picked->name});
        return true;
    }

    void water() {
        const i32 n = count(i32_(), kWaterBytes, "water objects");
        Progress progress("Load Water", n);
        for (i32 i = 1; i <= n; ++i) {
            skip(kWaterBytes);
            progress.record(i);
        }
        progress.finish();
    }

    void street_lights() {
        const bool old_form = entry.version < CityFile::kNewestVersion;
        const i32 bytes = old_form ? kOldStreetLightBytes : kStreetLightBytes;
        const i32 n = count(i32_(), bytes, "street lights");
        Progress progress("Load Street Light", n);
        for (i32 i = 1; i <= n; ++i) {
            if (old_form && (flags & CityFile::LOAD_STREET_LIGHTS)) {
                const D3DVECTOR at{f32(), f32(), f32()};
                StreetLight* light = street_light_array.get(street_light_array.add(city.id));
                if (light) light->set_placement(at, 0.0f, kOldStreetLightType);
            } else {
                skip(bytes);
            }
            progress.record(i);
        }
        progress.finish();
    }

    void city_boxes() {
        const i32 n = count(i32_(), kBoxValues * 4, "city boxes");
        Progress progress("Load City Box", n);
        for (i32 i = 1; i <= n; ++i) {
            if (flags & CityFile::LOAD_CITY_BOXES) {
                Box3 box;
                box.min = {f32(), f32(), f32()};
                box.max = {f32(), f32(), f32()};
                city_box_array.add(city.id, box);
            } else {
                skip(kBoxValues * 4);
            }
            progress.record(i);
        }
        progress.finish();
    }

    // Records no reader uses, passed by their size; the newest forms report.
    void pass_records(i32 bytes, bool progress_shown, const char* text_, const char* what) {
        const i32 n = count(i32_(), bytes, what);
        skip(i64(n) * bytes);
        if (!progress_shown) return;
        Progress progress(text_, n);
        for (i32 i = 1; i <= n; ++i) progress.record(i);
        progress.finish();
    }
    void dummy_buildings() {
        const i32 v = entry.version;
        pass_records(dummy_building_bytes(v), v >= kProgressDummiesFrom, "Load Dummy Building", "buildings");
    }
    void dummy_firms() {
        const i32 v = entry.version;
        pass_records(dummy_firm_bytes(v), v >= kProgressFirmsFrom, "Load Dummy Firm", "firms");
    }
    void empty_spaces() {
        const i32 v = entry.version;
        pass_records(v < kProgressDummiesFrom ? 8 : 10, v >= kProgressDummiesFrom, "Load Empty Space", "empty spaces");
    }

    void walker_emitters() {
        const bool has_kind = entry.version >= kEmitterKindFrom;
        const i32 n = count(i16_(), kEmitterBytes + (has_kind ? 1 : 0), "walker emitters");
        Progress progress("Load Water Emitter", n);
        for (i32 i = 1; i <= n; ++i) {
            const float x = f32(), y = f32();
            const i32 weight = i32_();
            const u8 letter = has_kind ? u8_() : 0;
            if (flags & CityFile::LOAD_WALKER_EMITTERS) {
                WalkerEmitter* e = walker_emitter_array.get(walker_emitter_array.add(city.id, x, y));
                // A negative weight would turn the residents' shares around.
                e->capacity_weight = weight > 0 ? weight : 0;
                if (has_kind) e->emitter_type = emitter_type_of(letter);
            }
            if (has_kind) progress.record(i);
        }
        if (has_kind) progress.finish();
    }

    static u8 emitter_type_of(u8 letter) {
        switch (letter) {
        case 'c': return WalkerEmitter::COMMERCIAL;
        case 'f': return WalkerEmitter::FACTORY;
        case 's': return WalkerEmitter::SHOPPING;
        case 't': return WalkerEmitter::TOURIST;
        default: return WalkerEmitter::RESIDENTIAL;
        }
    }

    void place_buildings() {
        const i32 v = entry.version;
        const bool newest_form = v >= kPlaceDirectionFrom;
        const i32 fixed = 4 + (newest_form ? 1 : 0) + 1 + kNameWidth + 1;
        const i32 n = count(i16_(), fixed, "place buildings");
        Progress progress("Load Place Building", n);
        for (i32 i = 1; i <= n; ++i) {
            skip(fixed - 1);
            if (u8_() == 1) {
                skip(kFolderWidth);  // the place's script
                if (v >= kPlaceNameFrom && u8_() == 1) skip(kNameWidth);
                if (v >= kPlaceArenasFrom && u8_() == 1) skip(kFolderWidth);
            }
            if (newest_form) progress.record(i);
        }
        if (newest_form) progress.finish("Load Place Bulding");
    }

    void bound_planes() {
        const i32 n = count(i16_(), kPlaneValues * 4, "camera planes");
        const bool apply = flags & CityFile::LOAD_BOUND_PLANES;
        DynArray& planes = city.lists[City::CAMERA_PLANES];
        if (apply)
            for (i32 i = planes.count; i >= 1; --i) planes.remove(i);
        for (i32 i = 1; i <= n; ++i) {
            if (!apply) {
                skip(kPlaneValues * 4);
                continue;
            }
            D3DXPLANE plane;
            plane.a = f32();
            plane.b = f32();
            plane.c = f32();
            plane.d = f32();
            planes.append(&plane);
        }
    }

    // The models the user picked for missing ones, for this decor section.
    struct Remap {
        std::string old_folder, old_name, new_folder, new_name;
    };
    std::vector<Remap> remaps;
    CityFile& entry;
    City& city;
    const u32 flags;
    const u8* data;
    const i32 size;
    i32 at = 0;
};

}  // namespace

CityFile::ProgressHook CityFile::progress_hook = report_to_loading_screen;

i32 CityFile::read_image(const u8* bytes, i32 byte_count, City& city, u32 flags) {
    return CityFileReader(*this, city, flags, bytes, byte_count).read();
}

void CityFile::read(City& city, u32 flags) {
    File file;
    file.open(path, true, false);  // a missing file ends the program, naming it
    const i32 byte_count = i32(file.size());
    u8* bytes = static_cast<u8*>(MEM_ALLOC(byte_count > 0 ? byte_count : 1));
    if (byte_count > 0 && !file.read_whole(bytes, byte_count))
        error.fatal("The city map file %s cannot be read.", path);
    file.close();
    read_image(bytes, byte_count, city, flags);
    MEM_DEL(bytes);
}
