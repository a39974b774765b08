#pragma once
// Exterior upgrades (FUPGRADE): the models a building carries on its facade
// and roof, per firm type and footprint, with their prices and the score each
// adds to a restaurant's view rating. Buildings draw only through them. The
// table is cached in RESOURCE\UPITEM.BIN: a 19-byte header, one 130-byte
// block per record, then the per-firm-type score totals.
#include "engine/base/types.h"

class ActorDef;

constexpr i32 UPGRADE_LINKS = 5;

// Storey kinds; a first-floor upgrade is not given to a one-storey building.
enum UpgradeStorey : i16 { UPGRADE_STOREY_OTHER = 0, UPGRADE_GROUND = 1, UPGRADE_FIRST_FLOOR = 2, UPGRADE_ROOF = 3 };

struct FirmUpgradeItemInfo {
    // The block the cache holds, field by field.
    i16 id;
    char code[13];
    char model_name[21];
    char description[49];
    i16 firm_type;  // -1 when the code names none
    i16 storey_kind;
    u8 floor_linked;
    i16 default_level;   // 0: a new building of its kind carries it
    float value;         // its price
    i16 building_code1;  // the footprint width it fits
    i16 building_code2;  // and depth
    i16 score;           // 0..100
    i16 replaced;        // the upgrade this one replaces
    i16 links[UPGRADE_LINKS];
    i32 texture_effect;
    ActorDef* model;
    u32 last_use;
    u32 last_drawn;

    // Null when the model file is nowhere.
    ActorDef* get_model();
    void stamp_drawn();
    // The daily upkeep: the value times MAINTAIN MAINCON2.
    float get_upkeep() const;
    // Frees the model once every stamp set is 10 s old.
    void release_model();
    void free_model();
};

class FirmUpgradeItemRes {
public:
    static constexpr i32 kBlockSize = 130;
    static constexpr i32 kHeaderSize = 19;
    static constexpr i32 kTickRecords = 30;
    static constexpr u32 kReleaseMs = 10000;
    static constexpr const char* kBinPath = "RESOURCE\\UPITEM.BIN";

    FirmUpgradeItemRes() = default;
    ~FirmUpgradeItemRes() { deinit(); }
    FirmUpgradeItemRes(const FirmUpgradeItemRes&) = delete;
    FirmUpgradeItemRes& operator=(const FirmUpgradeItemRes&) = delete;

    void init();
    void deinit();
    FirmUpgradeItemInfo* get(i32 n) const { return n >= 1 && n <= count ? &records[n - 1] : nullptr; }
    // Ignoring case; 0 when none.
    i16 find_by_code(const char* code) const;
    i16 find_by_model(const char* model) const;
    void process();

    void load_tables();
    // The cache is used when it exists, REGENBIN.SYS does not, STD.SET opens
    // and the cache is not older than STD.SET.
    bool is_bin_valid() const;
    void read_bin();
    // Through a temporary file and a rename; nothing where the folder will
    // not take the temporary file.
    void write_bin() const;
    // The cache's bytes for this table.
    void bin_image(u8* out, i32 size) const;
    i32 bin_size() const;

    FirmUpgradeItemInfo* records = nullptr;
    i16 count = 0;
    i32* totals = nullptr;  // score totals per firm type
    i32 total_count = 0;
    u8 loaded = 0;
    i32 cursor = 0;
};

extern FirmUpgradeItemRes firm_upgrade_item_res;
