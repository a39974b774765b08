#pragma once
// The tips: short help texts the game hands out one at a time while the
// player plays, at the interval of the game-play key "TIPRANGE" of section
// "TIPS". The texts and their types come from the tables TIPS and TIPSTYPE;
// the tips handed out are kept in `tips_array`, which the tips browser reads
// (and marks read) and which the saved game stores. No tip comes while a
// tutorial lesson runs.
//
// Tip type 2 marks tips for campaign games only and type 3 tips for games
// outside a campaign (types are row positions in TIPSTYPE); a tip's
// minimum stage counts only in a campaign.
#include "engine/base/dyn_array.h"
#include "engine/base/record_pool.h"
#include "engine/base/types.h"

struct TipType {
    i16 index;  // 1-based row
    char code[9];
    char name[65];
};

struct Tip {
    i16 index;      // 1-based row
    i16 type;       // 1-based in the types, 0 when its code names none
    i16 min_stage;  // the campaign stage from which it may come
    char text[201];
};

// A tip handed out: its slot in the array, its tip, whether the player has
// read it and when it came (ms). Saved as 9 bytes.
struct TipRecord {
    i16 id;
    i16 tip;
    u8 read;
    u32 time;
};

class TipsRes {
public:
    static constexpr i32 kCampaignOnlyType = 2, kOutsideCampaignType = 3;

    TipsRes() = default;
    ~TipsRes() { deinit(); }
    TipsRes(const TipsRes&) = delete;
    TipsRes& operator=(const TipsRes&) = delete;

    // Reads TIPSTYPE, then TIPS, from the open game set; once.
    void init();
    void deinit();
    // The first type with exactly that code; 0 when none.
    i32 find_type(const char* code) const;
    const Tip* get_tip(i32 n) const { return n >= 1 && n <= tip_count ? &tips[n - 1] : nullptr; }
    const TipType* get_type(i32 n) const { return n >= 1 && n <= type_count ? &types[n - 1] : nullptr; }

    TipType* types = nullptr;
    Tip* tips = nullptr;
    i16 tip_count = 0;
    i16 type_count = 0;
    u8 loaded = 0;
};

class TipsArray {
public:
    static constexpr i32 kGrowStep = 100;
    static constexpr i32 kRecordBytes = 9;

    TipsArray();
    ~TipsArray() { clear(); }
    TipsArray(const TipsArray&) = delete;
    TipsArray& operator=(const TipsArray&) = delete;

    // The interval from the game-play table; the last check at 0; the
    // records and list room for every tip of the tables.
    void init();
    // Keeps every record for the next tips; the array empties.
    void clear();
    // The per-tick step: at most one tip per interval, none before play
    // has started or while a lesson runs.
    void process();
    // The tip that would come now; 0 when none fits.
    i32 next_tip() const;
    // The slot of the new record of tip `tip`.
    i32 add(i32 tip);
    // The slot holding that tip; 0 when none.
    i32 find_tip(i32 tip) const;
    // The unread record that came last; 0 when none.
    i32 newest_unread() const;
    TipRecord* get(i32 slot) const;
    i32 slot_count() const { return list.count; }

    // A loaded record into the next slot; false (the record not taken) when
    // that slot is not `slot`.
    bool add_loaded(TipRecord* record, i32 slot);
    // After a load: the last check is taken to be the newest tip's time, so
    // the next tip comes an interval after it, as in the game that was saved.
    void resume_after_load();

    DynArrayB list;  // TipRecord pointers; removed records leave empty slots
    u32 interval_ms = 0;
    u32 last_ms = 0;

private:
    // A tip comes from the tick: its record is taken from blocks kept ahead
    // when the game starts (one for each tip: every tip comes at most once a
    // game), and a record of a game that is cleared, loaded ones too, is
    // kept for the next.
    KeptBlocks spare{i32(sizeof(TipRecord))};
};

extern TipsRes tips_res;
extern TipsArray tips_array;
