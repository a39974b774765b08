#pragma once
// The small framed panel over the restaurant on show, in three modes: the
// close menu (close for now, sell, rebuild, cancel), the grand-opening sign
// and the reopening sign. The signs come up a second after the panel and it
// goes away by itself; choosing close runs the same sign sequence. The
// panel lies in real pixels, centred on the display, and always acts on the
// restaurant selected in the city view: without one it hides.
#include "engine/base/types.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/popup_window.h"

class BmpRes;
class Firm;
class TextureBase;

class CloseFirmPanel : public Frame2D {
public:
    enum Mode : i8 { CLOSE_MENU = 0, GRAND_OPENING = 1, REOPENING = 2 };
    enum Row : i32 { ROW_CLOSE = 0, ROW_SELL = 1, ROW_REBUILD = 2, ROW_CANCEL = 3, ROW_COUNT = 4 };
    static constexpr i16 kRowTops[ROW_COUNT] = {18, 43, 68, 93};
    static constexpr i32 kRowHeight = 20;
    static constexpr u32 kBlinkMs = 400, kSignMs = 1000, kCloseMs = 2500, kReopenMs = 3500;
    static constexpr u32 kReleaseAfterMs = 10000;
    static constexpr i32 kSaleChars = 200;

    CloseFirmPanel() = default;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    void open(Mode new_mode);
    void close();
    void process();

    // The picture of a firm type's building: its prefix, then "_O" unless
    // `bare` (the grand opening draws the bare prefix).
    static void building_picture(char* out, size_t size, i32 firm_type, bool bare);
    // The restaurant's place among the player's (1-based) and the selector
    // of its ordinal suffix (1 st, 2 nd, 3 rd, 0 and 4 th).
    static i32 ordinal_of(const Firm& firm);
    static i32 suffix_selector(i32 n);
    // Rows 2 and 3 (sell, rebuild) are offered for this restaurant.
    static bool can_sell(const Firm& firm);

    // The panel's rectangle for this frame: x1, y1, x2, y2.
    void layout(const Firm& firm);
    // The box of a row of the text column.
    void row_box(i32 row, i32 out[4]) const;

    TextureBase* panel_texture = nullptr;
    BmpRes* pictures = nullptr;
    u32 row_colours[ROW_COUNT] = {};
    PopUpWin sale_question;
    i8 mode = CLOSE_MENU;
    i16 arrow_x = 0;
    i16 arrow_y = kRowTops[0];
    u8 close_sign = 0, open_sign = 0, reopen_sign = 0, choice_made = 0;
    u32 blink_time = 0;
    u32 start_time = 0;
    u32 hide_time = 0;
    i32 rect[4] = {};

private:
    bool detect_menu();
    void sell();
    void rebuild();
};

extern CloseFirmPanel close_firm_panel;
extern BmpRes close_panel_res;
