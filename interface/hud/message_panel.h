#pragma once
// The mailbox of the restaurant on show, at the lower right of the city
// view: the messages of one game day with red (unread) and green (read)
// lights, stepping a month back and forth, and one message at a time in
// detail. A message shown in detail becomes read at the next drawn frame.
//
// The panel keeps two sorted lists, newest first: every message of the
// restaurant (the detail page steps through it) and those of the list day.
// They are rebuilt only when the restaurant, the page, the day or the number
// of its messages changes, or when a message arrives (`lists_built`).
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/slider.h"

class BmpRes;
class TextureBase;
struct MessageRecord;

#pragma pack(push, 1)
struct MessageEntry {
    u16 message_id;
    u32 shown_since;  // application ms; 0 while not the one on display
};
#pragma pack(pop)
static_assert(sizeof(MessageEntry) == 6, "a message entry is 6 bytes");

struct MessageRow {
    u16 message_id;
    Button2D button;
};

class MessagePanel : public Frame2D {
public:
    enum Page : i32 { DETAIL_PAGE = 0, LIST_PAGE = 1 };
    static constexpr i32 kVisibleRows = 3;
    static constexpr i32 kRowHeight = 40;
    // A message on the detail page longer than this is read.
    static constexpr u32 kReadAfterMs = 10;
    static constexpr u32 kReleaseAfterMs = 10000;

    MessagePanel() = default;
    ~MessagePanel() override { free_lists(); }

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    // The control bar's Messages button: the list page at today's date.
    void open();
    // Hidden; the closers store the close time after it.
    void clear();
    // Hidden with the close time stored, as the outside closers do.
    void close();
    void process();
    void build_entries();
    void build_rows();
    // A message was posted or removed: the lists are rebuilt.
    void messages_changed() { lists_built = 0; }

    // Message order: day, minute, posting stamp (unsigned), id; newest first.
    static bool newer(const MessageRecord& a, const MessageRecord& b);
    // "hh:mm" on the 12-hour clock with the AM or PM text right after it.
    static void time_text(char* out, size_t size, i32 minute_of_day);
    // "Month day, `yy" of a day number.
    static void day_text(char* out, size_t size, i32 day);
    // Whether the list day can step a month later (before today) or earlier.
    bool can_go_later() const;
    bool can_go_earlier() const;
    // The index in `entries` of a message id; -1 when absent.
    i32 entry_index(u16 message_id) const;
    const MessageRecord* current_message() const;
    // The detail page's message `by` entries along the list, round its ends.
    void step_entry(i32 by);

    i32 page = LIST_PAGE;
    TextureBase* panel_texture = nullptr;
    BmpRes* pictures = nullptr;
    Button2D close_button, go_button, list_tab, detail_tab, next_button, prev_button, later_button, earlier_button;
    MessageEntry* entries = nullptr;
    MessageRow* rows = nullptr;
    VSlider2D list_slider;
    i16 current_entry = 0;
    i16 entry_count = 0;
    i16 unread_count = 0;
    i16 row_count = 0;
    i16 entries_firm = 0;
    i16 rows_firm = 0;
    u8 lists_built = 0;
    i32 list_day = 0;
    u32 close_time = 0;

private:
    void free_rows();
    void free_lists();
    void draw_list(i32 pass, i32 w, i32 h);
    void draw_detail(i32 pass, i32 w, i32 h);
    static bool draw_slider(Slider2D* slider, i32 pass);
};

extern MessagePanel message_panel;
extern BmpRes message_panel_res;
