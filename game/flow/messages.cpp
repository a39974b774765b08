#include "game/state/messages.h"

#include <cstring>

#include "engine/app/sys.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/text_format.h"
#include "engine/texts/text_special.h"
#include "game/business/firm.h"
#include "game/business/firm_array.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/occupier_array.h"
#include "game/state/event_registry.h"
#include "game/state/game_clock.h"
#include "game/state/panel_hooks.h"
#include "game/res/table_reader.h"
#include "game/res/unit_res.h"

namespace {

constexpr i32 kKeyWidth = 8;
constexpr i32 kStaffJobAt = 32, kStaffJobWidth = 8;
constexpr i32 kCodeAt = 40, kCodeWidth = 16, kTitleAt = 56, kTitleWidth = 64;
constexpr i32 kFlagAt = 248, kOnePerTextAt = 249, kValueAAt = 250, kValueBAt = 256, kValueWidth = 8;
constexpr i32 kSourceSize = 264;
// The row whose message the clock posts to a restaurant with many complaints.
constexpr i32 kComplaintsRow = 5;

struct Keyword {
    const char* word;
    i16 value;
};

i16 keyword(const char* src, i32 offset, const Keyword* words, i32 n) {
    char text[kKeyWidth + 1];
    TableReader::trimmed_field(text, src, offset, kKeyWidth);
    for (i32 i = 0; i < n; ++i)
        if (equal_ignoring_case(text, words[i].word)) return words[i].value;
    return 0;
}

constexpr Keyword kScopes[] = {{"GLOBAL", MESSAGE_GLOBAL}, {"FIRM", MESSAGE_FIRM}, {"UNIT", MESSAGE_UNIT}};
constexpr Keyword kPriorities[] = {{"URGENT", 1}, {"NORMAL", 2}, {"MINOR", 3}};
constexpr Keyword kPosts[] = {{"HOUR", MESSAGE_PERIOD}, {"MONTH", MESSAGE_MONTH}, {"SKIP", MESSAGE_SKIP}};
constexpr Keyword kExpiries[] = {{"PERIOD", MESSAGE_PERIOD}, {"MONTH", MESSAGE_MONTH}, {"SKIP", MESSAGE_SKIP}};

void read_row(void* record, const char* src, i32 n) {
    MessageInfo& m = *static_cast<MessageInfo*>(record);
    m.scope = keyword(src, 0, kScopes, 3);
    m.priority = keyword(src, 8, kPriorities, 3);
    m.post_period = keyword(src, 16, kPosts, 3);
    m.expiry = keyword(src, 24, kExpiries, 3);
    char job[kStaffJobWidth + 1];
    TableReader::trimmed_field(job, src, kStaffJobAt, kStaffJobWidth);
    m.staff_job = unit_res.find_job(job);
    m.id = i16(n);
    TableReader::text_field(m.code, src, kCodeAt, kCodeWidth);
    TableReader::shown_text_field(m.title, src, kTitleAt, kTitleWidth);
    m.flags = u8(TableReader::yes_field(src, kFlagAt) | (TableReader::yes_field(src, kOnePerTextAt) << 1));
    // Eight characters from 250: the first two of value b come along, blank
    // while value b has at most six digits.
    m.value_a = TableReader::int_field(src, kValueAAt, kValueWidth);
    m.value_b = TableReader::int_field(src, kValueBAt, kValueWidth);
}

}  // namespace

void MessageRes::init() {
    deinit();
    load_records("MESSAGE", kSourceSize, read_row);
    for (i32 n = 1; n <= count; ++n) {
        MessageInfo* m = get(n);
        m->text = t_mess_message(i16(n));
        if (m->text && i32(std::strlen(m->text)) > MESSAGE_MAX_TEXT) error.fatal("MessageID: %d is too long!", n);
    }
    loaded = 1;
}

i32 MessageRes::post_text_to_firm(i16 message_id, i16 firm_id, const FormatArg* args, int arg_count) {
    const char* text = format_text(get(message_id)->text, args, arg_count);
    Occupier* o = occupier_array.get_occupier(firm_id);
    Firm* firm = o ? o->as_firm() : nullptr;
    if (!firm) return 0;
    if ((get(message_id)->flags & MESSAGE_ONE_PER_TEXT) && find_text(text, firm_id)) return 0;
    return firm->add_message(u16(message_id), text);
}

void MessageRes::broadcast_text(i16 message_id, const FormatArg* args, int arg_count) {
    const char* text = format_text(get(message_id)->text, args, arg_count);
    // Every restaurant of every city, computer-owned ones too.
    for (i32 i = 1; i <= firm_array.count(); ++i)
        if (Firm* firm = firm_array.get(i)) firm->add_message(u16(message_id), text);
}

i32 MessageRes::find_text(const char* text, i16 firm_id) const {
    // The array's records of the restaurant are its message list: the
    // restaurant adds and removes both together.
    if (!text) return 0;
    for (i32 id = message_array.records.count; id >= 1; --id) {
        const MessageRecord* r = message_array.get(id);
        if (r && r->firm == u16(firm_id) && r->text && std::strcmp(r->text, text) == 0) return id;
    }
    return 0;
}

MessageRecord* MessageArray::get(i32 id) const {
    void* slot = id >= 1 && id <= records.count ? records.get(id) : nullptr;
    return slot ? *static_cast<MessageRecord**>(slot) : nullptr;
}

namespace {

// The text room behind a record in its block.
char* text_room(MessageRecord* r) { return reinterpret_cast<char*>(r + 1); }

}  // namespace

