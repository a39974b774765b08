/*
 * Turns the text records of the campaign containers into scenario objects held in memory.
 * CmpgnRes::init builds one ScenaRes per campaign; each opens its container, makes a ScenarioInfo
 * for every record number and passes the matching text to parse. Parsing goes by position through
 * one LineReader, so header lines and sections have to be consumed in file order, skipped lines
 * included. Texts and lists are heap blocks owned by the ScenarioInfo, so nothing parsed points
 * back into the container, which is closed after loading.
 */
#include "game/res/scenario_res.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/res/city_res.h"
#include "game/res/end_cond_res.h"
#include "game/res/table_hooks.h"
#include "game/res/name_tables.h"
#include "game/res/table_reader.h"

namespace {

constexpr const char* kEnd = "<end>";

// Lines of a scenario text: up to each LF, the CR before it dropped when
// there is one, at most 999 characters kept.
class LineReader {
public:
    LineReader(const char* text, i32 length) : p(text), end(text + (length > 0 ? length : 0)) {}

    // At the end of the text the line becomes empty, so callers that ignore the result read ""
    // rather than the previous line. A last line without LF still counts as a line.
    bool next() {
        if (p >= end) {
            line[0] = 0;
            return false;
        }
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = lf ? lf : end;
        i32 n = i32(stop - p);
        if (n > 0 && p[n - 1] == '\r') --n;
        const i32 kept = n < ScenarioInfo::kLineMax ? n : ScenarioInfo::kLineMax;
        std::memcpy(line, p, size_t(kept));
        line[kept] = 0;
        // Steps past the whole line even when only its first 999 characters were kept, so the
        // excess never shows up as a line of its own.
        p = lf ? lf + 1 : end;
        return true;
    }

    char line[ScenarioInfo::kLineMax + 1];

private:
    const char* p;
    const char* end;
};

void trim(char* text) {
    misc.rtrim(text);
    misc.ltrim(text);
}

// The text behind the line's first colon, trimmed; null without a colon.
char* after_colon(char* line) {
    char* colon = std::strchr(line, ':');
    if (!colon) return nullptr;
    trim(colon + 1);
    return colon + 1;
}

char* copy_text(const char* text) {
    const size_t n = std::strlen(text);
    char* copy = static_cast<char*>(MEM_ALLOC(n + 1));
    std::memcpy(copy, text, n + 1);
    return copy;
}

bool is_end(const char* line) { return equal_ignoring_case(line, kEnd); }

void free_list(ScenarioList& list) {
    for (i32 i = 0; i < list.count; ++i) {
        if (list.entries[i].key) MEM_DEL(list.entries[i].key);
        if (list.entries[i].value) MEM_DEL(list.entries[i].value);
    }
    if (list.entries) MEM_DEL(list.entries);
    list = ScenarioList{};
}

template <class T>
T* grow_one(T* array, i32 count) {
    // Room for exactly one more element, zeroed. The block may move, so the caller has to store
    // the returned pointer and drop pointers into the old one.
    T* grown = static_cast<T*>(array ? MEM_RESIZE(array, size_t(count + 1) * sizeof(T)) : MEM_ALLOC(sizeof(T)));
    std::memset(&grown[count], 0, sizeof(T));
    return grown;
}

// Cities keep an empty value; the other sections store an empty one as none.
void read_entries(LineReader& in, ScenarioList& list, bool keep_empty, bool cities) {
    in.next();
    in.next();
    while (in.next() && !is_end(in.line)) {
        // Only the first "=" splits: "a = b = c" gives key "a" and value "b = c". Without one,
        // value points at the terminator and is empty.
        char* eq = std::strchr(in.line, '=');
        if (eq) *eq = 0;
        char* value = eq ? eq + 1 : in.line + std::strlen(in.line);
        trim(in.line);
        trim(value);
        list.entries = grow_one(list.entries, list.count);
        ScenarioEntry& e = list.entries[list.count++];
        e.key = copy_text(in.line);
        e.value = keep_empty || *value ? copy_text(value) : nullptr;
        if (cities) e.number = i16(city_res.find(e.key));
    }
}

void read_conditions(LineReader& in, ScenarioConditions& list) {
    in.next();
    in.next();
    while (in.next() && !is_end(in.line)) {
        list.conditions = grow_one(list.conditions, list.count);
        ScenarioInfo::parse_condition(in.line, list.conditions[list.count++]);
    }
}

}  // namespace

