/*
 * Holds the board of a tile puzzle (cells, runs of cells of one type, goal and collection counts
 * per ingredient) and loads its levels. Opening a level starts with reset(true); load_level then
 * fills the cells and lists from text, and validate checks them and derives the column ends and
 * goal totals. Errors met while parsing wait in invalid_reason, which validate reads before its
 * own checks. A level that cannot be loaded or fails validation gives way to the default level
 * after a message. Cells and runs ask the global tile_game which ingredient ids are valid.
 */
#include "game/tutorial/tile_game.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/res/game_play.h"
#include "game/res/ingred_res.h"
#include "game/res/script_res.h"

namespace {

// Indexed by Section, so the two orders must match; NONE follows the last header and doubles as
// their count.
constexpr const char* kHeaders[] = {"[LEVEL]", "[MAP]",       "[TILETYPE]", "[OPTIONAL]",
                                    "[GOAL]",  "[TIMELIMIT]", "[TOOL]",     "[TUTORIAL]"};
enum Section { LEVEL, MAP, TILETYPE, OPTIONAL, GOAL, TIMELIMIT, TOOL, TUTORIAL, NONE };

// Compares only the header's own length, so text after the closing bracket is ignored.
Section section_of(const char* line) {
    for (i32 s = 0; s < NONE; ++s)
        if (!std::strncmp(line, kHeaders[s], std::strlen(kHeaders[s]))) return Section(s);
    return NONE;
}

bool starts_with_header(const char* line, Section s) {
    return !std::strncmp(line, kHeaders[s], std::strlen(kHeaders[s]));
}

// An optional sign and the digits after it; anything else reads as 0.
i32 read_int(const char* text) { return std::atoi(text); }
float read_real(const char* text) { return std::strtof(text, nullptr); }

}  // namespace

// ---- cells and runs ---------------------------------------------------------------------------------------------

void TileGameCell::init(i32 r, i32 c, char kind) {
    // Drops the type, column-end marks and rects of an earlier level, which set_kind alone would
    // leave in place.
    clear();
    row = r;
    col = c;
    set_kind(kind);
}

void TileGameCell::set_kind(char kind) {
    // These values describe an ordinary cell and each case changes only what differs. Both 'x' and
    // '-' are out of play, but '-' stays visible.
    active = visible = 1;
    passage = optional = 0;
    layers = 0;
    switch (kind) {
    case 'x':
    case 'X': active = visible = 0; break;
    case '#': passage = 1; break;
    case 'o':
    case 'O': optional = 1; break;
    case '-': active = 0; break;
    default:
        // Digits up to 3 are the layer count itself: '2' gives 2 layers, '7' gives 1, and any
        // other unlisted character leaves 0.
        if (kind >= '0' && kind <= '3')
            layers = kind - '0';
        else if (kind >= '4' && kind <= '9')
            layers = 1;
    }
}

bool TileGameCell::set_layers(i32 n) {
    if (n < 0 || n > 3) return false;
    layers = n;
    // An accepted count, even 0, also brings a hidden or inactive cell into play.
    active = visible = 1;
    return true;
}

bool TileGameCell::set_type(i32 id) {
    // Id 0 empties the cell; any other unknown id is refused and the old type stays.
    if (id != 0 && !tile_game.is_valid_ingredient(id)) return false;
    type = id;
    return true;
}

bool TileGameCell::is_tile() const { return active && !is_empty() && !optional && tile_game.is_valid_ingredient(type); }

void TileGameCell::clear() { *this = TileGameCell{}; }

void TileGameCell::clear_content() {
    // Cells out of play are left untouched, rects included.
    if (!active) return;
    type = 0;
    layers = 0;
    optional = 0;
    snap_home();
}

void TileGameCell::set_home_rect(i32 x1, i32 y1, i32 x2, i32 y2) {
    home_rect[0] = x1;
    home_rect[1] = y1;
    home_rect[2] = x2;
    home_rect[3] = y2;
}

void TileGameCell::set_rect(const i32 rect[4], bool set_current, bool set_target) {
    for (i32 k = 0; k < 4; ++k) {
        if (set_current) current_rect[k] = rect[k];
        if (set_target) target_rect[k] = rect[k];
    }
}

// Puts the cell back at its home rect and fills the target with -1, so a target set earlier is
// gone.
void TileGameCell::snap_home() {
    for (i32 k = 0; k < 4; ++k) {
        current_rect[k] = home_rect[k];
        target_rect[k] = -1;
    }
}

