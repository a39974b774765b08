#pragma once
// The player's custom staff appearances: USERDATA\HEADBODY\HEADBODY.RES pairs
// a body model with a head model (their files beside it) and gives each pair
// a person's name, a job and a gender. The model tables turn the entries into
// body and head models, and the animation table keeps its custom-appearance
// records only while the file exists. The editing operations serve an editor
// of appearances; the game itself only reads the file.
//
// File (little-endian): "MHBR", u16 version 1, i16 entry count, then 82-byte
// entries: body name 20, head name 20, job code 8, gender letter 1, person's
// name 31, campaign flag 1, free-play flag 1; texts NUL-filled.
#include "engine/base/types.h"

struct HeadBodyEntry {
    i16 number;  // 1-based position
    char body_name[21];
    char head_name[21];
    u8 job;     // number in the job table, 0 when it lacks the code
    u8 gender;  // 'M' male, anything else female
    char person_name[32];
    u8 campaign_flag;   // may be offered while a campaign runs
    u8 free_play_flag;  // may be offered while none runs
    i16 body_model;     // filled in by the model tables
    i16 head_model;
    char job_code[9];  // as the file stores it, written back by save
};

class ModelHeadBodyRes {
public:
    static constexpr const char* kFolder = "USERDATA\\HEADBODY";
    static constexpr const char* kPath = "USERDATA\\HEADBODY\\HEADBODY.RES";
    static constexpr const char* kMagic = "MHBR";
    static constexpr i32 kVersion = 1;
    static constexpr i32 kHeaderSize = 8;
    static constexpr i32 kEntrySize = 82;
    static constexpr i32 kNameWidth = 20, kJobWidth = 8, kPersonWidth = 31;
    static constexpr i32 kHeadAt = 20, kJobAt = 40, kGenderAt = 48, kPersonAt = 49, kCampaignAt = 80, kFreePlayAt = 81;

    ModelHeadBodyRes() = default;
    ~ModelHeadBodyRes() { deinit(); }
    ModelHeadBodyRes(const ModelHeadBodyRes&) = delete;
    ModelHeadBodyRes& operator=(const ModelHeadBodyRes&) = delete;

    // The file exists and is not a folder; reads nothing.
    static bool exists();

    void init();
    void deinit();
    // A missing file, a wrong magic or version leave no entries. The count is
    // bounded by the entries the file holds; an entry whose body or head name
    // could leave the HEADBODY folder is dropped, the file's name logged.
    void load();
    // Writes the file through a temporary file beside it.
    bool save();

    void add(const char* body, const char* head, const char* person, i32 job, u8 campaign_flag, u8 free_play_flag,
             u8 gender);
    // Removes entry n (1..count); deletes the file when none is left.
    void remove(i32 n);
    bool contains(const char* body, const char* head, i32 job) const;
    // An entry other than `except` uses the name as its head (part 1) or
    // body (part 2) name, ignoring case.
    bool name_in_use(i32 except, i32 part, const char* name) const;

    HeadBodyEntry* get(i32 n) const { return n >= 1 && n <= count ? &entries[n - 1] : nullptr; }

    // A model name taken from the user's file is used in file names under
    // USERDATA\HEADBODY\: it must not hold a folder separator or "..".
    static bool safe_model_name(const char* name);

    u8 loaded = 0;
    HeadBodyEntry* entries = nullptr;
    i16 count = 0;

private:
    void free_entries();
};

extern ModelHeadBodyRes model_head_body_res;