// For "Guests + 500, 2, Roma, 1.5" op is 1, kind_name "Guests", target 500, second 2, restaurant
// the number found for "Roma" and factor 1.5. Fields left out at the end become 0.
void ScenarioInfo::parse_condition(const char* source, ScenarioCondition& out) {
    char line[kLineMax + 1];
    std::snprintf(line, sizeof line, "%s", source);
    out = ScenarioCondition{};
    char* op = std::strchr(line, '+');
    out.op = 1;
    if (!op) {
        op = std::strchr(line, '-');
        out.op = -1;
    }
    if (!op) {
        op = std::strchr(line, '=');
        out.op = 0;
    }
    // The commas split the line whatever the operator.
    char* commas[3] = {};
    char* c = line;
    // Stepping c past each comma found makes the next search start behind it; after three commas
    // the rest of the line belongs to the last field.
    for (i32 i = 0; i < 3 && (c = std::strchr(c, ',')); ++i, ++c) commas[i] = c;
    char target[kLineMax + 1] = "";
    if (op) {
        char* stop = commas[0] && commas[0] > op ? commas[0] : line + std::strlen(line);
        std::snprintf(target, sizeof target, "%.*s", int(stop - op - 1), op + 1);
    }
    char parts[3][kLineMax + 1] = {"", "", ""};
    for (i32 i = 0; i < 3; ++i) {
        if (!commas[i]) break;
        const char* from = commas[i] + 1;
        const char* to = i < 2 && commas[i + 1] ? commas[i + 1] : from + std::strlen(from);
        std::snprintf(parts[i], sizeof parts[i], "%.*s", int(to - from), from);
        trim(parts[i]);
    }
    // Cutting the line here has to wait until the target is copied: with no comma, the target's
    // end is measured from the length of the whole line.
    char* kind_end = op ? op : commas[0] ? commas[0] : line + std::strlen(line);
    *kind_end = 0;
    trim(line);
    trim(target);
    std::snprintf(out.kind_name, sizeof out.kind_name, "%.32s", line);
    // Looked up by the stored name, so a kind name is compared after being cut to 32 characters.
    out.kind = u8(end_cond_res.find_by_name(out.kind_name));
    out.target = float(std::atof(target));
    out.second = float(std::atof(parts[0]));
    out.restaurant = parts[1][0] ? i16(restaurant_name_res.find(parts[1])) : 0;
    out.factor = float(std::atof(parts[2]));
}

// Expects a new or freed object, since entries are appended to the lists and description is simply
// overwritten. Header lines are taken by position and the word before the colon is not checked; a
// line without a colon leaves its field unchanged.
void ScenarioInfo::parse(const char* text, i32 length) {
    LineReader in(text, length);
    char* v;
    in.next();
    if ((v = after_colon(in.line))) std::snprintf(title, sizeof title, "%.64s", v);
    in.next();
    if ((v = after_colon(in.line))) {
        i32* fields[5] = {&year, &month, &day, &hour, &minute};
        // Each number ends at its comma. "Start: 1950, 3, 1" sets year, month and day, then v
        // turns null and hour and minute keep their values.
        for (i32 i = 0; i < 5 && v; ++i) {
            *fields[i] = std::atoi(v);
            v = std::strchr(v, ',');
            if (v) ++v;
        }
    }
    in.next();
    if ((v = after_colon(in.line))) months_allowed = std::atoi(v);
    in.next();
    if ((v = after_colon(in.line))) std::snprintf(event_script, sizeof event_script, "%.260s", v);
    in.next();
    if ((v = after_colon(in.line))) visitor_chance = i16(std::atoi(v));
    in.next();
    in.next();

    // The description: its lines, each with a line feed, runs of spaces made one.
    size_t size = 0;
    char* desc = nullptr;
    while (in.next() && !is_end(in.line)) {
        const size_t n = std::strlen(in.line);
        // The two extra bytes are the line feed and the terminator; size leaves out the
        // terminator, so the next line overwrites it. "Hello" then "Bye" allocates 7 bytes, then
        // 11, and ends with size 10.
        desc = static_cast<char*>(desc ? MEM_RESIZE(desc, size + n + 2) : MEM_ALLOC(n + 2));
        std::memcpy(desc + size, in.line, n);
        desc[size + n] = '\n';
        size += n + 1;
        desc[size] = 0;
    }
    if (!desc) desc = copy_text("");
    misc.collapse_spaces(desc, i32(size));
    description = desc;

    read_entries(in, lists[CITIES], true, true);
    // Runs in enum order, so the Section values have to stay in the order the sections have in the
    // text.
    for (i32 s = PLACES; s < SECTION_COUNT; ++s) read_entries(in, lists[s], false, false);
    read_conditions(in, win);
    read_conditions(in, lose);
}