void TileGameCell::set_popup(i32 points) {
    popup_points = points;
    popup_timer = 50;
    // Zero or negative points still restart the timer but show nothing.
    popup_on = points > 0;
}

TileGameRun::TileGameRun() {
    for (i32 k = 0; k < kMaxCells; ++k) rows[k] = cols[k] = -1;
}

// Old positions stay in rows and cols; contains reads only the first count of them, so they no
// longer matter.
void TileGameRun::clear() {
    count = 0;
    type = 0;
}

void TileGameRun::set_type(i32 id) {
    if (tile_game.is_valid_ingredient(id)) type = id;
}

bool TileGameRun::contains(i32 row, i32 col) const {
    for (i32 k = 0; k < count; ++k)
        if (rows[k] == row && cols[k] == col) return true;
    return false;
}

i32 TileGameRun::add(i32 row, i32 col) {
    // A position off the board gives null and is refused like any unfit cell. The run's type must
    // be set beforehand, since a cell of another type is not taken. The answer is the new count, 1
    // for the first cell, so 0 can only mean refused.
    const TileGameCell* c = tile_game.cell(row, col);
    if (!c || !c->active || !c->visible || c->passage || c->type != type || contains(row, col) || count >= kMaxCells)
        return 0;
    rows[count] = row;
    cols[count] = col;
    return ++count;
}

// ---- the constants ------------------------------------------------------------------------------------------

TileGameConstants TileGame::constants;

void TileGame::read_constants() {
    GamePlaySection* section = game_play_res.find_section("TILEGAME");
    const auto value = [section](const char* key) {
        // A missing section or key reads as 0, so every constant gets a value even from an
        // incomplete resource.
        const GamePlayKey* k = section ? game_play_res.find_key(section, key) : nullptr;
        return k ? read_int(k->value) : 0;
    };
    TileGameConstants& c = constants;
    c.optional_percent = value("OP_PERC");
    c.layer_percent[0] = value("1_PERC");
    c.layer_percent[1] = value("2_PERC");
    c.layer_percent[2] = value("3_PERC");
    c.swap_speed = value("SWAP_SP");
    c.drop_speed = value("DROP_SP");
    c.charge_percent = value("SP_PERC");
    c.clock_bonus_ms = value("SP_TIME");
    c.min_combo = value("MINCOMBO");
    c.match3 = value("MATCH3");
    c.match4_bonus = value("MATCH4_B");
    c.goal_bonus = value("BASIC_B");
    c.optional_points = value("OPT_B");
    c.full_time_points = value("FULLTIME");
}

// ---- the board --------------------------------------------------------------------------------------------------

TileGame::TileGame() {}

TileGameCell* TileGame::cell(i32 row, i32 col) {
    // After a reset both sizes are -1, so every position answers null until a level sets them.
    if (row < 0 || row >= rows || col < 0 || col >= cols) return nullptr;
    return &cells[row][col];
}

i32 TileGame::find_ingredient(const char* code) { return ingred_res.find_ingredient(code); }

i32* TileGame::per_ingredient(const DynArray& list, i32 id) const {
    // The lists have one slot per ingredient, counted from 1 like the ids. Null for an invalid id
    // is what makes goal_of and collected_of answer 0 and add_collected do nothing.
    return is_valid_ingredient(id) ? static_cast<i32*>(list.get(id)) : nullptr;
}

i32 TileGame::goal_of(i32 id) const {
    const i32* v = per_ingredient(goals, id);
    return v ? *v : 0;
}

i32 TileGame::collected_of(i32 id) const {
    const i32* v = per_ingredient(collected, id);
    return v ? *v : 0;
}

void TileGame::add_collected(i32 id, i32 n) {
    if (i32* v = per_ingredient(collected, id)) *v += n;
}

i32 TileGame::tile_type(i32 n) const {
    const i32* v = static_cast<const i32*>(tile_types.get(n));
    return v ? *v : 0;
}

