// RESOURCE\RECIPE.BIN: the loaded recipe table as one binary image, so that
// a later start can skip reading the tables. The file has no header of its
// own: the table's counts, the cuisine classes and types, then each recipe's
// block and its ingredient rows, classes and types. It is derived data: it
// is made only when the marker GENBIN.SYS asks, through a temporary file,
// and not at all where the folder cannot be written; an image whose counts
// do not fit its bytes is not used (the tables are read instead).
#include <cstring>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/file_replace.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/res/bin_image.h"
#include "game/res/recipe_res.h"

namespace {

// Three pointer slots of 4 bytes and four 16-bit numbers: 3 * 4 + 4 * 2 = 20.
constexpr i32 kHeaderBytes = 20;
// Bytes in the image, not sizeof of the structs. An ingredient row, for one, is three 16-bit
// numbers, three 4-byte values and a 16-bit flag, 6 + 12 + 2 = 20. read_bin() checks sizes with
// these, so a field added to bin_image() must change them too.
constexpr i32 kClassBytes = 26, kTypeBytes = 38, kRecipeBytes = 267, kRowBytes = 20;
// Pointers mean nothing in a later run, so their slots are written as zeros and skipped on
// reading.
constexpr i32 kPointerBytes = 4;

void put(std::vector<u8>& out, const void* p, size_t n) {
    const u8* b = static_cast<const u8*>(p);
    out.insert(out.end(), b, b + n);
}
// Low byte first, whatever the machine's own order: 300 is stored as 44, 1. Only the low 16 bits
// of v are kept.
void put16(std::vector<u8>& out, i32 v) {
    out.push_back(u8(v));
    out.push_back(u8(v >> 8));
}
void put32(std::vector<u8>& out, u32 v) {
    for (i32 i = 0; i < 4; ++i) out.push_back(u8(v >> (8 * i)));
}
void put_f32(std::vector<u8>& out, float f) {
    u32 bits;
    // Copies the bit pattern, so a float comes back exactly as it was saved.
    std::memcpy(&bits, &f, 4);
    put32(out, bits);
}
// Writes all the slots, used or not, which keeps a recipe's block at a fixed length. read_steps()
// must take the same fields in the same order.
void put_steps(std::vector<u8>& out, const CookingStep* steps) {
    for (i32 s = 0; s < RECIPE_STEP_MAX; ++s) {
        put16(out, steps[s].method);
        put16(out, steps[s].value);
        put16(out, steps[s].minutes);
    }
}

void read_steps(BinImageIn& in, CookingStep* s) {
    for (i32 i = 0; i < RECIPE_STEP_MAX; ++i) {
        s[i].method = in.i16_();
        s[i].value = in.i16_();
        s[i].minutes = in.i16_();
    }
}

}  // namespace

bool RecipeRes::is_bin_valid() {
    if (!misc.file_exists(kBinPath) || misc.file_exists(kRegenMarker) || !misc.file_exists(kGameSetPath)) return false;
    // An equal file time still counts as valid; when the comparison goes against the cache, load()
    // reads the tables again.
    return misc.compare_file_time(kBinPath, kGameSetPath) >= 0;
}

