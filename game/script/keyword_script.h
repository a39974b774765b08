#pragma once
// Keyword-line scripts: texts of lines "[KEY]value", read once and turned into
// values. `ScriptBase` reads the lines; each kind decides what its keys mean.
// A computer company's restaurant is not simulated: `AiRestaurantScript`
// gives it its ratings, figures, exterior upgrades and opening hours, and
// writes them into the firm, its franchise and its company. The scripts live
// in the firm-script archive FSCRIPT.RES. `UnitTaskScript` reads lines of
// unit orders; the game never makes one, the reader is kept for its format.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class Firm;
struct FirmUpgradeItemInfo;

// Whether an exterior upgrade is made for the firm's type and its house's
// footprint.
bool upgrade_fits(const FirmUpgradeItemInfo& u, const Firm& firm);

class ScriptBase {
public:
    // A line is at most this many characters; a longer one goes on as the
    // next line after one skipped character.
    static constexpr i32 kMaxLine = 265;
    // A key longer than this is no key: its line is ignored.
    static constexpr i32 kMaxKey = 11;
    // The longest name a script keeps; a longer one leaves it empty.
    static constexpr i32 kMaxName = 16;

    ScriptBase() = default;
    virtual ~ScriptBase() = default;
    ScriptBase(const ScriptBase&) = delete;
    ScriptBase& operator=(const ScriptBase&) = delete;

    // Reads the named text from the firm-script archive (the archive reports
    // a missing one; the values stay as they are), then keeps the name's last
    // path part without its extension.
    void load(const char* name);
    // Nothing for a null text or a size of 0.
    void parse(const char* text, i32 size);

    virtual void set_name(const char* name) { (void)name; }
    // `length` counts the value's characters plus one.
    virtual void set_value(const char* key, const char* value, i32 length) = 0;
};

class AiRestaurantScript : public ScriptBase {
public:
    static constexpr i32 kKeyCount = 27;

    AiRestaurantScript();
    ~AiRestaurantScript() override { clear_upgrades(); }

    void set_name(const char* name) override;
    void set_value(const char* key, const char* value, i32 length) override;
    // Writes the values into the firm, and recomputes its franchise's and its
    // computer company's figures over their firms. The upgrades are given
    // once per firm.
    void apply(Firm& firm) const;
    void clear_upgrades();

    i32 upgrade_count() const { return upgrades.count; }
    u16 upgrade(i32 n) const;

    char name[kMaxName + 1]{};
    i8 overall_rating = 0;
    i8 food_rating = 0;
    i8 service_rating = 0;
    i16 price_rating = 0;
    i8 environment_rating = 0;
    i8 comfort_rating = 0;
    i8 decoration_rating = 0;
    i8 music_rating = 0;
    i8 view_rating = 0;
    i8 attraction = 0;
    i8 compen = 0;
    i8 satisfaction_rating = 0;
    i16 seat_count = 0;
    float satisfaction = 0;
    i16 employee_count = 0;
    float revenue = 0;
    float expense = 0;
    i16 customer_count = 0;
    i16 recipe_count = 0;
    i16 drink_count = 0;
    float average_seat_occupancy = 0;
    float percour = 0;
    float average_spending = 0;
    float average_profit = 0;
    float opening_minute = 0;
    float closing_minute = 0;

private:
    DynArray upgrades;  // u16 upgrade type ids in firm_upgrade_item_res
};

// One order line of a unit task script.
struct UnitTaskRecord {
    u16 order_id;
    u16 first;
    u16 second;
};

class UnitTaskScript : public ScriptBase {
public:
    static constexpr i32 kMaxRecords = 16;

    void set_name(const char* name) override;
    void set_value(const char* key, const char* value, i32 length) override;

    char name[kMaxName + 1]{};
    UnitTaskRecord records[kMaxRecords]{};
    i16 record_count = 0;
};
