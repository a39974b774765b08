#pragma once
// The cinematics panel frames the event scripts' cut-scenes: black
// letterbox bars that leave a 16:9 picture area, a full-screen fade to or
// from black, a centred picture or block of paragraph text with a fade of
// its own, and a line of dialogue in the lower bar. The scripts drive it
// and wait on its fades; it takes no input.
#include "engine/base/string.h"
#include "engine/base/types.h"
#include "engine/ui2d/frame.h"

class Font2D;
class TextureBase;

// One timed fade of the panel. The start is the millisecond time at which
// it begins, 0 until the panel first draws it after it was set.
struct CinematicsFade {
    u32 start = 0;
    u8 mode = 0;
    i32 delay = 0;
    i32 duration = 0;
};

class CinematicsPanel : public Frame2D {
public:
    // Fade modes. The background goes from black to clear (FADE_OUT) or from
    // clear to black (FADE_IN); the picture and text fade out or in.
    enum : u8 { FADE_NONE = 0, FADE_IN = 1, FADE_OUT = 255 };
    static constexpr i32 kNameMax = 32;
    static constexpr u8 kOpaque = 255;
    // The picture sits this far above the screen's middle, clear of the
    // dialogue in the lower bar.
    static constexpr i32 kPictureRaise = 29;
    static constexpr i32 kParagraphGap = 2;

    bool init() override;
    bool deinit() override;
    bool detect(u8) override { return false; }
    bool disp(i32 pass) override;

    // Shown with the mouse cursor hidden; closing gives the picture and text
    // back and shows the cursor again.
    void open();
    void close();
    void set_background_fade(u8 mode, i32 duration, i32 delay);
    void set_text_fade(u8 mode, i32 duration, i32 delay);
    void set_black_bars(u8 flag) { black_bars = flag; }
    // A name longer than kNameMax changes nothing; an empty one only clears.
    void set_picture(const char* name);
    // Nothing for an empty text or a width of 0 or less. "\\" stands for a
    // backslash and "\n" for a line break; a backslash before anything else
    // is dropped with the character after it.
    void set_paragraph_text(const char* text, i32 width);
    void set_dialog(const char* text) { dialog_line.assign(text ? text : ""); }
    void unset_dialog() { dialog_line.assign(""); }
    // No paragraph text and no dialogue line.
    void clear_text();
    bool background_fade_done() const { return fade_done(background_fade); }
    bool text_fade_done() const { return fade_done(text_fade); }

    // Modes other than FADE_IN and FADE_OUT count as no fade.
    static bool fading(const CinematicsFade& fade);
    // The opacity (0..255) of a fade at `now`, starting it when it has not
    // started. No fade answers 0; a duration of 0 or less ends at its start.
    static i32 fade_alpha(CinematicsFade* fade, u32 now);
    static bool fade_done(const CinematicsFade& fade);

    // The fonts of the paragraph text and of the dialogue line.
    static Font2D& paragraph_font();
    static Font2D& dialog_font();

    i16 top_bar[4] = {};
    i16 bottom_bar[4] = {};
    CinematicsFade background_fade;
    CinematicsFade text_fade;
    char picture_name[kNameMax + 1] = {};
    TextureBase* picture = nullptr;
    char* paragraph_text = nullptr;
    i16 paragraph_width = 0;
    u8 black_bars = 0;
    String dialog_line;

private:
    void release_picture();
    void free_paragraph();
    void draw_pictures(u32 now);
    void draw_text_block(u8 alpha);
};

extern CinematicsPanel cinematics_panel;