// Pointers and counts are reset as they are freed, so the destructor can follow an explicit call
// without freeing twice. The header fields keep their values.
void ScenarioInfo::free() {
    if (description) MEM_DEL(description);
    description = nullptr;
    for (ScenarioList& list : lists) free_list(list);
    for (ScenarioConditions* c : {&win, &lose}) {
        if (c->conditions) MEM_DEL(c->conditions);
        *c = ScenarioConditions{};
    }
}

// Forgets the scenarios without freeing them, so it belongs on a new object or after deinit.
void ScenaRes::init() {
    scenario_count = 0;
    scenarios = nullptr;
    loaded = 0;
}

void ScenaRes::load_once(const char* path) {
    if (loaded) return;
    load(path);
    loaded = 1;
}

void ScenaRes::load(const char* path) {
    open(path, true, false);
    scenario_count = count;
    scenarios = static_cast<ScenarioInfo*>(TableReader::alloc_records(path, count, sizeof(ScenarioInfo)));
    for (i32 n = 1; n <= scenario_count; ++n) {
        // The block is raw memory, so each object is constructed in place, before the lookup that
        // may skip it; deinit runs a destructor on every one.
        ScenarioInfo* s = new (&scenarios[n - 1]) ScenarioInfo();
        s->set_number(i16(n));
        char name[40];
        std::snprintf(name, sizeof name, "SCENARIO%s", misc.format_number(n, 1));
        const i32 k = find(name);
        if (!k) continue;  // a container without that record leaves the scenario empty
        const u8* bytes = read(k);
        s->parse(reinterpret_cast<const char*>(bytes), item_size(k));
    }
    // The base close is named on purpose: ScenaRes::close would also free the scenarios just
    // parsed.
    ResLX::close();
}

void ScenaRes::deinit() {
    // Testing the pointer too covers a direct call of load, which leaves loaded at 0.
    if (!loaded && !scenarios) return;
    for (i32 i = 0; i < scenario_count; ++i) scenarios[i].~ScenarioInfo();
    if (scenarios) MEM_DEL(scenarios);
    scenarios = nullptr;
    scenario_count = 0;
    loaded = 0;
}

void ScenaRes::close() {
    deinit();
    ResLX::close();
}

void CmpgnRes::init() {
    if (loaded) return;
    count = kCampaignCount;
    campaigns = static_cast<ScenaRes*>(MEM_ALLOC(sizeof(ScenaRes) * kCampaignCount));
    for (i32 c = 0; c < kCampaignCount; ++c) new (&campaigns[c]) ScenaRes();
    for (i32 c = kCampaignCount; c >= 1; --c) {
        char path[40];
        std::snprintf(path, sizeof path, "RESOURCE\\CAMPAIGN%d.RES", c);
        campaigns[c - 1].init();
        campaigns[c - 1].load_once(path);
    }
    loaded = 1;
}

void CmpgnRes::deinit() {
    if (!loaded) return;
    for (i32 c = count; c >= 1; --c) campaigns[c - 1].~ScenaRes();
    MEM_DEL(campaigns);
    campaigns = nullptr;
    count = 0;
    loaded = 0;
}

// Null when the game type is outside 1 to count, which includes any time before init, when count
// is 0.
ScenaRes* CmpgnRes::current_campaign() const { return get(played_game_type()); }

ScenarioInfo* CmpgnRes::current_scenario() const {
    ScenaRes* campaign = current_campaign();
    return campaign ? campaign->get(played_scenario_number()) : nullptr;
}
