#pragma once
// Messages to the player about a restaurant: a chef who quits, a dish that
// ran out, complaints piling up. Each kind is a row of the MESSAGE table
// with its text in the translated tables; a posted message is a record of
// the message array whose id its restaurant keeps. The message tick
// collects the clock's hour, day and month changes and, once per tick of
// the city view, removes the messages whose time is up and posts the
// periodic ones.
#include "engine/base/dyn_array.h"
#include "engine/base/text_format.h"
#include "engine/base/record_pool.h"
#include "game/state/message_ids.h"
#include "game/res/table_reader.h"

enum MessageScope : i16 { MESSAGE_SCOPE_NONE = 0, MESSAGE_GLOBAL = 1, MESSAGE_FIRM = 2, MESSAGE_UNIT = 3 };
// Post periods and expiries: 1 each period (hour for posting, day for
// expiry), 2 each month, 3 never by the clock.
enum MessagePeriod : i16 { MESSAGE_PERIOD = 1, MESSAGE_MONTH = 2, MESSAGE_SKIP = 3 };

struct MessageInfo {
    i16 scope;
    i16 priority;
    i16 post_period;
    i16 expiry;
    i16 staff_job;
    i16 id;
    char code[17];
    char title[65];
    const char* text;  // the row's translated text
    u8 flags;          // bit 0 the first flag, bit 1 one message per text
    i32 value_a;
    i32 value_b;
};

constexpr u8 MESSAGE_ONE_PER_TEXT = 2;
// A translated message text longer than this ends the program at loading.
constexpr i32 MESSAGE_MAX_TEXT = 496;

class MessageRes : public TableRes<MessageInfo> {
public:
    void init();
    void free() { deinit(); }
    // Posting to a restaurant; the new record's id, 0 when nothing was posted.
    template <class... A>
    i32 post_to_firm(i16 message_id, i16 firm_id, const A&... args) {
        if (message_id < 1 || message_id > count) return 0;
        const FormatArg list[] = {FormatArg(args)..., FormatArg()};
        return post_text_to_firm(message_id, firm_id, list, static_cast<int>(sizeof...(A)));
    }
    template <class... A>
    void broadcast(i16 message_id, const A&... args) {
        if (message_id < 1 || message_id > count) return;
        const FormatArg list[] = {FormatArg(args)..., FormatArg()};
        broadcast_text(message_id, list, static_cast<int>(sizeof...(A)));
    }
    // A message of the restaurant whose text equals `text`; 0 when none.
    i32 find_text(const char* text, i16 firm_id) const;

private:
    i32 post_text_to_firm(i16 message_id, i16 firm_id, const FormatArg* args, int arg_count);
    void broadcast_text(i16 message_id, const FormatArg* args, int arg_count);
};

// One posted message (saved with its text).
struct MessageRecord {
    u16 id;
    i32 state;  // 0 new, 1 read, 2 to be removed at the next expiry pass
    u16 kind;
    u16 firm;
    i32 posted_ms;
    i32 posted_day;
    i32 posted_minute;
    char* text;  // owned
    i16 mark;
};

class MessageArray {
public:
    static constexpr i32 kGrowStep = 200;
    // A text up to this long (with its end) lives in its record's block.
    static constexpr i32 kTextRoom = 128;

    MessageArray() : pool(i32(sizeof(MessageRecord)) + kTextRoom) {
        records.init(i32(sizeof(MessageRecord*)), kGrowStep, 0, 0);
    }
    ~MessageArray() { clear(); }
    MessageArray(const MessageArray&) = delete;
    MessageArray& operator=(const MessageArray&) = delete;

    void init() {}
    i32 add(u16 kind, const char* text, u16 firm);
    void remove(i32 id);
    void clear();
    // The record of an id; null for none.
    MessageRecord* get(i32 id) const;
    // Messages of restaurants no computer company owns (of one restaurant
    // when `firm` is not 0, of one day when `day` is not 0); the new ones
    // are added to `unread`.
    i32 count_for(i16 firm, i32* unread, i32 day) const;
    i32 earliest_day() const;
    bool is_valid(i32) const { return true; }
    i32 live_count() const;
    // Makes room for `n` more messages, so that posting them allocates
    // nothing (a guest's arrival makes room for what its visit may post).
    void reserve(i32 n);

    DynArrayB records;  // MessageRecord pointers; the id is the slot

private:
    RecordPool pool;
};

class MessageTick {
public:
    void mark_generate(i32 period) {
        if (period >= 1 && period <= 3) generate_due[period - 1] = 1;
    }
    void mark_expire(i32 period) {
        if (period >= 1 && period <= 3) expire_due[period - 1] = 1;
    }
    void process();
    void expire();
    void generate();

    u8 active = 0;
    u8 generate_due[3] = {};
    u8 expire_due[3] = {};
};

extern MessageRes message_res;
extern MessageArray message_array;
extern MessageTick message_tick;