void TileGame::reset(bool keep_lists) {
    rows = cols = -1;
    // Read again at each reset because goals and collected are sized by it below.
    ingredient_count = ingred_res.count;
    level_number = 1;
    for (auto& line : cells)
        for (TileGameCell& c : line) c.clear();
    // Every list is released either way; only keep_lists sets them up again, which loading a level
    // relies on.
    for (DynArray* list : {&goals, &collected, &tile_types, &optional_items, &runs, &collected_optional,
                           &placed_optional, &bottom_cells})
        list->release();
    if (keep_lists) {
        goals.init(sizeof(i32), 16, ingredient_count);
        collected.init(sizeof(i32), 16, ingredient_count);
        // One zeroed slot per ingredient lets goals be written by id instead of appended.
        goals.append_zeroed(ingredient_count);
        collected.append_zeroed(ingredient_count);
        for (DynArray* list : {&tile_types, &optional_items, &collected_optional, &placed_optional})
            list->init(sizeof(i32), 1, 0);
        runs.init(sizeof(TileGameRun), 1, 0);
        bottom_cells.init(sizeof(TileGameCellPos), 1, 0);
    }
    goal_type_count = 0;
    state = 0;
    timer_on = 0;
    time_limit = time_left = pending_time_bonus = 0;
    valid = 0;
    active_cell_count = 0;
    for (i32& v : swap_pair) v = -1;
    swap_orientation = 2;
    start_time = 0;
    started = lost = won = 0;
    for (i32 k = 0; k < kTools; ++k) {
        tool_charge[k] = 0;
        // A level's [TOOL] entries overwrite these in order; a tool without an entry keeps 0.2.
        tool_weight[k] = 0.2f;
    }
    settle_count = combo_count = 0;
    hint[0] = hint[1] = TileGameCellPos{};
    paused = 0;
    elapsed_at_pause = 0;
    score = shown_score = tiles_matched = goal_tiles_matched = 0;
    first_frozen_found = 0;
    first_frozen_col = first_frozen_row = -1;
    for (i32& v : board_extent) v = 0;
    blink_length = 5;
    tutorial = 0;
    // Has to be an empty string and not null, because validate reads its first character.
    invalid_reason = "";
}

void TileGame::extend_time_limit(i32 n) {
    // Each step adds half of the limit as it stood: 60000 becomes 90000 for n = 1 and 120000 for n
    // = 2.
    if (timer_on && n > 0) time_limit = i32(double(time_limit) + double(time_limit) * 0.5 * n);
}

// ---- the level text ---------------------------------------------------------------------------------------------

void TileGame::read_line(const char*& text, i32& left, char* line) {
    // left is tested before each read of *text, because a level read from a file has no zero after
    // its last byte. Line ends are not skipped here, so a blank line comes back empty instead of
    // swallowing the next one.
    while (left > 0 && *text && *text != '\r' && *text != '\n' && std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
        --left;
    }
    i32 n = 0;
    while (left > 0 && *text && *text != '\r' && *text != '\n') {
        // Characters that do not fit are still consumed, so the tail of an overlong line is not
        // taken for a new line.
        if (n < kLineMax - 1) line[n++] = *text;
        ++text;
        --left;
    }
    // CR LF and LF alone both end one line; a lone CR too.
    if (left > 0 && *text == '\r') {
        ++text;
        --left;
        if (left > 0 && *text == '\n') {
            ++text;
            --left;
        }
    } else if (left > 0) {
        // Steps over the LF, or over a zero byte inside the text, so left falls on every call and
        // the loops in load_level end.
        ++text;
        --left;
    }
    line[n] = 0;
    // The comment is cut before the trailing blanks are trimmed, so "abc:3  // note" ends up as
    // "abc:3".
    if (char* comment = std::strstr(line, "//")) *comment = 0;
    n = i32(std::strlen(line));
    while (n > 0 && std::isspace(static_cast<unsigned char>(line[n - 1]))) line[--n] = 0;
}

void TileGame::add_map_row(const char* line, i32& map_rows, char map[kMaxSize][kMaxSize + 1]) {
    // Rows past the tenth, characters past the first row's length and rows
    // shorter than it do not fit the board: the row is cut or padded with
    // places out of play.
    if (map_rows >= kMaxSize) return;
    const i32 length = i32(std::strlen(line));
    // The first row fixes the width: if it has 8 characters, a later row of 6 gets 'x' from column
    // 6 on.
    if (map_rows == 0) cols = length < kMaxSize ? length : kMaxSize;
    for (i32 c = 0; c < kMaxSize; ++c) map[map_rows][c] = c < cols && c < length ? line[c] : 'x';
    map[map_rows][kMaxSize] = 0;
    ++map_rows;
}

