/*
 * Loads the container's records into one zeroed array and finds them by name, giving the 1-based
 * number that get() takes. Loading has to go through init, because deinit frees the array only
 * when the flag set there is on.
 */
#include "engine/texfx/tex_control.h"

#include <strings.h>

#include "engine/base/mem.h"
#include "engine/base/res_lx.h"
#include "engine/base/text_file.h"
#include "engine/texfx/tex_script.h"

namespace {

// Record numbers are 16-bit.
constexpr i32 kMaxRecords = 65535;

}  // namespace

u32 TexControl::effect_time(u32 t) const {
    // A period of 0 has no timing; it is left out rather than divided by.
    if (period == 0) return t;
    // A negative offset works through unsigned wrap as long as t is at least its size: t 1000,
    // offset -200 and period 500 give 800 % 500 = 300.
    return (t + u32(offset)) % u32(period);
}

void TexControlRes::init() {
    load();
    initialised = 1;
}

void TexControlRes::load() {
    ResLX container;
    container.open(kPath, true, false);
    const i32 n = container.count < kMaxRecords ? container.count : kMaxRecords;
    records = static_cast<TexControl*>(MEM_ALLOC_ZERO(i32(sizeof(TexControl)) * (n > 0 ? n : 1)));
    count = u16(n);
    for (i32 i = 1; i <= n; ++i) {
        TexControl& r = records[i - 1];
        r.number = u16(i);
        FileTxt text;
        text.open_mem(reinterpret_cast<const char*>(container.read(i)), container.item_size(i));
        parse(text, &r);
        text.close();
    }
    container.close();
}

void TexControlRes::parse(FileTxt& text, TexControl* record) {
    // The token before each value is skipped unread, so the order of the values matters and not
    // their keys.
    tex_script::skip(text);
    tex_script::name(text, record->name, TexControl::kNameChars);
    tex_script::skip(text);
    record->period = tex_script::integer(text);
    tex_script::skip(text);
    record->offset = tex_script::integer(text);
}

i32 TexControlRes::find(const char* name) const {
    for (i32 i = 0; i < count; ++i)
        if (strcasecmp(records[i].name, name) == 0) return i + 1;
    return 0;
}

void TexControlRes::deinit() {
    if (!initialised) return;
    if (records) MEM_DEL(records);
    records = nullptr;
    count = 0;
    initialised = 0;
}
