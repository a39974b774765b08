// The job table reader. Each record's staff limits are three-digit numbers;
// anything else in those columns is a damaged table and stops the load with
// the table's and the record's names rather than hiring against a made-up
// limit.
#include "game/res/unit_res.h"

#include <cstddef>

#include "engine/base/data_base.h"
#include "engine/base/error.h"

namespace {

constexpr const char* kTable = "UNIT";

bool numeric_field(const char* src, i32 offset, i32 width) {
    bool digit = false;
    for (i32 i = 0; i < width; ++i) {
        const char c = src[offset + i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != ' ' && !(c == '-' && !digit))
            return false;
    }
    return true;
}

void read_job(void* record, const char* src, i32 n) {
    UnitJob& job = *static_cast<UnitJob*>(record);
    job.number = i16(n);
    TableReader::trimmed_field(job.code, src, UnitRes::kCodeAt, UNIT_JOB_CODE_LEN);
    TableReader::shown_text_field(job.name, src, UnitRes::kNameAt, UNIT_JOB_NAME_LEN);
    for (i32 i = 0; i < UNIT_STAFF_LIMITS; ++i) {
        const i32 at = UnitRes::kLimitAt + i * UnitRes::kLimitWidth;
        if (!numeric_field(src, at, UnitRes::kLimitWidth))
            error.fatal("Table %s, record %d (%s): staff limit %d is not a number", kTable, n, job.code, i + 1);
        job.staff_limit[i] = i16(TableReader::int_field(src, at, UnitRes::kLimitWidth));
    }
}

}  // namespace

void UnitRes::load() {
    deinit();
    load_records(kTable, kSourceSize, read_job);
    loaded = 1;
}

i16 UnitRes::find_job(const char* code) const {
    if (!code || !loaded) return 0;
    return i16(find_text(code, i32(offsetof(UnitJob, code)), true));
}

const char* UnitRes::get_job_name(i32 type) const {
    const UnitJob* j = job(type);
    return j ? j->name : nullptr;
}