// Expects a game fresh from reset(true), since it appends to the lists and sets only what the text
// names. It returns no result; validate has to follow.
void TileGame::load_level(const char* text, i32 size) {
    char line[kLineMax];
    char map[kMaxSize][kMaxSize + 1];
    i32 map_rows = 0, tools = 0;
    const char* at = text;
    i32 left = size;
    while (left > 0) {
        read_line(at, left, line);
        if (!line[0]) continue;
        const Section s = section_of(line);
        // Text outside any section is skipped.
        if (s == NONE) continue;
        // Every line up to the section's own header again is an entry; the
        // end of the text ends an unclosed section.
        while (left > 0) {
            read_line(at, left, line);
            // Only the same header closes a section; a different header met before that is read as
            // an entry.
            if (starts_with_header(line, s)) break;
            if (!line[0]) continue;
            switch (s) {
            case LEVEL: level_number = read_int(line); break;
            case MAP: add_map_row(line, map_rows, map); break;
            case TILETYPE:
            case OPTIONAL: {
                const i32 id = find_ingredient(line);
                // An unknown code makes the level invalid rather than a tile of nothing.
                if (!id) invalid_reason = "unknown ingredient";
                (s == TILETYPE ? tile_types : optional_items).append(&id);
                break;
            }
            case GOAL: {
                const char* colon = std::strchr(line, ':');
                // The buffer below holds kCodeMax characters and the closing zero, so a longer
                // code has to be turned away before the copy.
                if (!colon || colon - line > kCodeMax) {
                    invalid_reason = "bad goal";
                    break;
                }
                char code[kCodeMax + 1];
                std::memcpy(code, line, size_t(colon - line));
                code[colon - line] = 0;
                // A later line for the same ingredient replaces its goal, while a count of 0 or
                // less leaves the goal as it was.
                const i32 id = find_ingredient(code), count = read_int(colon + 1);
                if (!id) {
                    invalid_reason = "unknown ingredient";
                } else if (count > 0) {
                    *per_ingredient(goals, id) = count;
                }
                break;
            }
            case TIMELIMIT:
                // A limit of 0 or less leaves the level untimed.
                if (const i32 ms = read_int(line); ms > 0) {
                    timer_on = 1;
                    time_limit = ms;
                }
                break;
            case TOOL:
                if (tools < kTools) tool_weight[tools++] = read_real(line);
                break;
            case TUTORIAL:
                if (read_int(line) > 0) tutorial = 1;
                break;
            case NONE: break;
            }
        }
    }
    if (map_rows > 0) {
        rows = map_rows;
        // Row 0 is the bottom of the board while the text starts at the top, so the lines are
        // flipped: of three map lines, the third becomes row 0.
        for (i32 r = 0; r < rows; ++r)
            for (i32 c = 0; c < cols; ++c) cells[r][c].init(r, c, map[rows - 1 - r][c]);
    }
}

bool TileGame::validate() {
    valid = 0;
    const auto fail = [this](const char* why) {
        // A reason already recorded is kept, so the message names the first cause.
        if (!*invalid_reason) invalid_reason = why;
        return false;
    };
    // A parse error ends the check at once, however complete the board looks.
    if (*invalid_reason) return false;
    if (rows < 1 || cols < 1) return fail("no map");
    active_cell_count = 0;
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < cols; ++c) {
            const TileGameCell& cell = cells[r][c];
            if (cell.active) ++active_cell_count;
            // The scan runs from row 0 up and from column 0 across, so this keeps the lowest cell
            // with more than one layer, the leftmost in its row.
            if (cell.layers > 1 && !first_frozen_found) {
                first_frozen_found = 1;
                first_frozen_row = r;
                first_frozen_col = c;
            }
        }
    if (active_cell_count < 1) return fail("no cell in play");
    bottom_cells.clear(false);
    for (i32 c = 0; c < cols; ++c) {
        // Finds the lowest and highest cell in play of the column; gaps between them do not
        // matter. With cells in play at rows 2, 3 and 6, row 2 is the bottom and row 6 the top. A
        // lone cell is both, and a column with none gets no entry in bottom_cells.
        i32 low = -1, high = -1;
        for (i32 r = 0; r < rows; ++r)
            if (cells[r][c].active) {
                if (low < 0) low = r;
                high = r;
            }
        if (low < 0) continue;
        cells[high][c].top = 1;
        cells[low][c].bottom = 1;
        const TileGameCellPos pos{low, c};
        bottom_cells.append(&pos);
    }
    if (tile_types.count < kMinTileTypes) return fail("fewer than three tile types");
    i32 goal_sum = 0;
    goal_type_count = 0;
    for (i32 id = 1; id <= ingredient_count; ++id) {
        const i32 goal = goal_of(id);
        if (goal <= 0) continue;
        bool among = false;
        for (i32 k = 1; k <= tile_types.count; ++k) among = among || tile_type(k) == id;
        if (!among) return fail("a goal on an ingredient that is not a tile");
        // Counts distinct ingredients, while goal_sum adds up the tiles they ask for.
        ++goal_type_count;
        goal_sum += goal;
    }
    if (goal_sum < 1) return fail("no goal");
    if (timer_on && time_limit == 0) return fail("no time");
    // Layout waits until every check has passed; without a view the level validates just the same.
    if (view) view->layout_board();
    valid = 1;
    return true;
}

