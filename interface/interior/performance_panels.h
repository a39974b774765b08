#pragma once
// The stage's two panels. The performer detail panel, opened by a double
// click on a stage (or a prop on it), shows the stage turning in 3D with the
// props of its group, its price and, with a group engaged, the group's
// type, name, fee, stars and daily show time, which the player moves in
// hours. Its group button opens the choice panel: a table of the company's
// groups that suit the stage and play nowhere else, with a first row for no
// group, whose OK engages the chosen one and lets the present one go.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/slider.h"
#include "interface/model_preview.h"

class BmpRes;
class GroupBase;
class ItemStage;
class PerformGroup;
class TextureBase;

// Shows in 5 columns: the stars' column holds a rating, the others texts.
struct PerformRow {
    Button2D* button;
    i16 group_row;  // PERFG record, 0 for no group
};

class PerformancePanel : public Frame2D {
public:
    static constexpr i32 kVisibleRows = 8;
    static constexpr i32 kRowGrow = 8;
    static constexpr i32 kColumns = 5;
    static constexpr i32 kColumnWidths[kColumns] = {120, 125, 130, 85, 80};

    PerformancePanel() = default;
    ~PerformancePanel() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    void open(i16 stage);
    void close();
    void process();
    void build_rows();
    void place_rows();
    // OK: engages the selected row's group on the stage.
    void confirm();
    const PerformRow* row(i32 n) const;
    ItemStage* stage() const;

    TextureBase* texture = nullptr;
    BmpRes* pictures = nullptr;
    GroupBase* company = nullptr;
    Button2D ok_button, cancel_button, close_button;
    i16 stage_id = 0;
    Button2D header;
    VSlider2D scroll;
    i16 selected = 0;
    DynArray rows;  // PerformRow, buttons owned
    u32 hide_time = 0;
};

class PerfDetailPanel : public Frame2D {
public:
    static constexpr i32 kWithGroupHeight = 472, kWithoutGroupHeight = 336;
    static constexpr i32 kMinutesPerStep = 60;

    PerfDetailPanel() = default;
    ~PerfDetailPanel() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    void open(i16 item);
    void close();
    void process();
    void render_preview();
    void layout();
    void build_preview();
    ItemStage* stage() const;
    PerformGroup* group() const;
    // The schedule buttons: the start or the length moved by `minutes`.
    void move_start(i32 minutes);
    void change_length(i32 minutes);
    // "hh:mm" of a minute of the day and "<hours> <unit>" of a length.
    static void format_start(float minute, char* out, i32 size);
    static void format_length(float minutes, char* out, i32 size);

    TextureBase* texture = nullptr;
    BmpRes* pictures = nullptr;
    Button2D ok_button, close_button, later_button, earlier_button, longer_button, shorter_button, group_button;
    i16 detail_height = 100;
    ModelPreview preview;
    i16 stage_id = 0;
    u32 last_process_time = 0;
    u32 hide_time = 0;
};

extern PerformancePanel performance_panel;
extern PerfDetailPanel perf_detail_panel;
extern BmpRes performance_panel_res;