std::vector<u8> RecipeRes::bin_image() const {
    std::vector<u8> out;
    // The order from here on is the file format: read_bin() takes the fields back one by one, so
    // both methods must change together.
    for (i32 i = 0; i < 3; ++i) put32(out, 0);
    put16(out, count);
    put16(out, class_count);
    put16(out, type_count);
    put16(out, trim_cursor);
    for (i32 i = 0; i < class_count; ++i) {
        const CuisineClass& c = cuisine_classes[i];
        put16(out, c.id);
        put(out, c.code, sizeof c.code);
        put(out, c.name, sizeof c.name);
    }
    for (i32 i = 0; i < type_count; ++i) {
        const CuisineType& t = cuisine_types[i];
        put16(out, t.id);
        put(out, t.code, sizeof t.code);
        put(out, t.name, sizeof t.name);
        put16(out, t.min_dishes);
        put16(out, t.max_per_section);
        put16(out, t.max_on_menu);
    }
    for (i32 i = 0; i < count; ++i) {
        const RecipeInfo& r = recipes[i];
        put16(out, r.id);
        put(out, r.code, sizeof r.code);
        put(out, r.eng_name, sizeof r.eng_name);
        put(out, r.name, sizeof r.name);
        // Stands for the one-character empty text of the recipe; read_bin() skips it.
        out.push_back(0);
        put16(out, r.base_rating);
        put_f32(out, r.standard_price);
        out.push_back(r.sandbox_start);
        out.push_back(r.on_plate);
        put32(out, 0);                                                      // the code's pointer
        for (i32 v = 0; v < 2 * RECIPE_MODEL_VARIANTS; ++v) put32(out, 0);  // models and their times
        put16(out, r.main_step_count);
        put_steps(out, r.main_steps);
        put16(out, r.step_count);
        put_steps(out, r.steps);
        put16(out, r.eating_order);
        put16(out, r.eating_minutes);
        put16(out, r.grade);
        out.push_back(r.grade_fixed);
        // A zero pointer slot comes before each of the three list counts. The lists themselves
        // follow after the block, in the same order as the counts.
        put32(out, 0);
        put16(out, r.ingredient_count);
        put32(out, 0);
        put16(out, r.class_count);
        put32(out, 0);
        put16(out, r.type_count);
        for (i32 k = 0; k < r.ingredient_count; ++k) {
            const RecipeIngredient& g = r.ingredients[k];
            put16(out, g.row);
            put16(out, g.recipe);
            put16(out, g.ingredient);
            put_f32(out, g.amount);
            put32(out, u32(g.fixed_importance));
            // Saved after load_grades() has run, so importances worked out there need not be
            // computed again after a cached start; a negative value still means not computed.
            put_f32(out, g.computed_importance);
            put16(out, g.optional);
        }
        for (i32 k = 0; k < r.class_count; ++k) put16(out, r.classes[k]);
        for (i32 k = 0; k < r.type_count; ++k) put16(out, r.types[k]);
    }
    return out;
}

bool RecipeRes::write_bin(const char* path) const {
    const std::vector<u8> image = bin_image();
    FileReplace replace;
    // The image goes to the temporary path and takes the place of the real file only in commit(),
    // so a failure before that returns false without replacing the file. load() ignores the
    // result, as its tables are already in memory.
    if (!replace.prepare(path) || !replace.file.try_create(replace.temp_path(), false)) return false;
    if (!replace.file.write(image.data(), i32(image.size()))) return false;
    return replace.commit();
}

