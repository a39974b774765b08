#pragma once
// Scenarios and campaigns: RESOURCE\CAMPAIGN1.RES and CAMPAIGN2.RES hold the
// scenario texts of the two campaigns (records "SCENARIO1", "SCENARIO2" ...),
// parsed at loading. A scenario gives its start date, time limit, event
// script, the cities, places, restaurants and recipes it starts with, the
// first view, and its win and lose conditions.
//
// Scenario text, line by line (CR LF; a line keeps at most 999 characters):
//   Title: <title>
//   Start: year, month, day, hour, minute     (year -1: keep the date)
//   Months: <months allowed>
//   Script: <event script file>
//   Visitors: <scripted visitor chance>
//   two lines skipped
//   description lines up to "<end>"
//   seven sections (cities, places, restaurants, recipes, first view, win
//   and lose conditions): two lines skipped, entries, "<end>". Entries are
//   "key = value"; conditions are "kind <op> target, second, restaurant,
//   factor" with <op> one of "+", "-", "=".
#include "engine/base/res_lx.h"
#include "engine/base/types.h"

struct ScenarioEntry {
    char* key;
    char* value;  // null for none
    i16 number;   // cities: the CITY record of the key
};

struct ScenarioList {
    i32 count;
    ScenarioEntry* entries;

    const ScenarioEntry* get(i32 n) const { return n >= 1 && n <= count ? &entries[n - 1] : nullptr; }
};

struct ScenarioCondition {
    u8 kind;  // the ECOND record of the kind name, 0 when none
    i8 op;    // 1 "+", -1 "-", 0 "="
    float target;
    float second;
    i16 restaurant;  // in restaurant_name_res, 0 when blank
    float factor;
    char kind_name[33];
};

struct ScenarioConditions {
    i16 count;
    ScenarioCondition* conditions;

    const ScenarioCondition* get(i32 n) const { return n >= 1 && n <= count ? &conditions[n - 1] : nullptr; }
};

class ScenarioInfo {
public:
    static constexpr i32 kLineMax = 999;

    enum Section { CITIES, PLACES, RESTAURANTS, RECIPES, FIRST_VIEW, SECTION_COUNT };

    ScenarioInfo() = default;
    ~ScenarioInfo() { free(); }
    ScenarioInfo(const ScenarioInfo&) = delete;
    ScenarioInfo& operator=(const ScenarioInfo&) = delete;

    void parse(const char* text, i32 length);
    void free();
    void set_number(i16 n) { number = n; }

    // Parts of a condition line.
    static void parse_condition(const char* line, ScenarioCondition& out);

    i16 number = 0;
    char title[65] = {};
    i32 year = 0, month = 0, day = 0, hour = 0, minute = 0;
    i32 months_allowed = 0;
    char* description = nullptr;
    char event_script[261] = {};
    i16 visitor_chance = 0;
    ScenarioList lists[SECTION_COUNT] = {};
    ScenarioConditions win = {};
    ScenarioConditions lose = {};
};

class ScenaRes : public ResLX {
public:
    ~ScenaRes() { deinit(); }

    void init();
    void load_once(const char* path);
    void load(const char* path);
    void deinit();
    void close();
    ScenarioInfo* get(i32 n) const { return n >= 1 && n <= scenario_count ? &scenarios[n - 1] : nullptr; }

    i32 scenario_count = 0;
    ScenarioInfo* scenarios = nullptr;
    u8 loaded = 0;
};

class CmpgnRes {
public:
    static constexpr i32 kCampaignCount = 2;

    CmpgnRes() = default;
    ~CmpgnRes() { deinit(); }
    CmpgnRes(const CmpgnRes&) = delete;
    CmpgnRes& operator=(const CmpgnRes&) = delete;

    // Loads once; a missing campaign file is fatal.
    void init();
    void deinit();
    ScenaRes* get(i32 c) const { return c >= 1 && c <= count ? &campaigns[c - 1] : nullptr; }
    ScenaRes* current_campaign() const;
    ScenarioInfo* current_scenario() const;

    i16 count = 0;
    ScenaRes* campaigns = nullptr;
    u8 loaded = 0;
};

extern CmpgnRes campaign_res;