i32 MessageArray::add(u16 kind, const char* text, u16 firm) {
    auto* r = static_cast<MessageRecord*>(pool.take());
    r->kind = kind;
    r->firm = firm;
    r->posted_ms = i32(sys.game_time_ms);
    r->posted_day = game_clock.day;
    r->posted_minute = i32(game_clock.minute);
    if (text) {
        const size_t n = std::strlen(text) + 1;
        r->text = n <= size_t(kTextRoom) ? text_room(r) : static_cast<char*>(MEM_ALLOC(i32(n)));
        std::memcpy(r->text, text, n);
    }
    const i32 id = records.add(&r);
    r->id = u16(id);
    return id;
}

void MessageArray::remove(i32 id) {
    MessageRecord* r = get(id);
    if (!r) return;
    if (r->text && r->text != text_room(r)) MEM_DEL(r->text);
    pool.give_back(r);
    *static_cast<MessageRecord**>(records.get(id)) = nullptr;
    records.remove(id);
}

void MessageArray::clear() {
    for (i32 id = records.count; id >= 1; --id) remove(id);
    records.clear(false);
    pool.release();
}

void MessageArray::reserve(i32 n) {
    pool.reserve(n);
    if (records.capacity < records.count + n) records.set_capacity(records.count + n);
    // As many may go at once: the free list's room (not saved) for them.
    records.reserve_free(records.capacity);
}

i32 MessageArray::live_count() const {
    i32 n = 0;
    for (i32 id = 1; id <= records.count; ++id) n += get(id) != nullptr;
    return n;
}

namespace {

// The message panel shows the player's restaurants' messages only: a
// computer company's restaurant may be sent broadcasts, but they are not
// the player's to read.
bool players_message(const MessageRecord* r) {
    const Firm* firm = r ? firm_array.get(r->firm) : nullptr;
    return r && !(firm && firm->is_ai_owned());
}

}  // namespace

i32 MessageArray::count_for(i16 firm, i32* unread, i32 day) const {
    i32 n = 0;
    for (i32 id = 1; id <= records.count; ++id) {
        const MessageRecord* r = get(id);
        if (!players_message(r) || (firm != 0 && r->firm != u16(firm)) || (day != 0 && r->posted_day != day)) continue;
        ++n;
        if (unread && r->state == 0) ++*unread;
    }
    return n;
}

i32 MessageArray::earliest_day() const {
    i32 earliest = 0;
    for (i32 id = 1; id <= records.count; ++id)
        if (const MessageRecord* r = get(id); players_message(r))
            if (earliest == 0 || r->posted_day < earliest) earliest = r->posted_day;
    return earliest;
}

void MessageTick::process() {
    expire();
    generate();
}

void MessageTick::expire() {
    // Every record belongs to a restaurant: the array is walked from the
    // last record, as the restaurants' lists would be. The restaurant drops
    // the id from its list with the record.
    bool removed = false;
    // Only the period and month expiries are due by the clock; most ticks
    // neither is, and only the records marked for removal go.
    const bool any_due = expire_due[MESSAGE_PERIOD - 1] || expire_due[MESSAGE_MONTH - 1];
    for (i32 id = message_array.records.count; id >= 1; --id) {
        const MessageRecord* r = message_array.get(id);
        if (!r) continue;
        if (r->state != 2) {
            if (!any_due) continue;
            const i16 expiry = r->kind >= 1 && r->kind <= message_res.count ? message_res.get(r->kind)->expiry : 0;
            const bool due = expiry >= MESSAGE_PERIOD && expiry < MESSAGE_SKIP && expire_due[expiry - 1];
            if (!due) continue;
        }
        removed = true;
        if (Firm* firm = occupier_array.get_firm(r->firm)) {
            const i32 position = firm->find_message(i16(id));
            if (position) {
                firm->remove_message(position);
                continue;
            }
        }
        if (event_registry.active && event_registry.find(i16(id), EVENT_TYPE_MESSAGE))
            event_registry.remove(i16(id), EVENT_TYPE_MESSAGE);
        message_array.remove(id);
    }
    if (removed) panels().messages_changed();
    std::memset(expire_due, 0, sizeof expire_due);
}

void MessageTick::generate() {
    // Only the complaints row has a periodic rule: a restaurant not run by a
    // computer company whose complaint level reached the row's value hears
    // of it. Every other row posts nothing by the clock. Most ticks neither
    // the period nor the month is due, and no row could post: the rows are
    // not read.
    if (!generate_due[MESSAGE_PERIOD - 1] && !generate_due[MESSAGE_MONTH - 1]) {
        std::memset(generate_due, 0, sizeof generate_due);
        return;
    }
    for (i32 row = 1; row <= message_res.count; ++row) {
        const MessageInfo* m = message_res.get(row);
        if (m->post_period < MESSAGE_PERIOD || m->post_period >= MESSAGE_SKIP || !generate_due[m->post_period - 1])
            continue;
        if (row != kComplaintsRow || m->scope != MESSAGE_FIRM) continue;
        for (i32 c = city_array.count(); c >= 1; --c) {
            const City* city = city_array.get_city(c);
            for (i32 n = city ? city->list_count(City::FIRMS) : 0; n >= 1; --n) {
                Firm* firm = city->get_firm(n);
                if (firm && !firm->is_ai_owned() && firm->complaint_level >= float(m->value_a))
                    message_res.post_to_firm(i16(row), firm->id, firm->get_name());
            }
        }
    }
    std::memset(generate_due, 0, sizeof generate_due);
}