bool RecipeRes::read_bin(const u8* data, i32 size) {
    // Empties the table first, so after a failure the caller can go on to read the tables from a
    // clean start.
    free();
    if (size < kHeaderBytes) return false;
    BinImageIn in{data, size};
    in.take(3 * kPointerBytes);
    const i16 r_count = in.i16_(), c_count = in.i16_(), t_count = in.i16_();
    const i16 cursor = in.i16_();
    // Checked before anything is allocated, and in 64 bits so that large counts cannot overflow.
    // One class, one type and two recipes need 26 + 38 + 2 * 267 = 598 bytes after the header.
    if (!in.ok || r_count < 0 || c_count < 0 || t_count < 0 ||
        i64(c_count) * kClassBytes + i64(t_count) * kTypeBytes + i64(r_count) * kRecipeBytes > size - in.at)
        return false;
    // Set after free(), which puts the cursor back to 1.
    trim_cursor = cursor;
    if (c_count) cuisine_classes = static_cast<CuisineClass*>(MEM_ALLOC_ZERO(c_count * i32(sizeof(CuisineClass))));
    if (t_count) cuisine_types = static_cast<CuisineType*>(MEM_ALLOC_ZERO(t_count * i32(sizeof(CuisineType))));
    // Zeroed memory leaves the list and model pointers null, so free() can release a recipe that
    // was only partly read.
    if (r_count) recipes = static_cast<RecipeInfo*>(MEM_ALLOC_ZERO(r_count * i32(sizeof(RecipeInfo))));
    class_count = c_count;
    type_count = t_count;
    for (i32 i = 0; i < c_count; ++i) {
        CuisineClass& c = cuisine_classes[i];
        c.id = in.i16_();
        in.text(c.code, sizeof c.code);
        in.text(c.name, sizeof c.name);
    }
    for (i32 i = 0; i < t_count; ++i) {
        CuisineType& t = cuisine_types[i];
        t.id = in.i16_();
        in.text(t.code, sizeof t.code);
        in.text(t.name, sizeof t.name);
        t.min_dishes = in.i16_();
        t.max_per_section = in.i16_();
        t.max_on_menu = in.i16_();
    }
    for (i32 i = 0; i < r_count && in.ok; ++i) {
        RecipeInfo& r = recipes[i];
        count = i16(i + 1);  // what free() releases, should the image end here
        r.id = in.i16_();
        in.text(r.code, sizeof r.code);
        in.text(r.eng_name, sizeof r.eng_name);
        in.text(r.name, sizeof r.name);
        in.take(1);
        r.base_rating = in.i16_();
        r.standard_price = in.f32();
        r.sandbox_start = in.u8_();
        r.on_plate = in.u8_();
        // Skips the code's pointer, the models and their times, 4 * (1 + 2 * 4) = 36 bytes; the
        // models are loaded on request.
        in.take(kPointerBytes * (1 + 2 * RECIPE_MODEL_VARIANTS));
        r.main_step_count = in.i16_();
        read_steps(in, r.main_steps);
        r.step_count = in.i16_();
        read_steps(in, r.steps);
        r.eating_order = in.i16_();
        r.eating_minutes = in.i16_();
        r.grade = in.i16_();
        r.grade_fixed = in.u8_();
        in.take(kPointerBytes);
        const i16 rows = in.i16_();
        in.take(kPointerBytes);
        const i16 classes = in.i16_();
        in.take(kPointerBytes);
        const i16 types = in.i16_();
        // The three lists must fit in the bytes that are left before memory is taken for them.
        // Rows 3, classes 1 and types 2 need 60 + 2 + 4 = 66 bytes. A negative count is taken as 0
        // here and skipped below.
        if (!in.ok ||
            i64(rows > 0 ? rows : 0) * kRowBytes + 2 * i64(classes > 0 ? classes : 0) + 2 * i64(types > 0 ? types : 0) >
                size - in.at) {
            in.ok = false;
            break;
        }
        if (rows > 0) {
            r.ingredients = static_cast<RecipeIngredient*>(MEM_ALLOC_ZERO(rows * i32(sizeof(RecipeIngredient))));
            // Set only once the array exists, so the count and the pointer agree if the read is
            // given up later.
            r.ingredient_count = rows;
            for (i32 k = 0; k < rows; ++k) {
                RecipeIngredient& g = r.ingredients[k];
                g.row = in.i16_();
                g.recipe = in.i16_();
                g.ingredient = in.i16_();
                g.amount = in.f32();
                g.fixed_importance = i32(in.u32_());
                g.computed_importance = in.f32();
                g.optional = in.i16_();
            }
        }
        if (classes > 0) {
            r.classes = static_cast<i16*>(MEM_ALLOC(classes * i32(sizeof(i16))));
            r.class_count = classes;
            for (i32 k = 0; k < classes; ++k) r.classes[k] = in.i16_();
        }
        if (types > 0) {
            r.types = static_cast<i16*>(MEM_ALLOC(types * i32(sizeof(i16))));
            r.type_count = types;
            for (i32 k = 0; k < types; ++k) r.types[k] = in.i16_();
        }
    }
    if (!in.ok) {
        // Drops whatever was read so far, so a failed image leaves no half-filled table.
        free();
        return false;
    }
    return true;
}

bool RecipeRes::read_bin_file(const char* path) {
    std::vector<u8> image;
    // A file that cannot be read is passed over here without a message; one that was read but does
    // not fit is reported below.
    if (!read_bin_image(path, &image)) return false;
    if (read_bin(image.data(), i32(image.size()))) return true;
    error.message("The recipe cache %s does not fit its counts; the recipe tables are read instead.", path);
    return false;
}