// Appends tile types and writes goals by id, so it must follow reset(true).
void TileGame::load_default_level() {
    rows = cols = kMaxSize;
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < cols; ++c) cells[r][c].init(r, c, '1');
    i32 taken = 0;
    // The first ingredients that have a code and a tile picture.
    for (i32 id = 1; id <= ingredient_count && taken < kDefaultTypes; ++id) {
        const IngredInfo* info = ingred_res.get(id);
        if (!info || !info->code[0] || !info->label[0]) continue;
        tile_types.append(&id);
        *per_ingredient(goals, id) = kDefaultGoal;
        ++taken;
    }
    timer_on = 1;
    time_limit = kDefaultLimit;
    // The result is not passed on: with too few usable ingredients the level simply stays with
    // valid at 0.
    validate();
}

void TileGame::refuse(const char* what, const char* name) {
    // The text has to be built before the reset, which empties invalid_reason. The reset also
    // zeroes state, so it is set again afterwards.
    char message[512];
    std::snprintf(message, sizeof message, "%s %s is not a playable level (%s)! Loading the default map instead!", what,
                  name, invalid_reason);
    msg_box.show(message);
    reset(true);
    state = 1;
    load_default_level();
}

void TileGame::open_level(const char* name) {
    reset(true);
    read_constants();
    state = 1;
    if (!name || !name[0] || !std::strcmp(name, "default")) {
        load_default_level();
        return;
    }
    i32 size = 0;
    const char* text = script_res.get_tile_game_level(name, &size);
    if (!text || size < 1) {
        char message[512];
        std::snprintf(message, sizeof message, "TileGame %s does not exist! Loading the default map instead!", name);
        msg_box.show(message);
        load_default_level();
        return;
    }
    load_level(text, size);
    if (!validate()) refuse("TileGame", name);
}

bool TileGame::is_safe_level_path(const char* path) {
    // Turns away empty paths, paths from the root in either slash form, and anything with a colon,
    // such as a drive letter.
    if (!path || !path[0] || path[0] == '/' || path[0] == '\\' || std::strchr(path, ':')) return false;
    // No component may climb out of the game's folder.
    const char* p = path;
    while (*p) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\') ++end;
        // Only a component of exactly two dots is refused: "maps/../a" fails, "maps/a..b" passes.
        if (end - p == 2 && p[0] == '.' && p[1] == '.') return false;
        p = *end ? end + 1 : end;
    }
    return true;
}

void TileGame::open_level_file(const char* path) {
    reset(true);
    state = 1;
    char message[512];
    // Comes before the first file call, so a refused path never reaches the disk.
    if (!is_safe_level_path(path)) {
        std::snprintf(message, sizeof message, "File %s is outside the game's folder! Loading the default map instead!",
                      path ? path : "");
        msg_box.show(message);
        load_default_level();
        return;
    }
    if (!misc.file_exists(path)) {
        std::snprintf(message, sizeof message, "File %s does not exist! Loading the default map instead!", path);
        msg_box.show(message);
        load_default_level();
        return;
    }
    File file;
    // The size is checked before the buffer is allocated, so kFileMax also caps the memory a level
    // can ask for.
    if (!file.open(path, false, false) || file.size() > kFileMax) {
        std::snprintf(message, sizeof message, "File %s cannot be read as a level! Loading the default map instead!",
                      path);
        msg_box.show(message);
        load_default_level();
        return;
    }
    const u32 size = file.size();
    // An empty file still gets a block of one byte, so the allocation is never asked for zero.
    char* text = static_cast<char*>(MEM_ALLOC(i32(size ? size : 1)));
    const bool read = file.read_whole(text, i32(size));
    file.close();
    if (read) load_level(text, i32(size));
    // load_level copies what it keeps out of the text, so the buffer can go before validate runs.
    MEM_DEL(text);
    // Makes validate fail with this reason; otherwise the empty board would be reported as having
    // no map.
    if (!read) invalid_reason = "unreadable";
    if (!validate()) refuse("File", path);
}
