#pragma once
// The card that announces the recipes the research has found: after the
// month's report, one card per discovery with the dish's picture, its name
// and a line that says how good it is. A click anywhere, or half a minute,
// moves on to the next; after the last the card hides. While it shows in
// the city view the game stays paused (it never resumes it itself).
//
// The discoveries stay queued until the research starts a new day's work
// after they were announced, so that a month's finds all reach the card and
// a second opening shows them again from the first.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/ui2d/frame.h"

class BmpRes;
class TextureBase;

// One discovery: the recipe (1-based in the recipe table) and its grade.
struct ResearchResult {
    i16 recipe;
    i16 grade;
};

class RecipeResearchReport final : public Frame2D {
public:
    static constexpr i32 kWidth = 304, kHeight = 112;
    static constexpr i32 kBelowCentre = 20;
    static constexpr u32 kShowMs = 30000;
    static constexpr u32 kFadeMs = 1000;
    static constexpr i32 kCue = 18;
    static constexpr i16 kTopGrade = 5;

    RecipeResearchReport() = default;
    ~RecipeResearchReport() override { deinit(); }
    RecipeResearchReport(const RecipeResearchReport&) = delete;
    RecipeResearchReport& operator=(const RecipeResearchReport&) = delete;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    // The card's rectangle on the current display mode.
    void place();
    // A new display mode: placed again, its textures given back until the
    // next drawing; the queue stays.
    void change_display();
    void open();
    void process();
    void next();
    void hide();
    void add_result(i16 recipe, i16 grade);
    void clear_results();
    // The research's new day: the queue is emptied once it has been shown.
    void day_started();
    i32 result_count() const { return results.count; }
    const ResearchResult* result(i32 n) const;
    // The card's line for a discovery of the grade: the best dishes get their own.
    static const char* grade_text(i16 grade);

    DynArray results;  // ResearchResult
    i16 current = 0;   // 1-based
    u32 shown_time = 0;
    u8 announced = 0;  // the queue has been shown since it was last emptied
    TextureBase* frame_texture = nullptr;
    TextureBase* recipe_texture = nullptr;
    BmpRes* frame_pictures = nullptr;
    BmpRes* recipe_pictures = nullptr;
};

extern RecipeResearchReport recipe_research_report;
// The card's frame, title and label (set CCWINLOS, shared with the
// contest's win and lose screen) and the recipes' pictures (set RECIPREV).
extern BmpRes cook_cont_winlose_res;
extern BmpRes recipe_preview_res;
