#pragma once
// The job table: one record per unit type (the record number is the type)
// from the game table "UNIT", with the job's code, its shown name and the
// staff limits a firm keeps to when it hires that type. The message, help
// and script tables turn job codes into unit types through find_job.
#include "engine/base/types.h"
#include "game/res/table_reader.h"

constexpr i32 UNIT_JOB_CODE_LEN = 8, UNIT_JOB_NAME_LEN = 20, UNIT_STAFF_LIMITS = 3;

struct UnitJob {
    i16 number;
    char code[UNIT_JOB_CODE_LEN + 1];
    char name[UNIT_JOB_NAME_LEN + 1];
    i16 staff_limit[UNIT_STAFF_LIMITS];
};

class UnitRes : public TableRes<UnitJob> {
public:
    static constexpr i32 kCodeAt = 0, kNameAt = 8, kLimitAt = 68, kLimitWidth = 3;
    static constexpr i32 kSourceSize = kLimitAt + UNIT_STAFF_LIMITS * kLimitWidth;

    UnitRes() = default;
    ~UnitRes() { deinit(); }
    UnitRes(const UnitRes&) = delete;
    UnitRes& operator=(const UnitRes&) = delete;

    // Reads "UNIT" from the open game set, freeing the old records first. A
    // table whose records are too short, or a staff limit that is not a
    // number, is fatal, naming the table and the record.
    void load();
    void free() { deinit(); }
    // The type whose code equals `code` ignoring case; 0 when none.
    i16 find_job(const char* code) const;
    // The shown name of the type; null outside 1..count.
    const char* get_job_name(i32 type) const;
    // The record of the type; null outside 1..count.
    const UnitJob* job(i32 type) const { return type >= 1 && type <= count ? get(type) : nullptr; }
};

extern UnitRes unit_res;
