// The result screens of a won contest: the introduction, the place, the
// congratulation, the award, and the prize's skill, recipe, ingredients,
// money and chef-rank screens. Each screen is built from pictures that fade
// or slide in from the screen's start; the screen that is ending fades out
// over it at the positions where its pictures came to rest.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/contest/cook_contest.h"
#include "game/state/pop_rank.h"
#include "game/res/ingred_res.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "game/units/unit_chef.h"
#include "interface/contest/contest_layout.h"
#include "interface/contest/cook_cont_win_lose_panel.h"

namespace {

constexpr u32 kFadeMs = 1000, kLongFadeMs = 2000, kLeaveMs = 300, kSlideMs = 1000;
// The skill bar starts 1500 ms into its screen and grows for 2000 ms, so it reaches its full
// length 3500 ms after the screen's start.
constexpr u32 kBarDelayMs = 1500, kBarGrowMs = 2000;
constexpr u32 kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
// Pictures keep their colours and take the fade's alpha times their own.
constexpr DrawModes kFading = {0, 2, 0};

ImageOptions fading(ImageOptions o) {
    // Only the modes are replaced; a source rectangle or far corner the caller set is kept.
    o.modes = kFading;
    return o;
}

// How a screen's pictures are drawn: coming in, or going out at rest.
struct Painter {
    BmpRes* set;
    BmpRes* chefs;
    // The arriving and the leaving screen are both given the same moment, the start of the new
    // screen, so the old one begins to go just as the new one begins to come.
    u32 start;
    bool leaving;

    void fade(i32 x, i32 y, const char* name, u32 ms = kFadeMs, const ImageOptions& o = {},
              BmpRes* from = nullptr) const {
        // A null name draws nothing, which lets callers pass null for a class or type that has no
        // picture.
        if (!name) return;
        BmpRes* s = from ? from : set;
        if (leaving)
            canvas.put_box_fade_out(start, kLeaveMs, i16(x), i16(y), name, s, fading(o), 0);
        else
            canvas.put_box_fade_in(start, ms, i16(x), i16(y), name, s, fading(o), 0);
    }
    void box(i32 x1, i32 y1, i32 x2, i32 y2) const {
        // The far corner is given in screen coordinates, not as a width and height.
        const ImageOptions o = {.modes = kFading, .right = i16(x2), .bottom = i16(y2)};
        if (leaving)
            canvas.put_box_fade_out(start, kLeaveMs, i16(x1), i16(y1), "bg", set, o, 1);
        else
            canvas.put_box_fade_in(start, kFadeMs, i16(x1), i16(y1), "bg", set, o, 1);
    }
    void slide(i32 from_y, i32 to_x, i32 to_y, const char* name) const {
        // An arriving picture travels from x 0 to its place; a leaving one does not travel back
        // but fades where it came to rest.
        if (leaving)
            canvas.put_box_fade_out(start, kLeaveMs, i16(to_x), i16(to_y), name, set, fading({}), 0);
        else
            canvas.put_bitmap_slide(start, kSlideMs, 0, i16(from_y), i16(to_x), i16(to_y), name, set, {});
    }
    // A text as character pictures from x; answers the x after it.
    i32 characters(i32 x, i32 y, const char* text) const {
        // Each character is itself the name of a picture. The second element stays zero, so the
        // array is a proper string of one character at every step.
        char one[2] = {};
        for (const char* c = text; *c; ++c) {
            const i32 advance = contest_layout::character_advance(*c);
            // A character with an advance of 0 is skipped: it draws nothing and takes no room.
            if (!advance) continue;
            one[0] = *c;
            fade(x, y, one);
            x += advance;
        }
        return x;
    }
};

struct Anchors {
    i32 W, H, x0, y0, B, members;
};

Anchors anchors(const CookContest* contest) {
    Anchors a{};
    a.W = current_display_mode.width;
    a.H = current_display_mode.height;
    // The screens are laid out from the corner of a centred 304 x 112 block; on an 800 x 600
    // display that is (248, 244).
    a.x0 = (a.W - 304) / 2;
    a.y0 = (a.H - 112) / 2;
    a.members = contest ? contest->team_list.count : 0;
    // The first member fits in the basic width of 304 and each further one adds 30, so a team of 3
    // gives 364. An empty team keeps 304. The box grows to the right only, since x0 does not
    // depend on it.
    a.B = (a.members > 0 ? a.members - 1 : 0) * 30 + 304;
    return a;
}

// The member's picture, from the chef picture set by its unique model.
void chef_picture(const Painter& p, CookContest& contest, i32 member, i32 x, i32 y) {
    UnitChef* chef = contest.team_member(member);
    // A member who is missing or has no model of his own leaves his place empty.
    if (chef && chef->has_unique_model()) p.fade(x, y, chef->unique_model_name(), kFadeMs, {}, p.chefs);
}

// Every member's picture, the last member leftmost.
void chef_pictures(const Painter& p, CookContest& contest, const Anchors& a) {
    // In a team of 3, member 3 is at x0 + 180, member 2 at x0 + 210 and member 1 at x0 + 240. The
    // step of 30 is the same one the box width in anchors grows by.
    for (i32 n = a.members, k = 0; n >= 1; --n, ++k) chef_picture(p, contest, n, a.x0 + 180 + 30 * k, a.y0 + 20);
}

// The award kind of the contest: 1 medal, 2 plaque, 3 trophy, else none.
i32 award_kind(const ContestDef* def) {
    // The contest's id doubles as a position, from 1, in the name table. A missing definition
    // counts as id 0 and so gives kind 0.
    const i32 id = def ? def->contest_id : 0;
    return id >= 1 && id <= cook_cont_name_res.count ? cook_cont_name_res.get(id)->kind : 0;
}

// The class and type a prize's skill raises; false when it names neither.
bool prize_cuisine(const ContestSkillReq& skill, i32* cuisine_class, i32* type) {
    // A recipe comes first: if the prize names a known one, its own class and type are used and
    // the prize's class and type fields are not read. On false both outputs are left untouched, so
    // callers set them to 0 beforehand.
    if (const RecipeInfo* info = recipe_res.get_recipe(skill.recipe)) {
        *cuisine_class = info->first_cuisine_class();
        *type = info->default_cuisine_type();
        return true;
    }
    if (skill.cuisine_type >= 1 && skill.cuisine_type <= RecipeRes::available_cuisine_types() &&
        skill.cuisine_class >= 1 && skill.cuisine_class <= RecipeRes::available_cuisine_classes()) {
        *cuisine_class = skill.cuisine_class;
        *type = skill.cuisine_type;
        return true;
    }
    return false;
}

// The member's skill in what the prize raises, as the screen starts it.
i32 member_skill(UnitChef* chef, const ContestSkillReq& skill) {
    if (!chef) return 0;
    // For a recipe prize the skill is the one in the chef's own entry for that recipe, or 0 if he
    // has none; otherwise it is his cuisine skill for the class and type. Fractions are cut off
    // either way.
    if (recipe_res.get_recipe(skill.recipe)) {
        const ChefRecipe* entry = chef->get_recipe(chef->find_recipe(skill.recipe));
        return entry ? i32(entry->skill) : 0;
    }
    i32 c = 0, t = 0;
    return prize_cuisine(skill, &c, &t) ? i32(chef->update_cuisine_skill(c, t)) : 0;
}

}  // namespace

void CookContWinLosePanel::draw_screen(i32 pass) {
    // The leaving screen is drawn before the new one. Pictures belong to pass 1 and the name text
    // below to pass 4.
    draw_leaving_screen(pass);
    if (pass == 1) draw_win_screen(screen, pass, false);
    if (pass != 4 || !contest()) return;
    const ContestPrize* prize = player_prize();
    const Anchors a = anchors(contest());
    char text[512] = {};
    // Only the first recipe of the prize is named, the same one whose picture draw_win_screen
    // shows.
    if (screen == SCREEN_RECIPE && prize && prize->recipe_count) {
        const RecipeInfo* info = recipe_res.get_recipe(prize->recipes[0]);
        if (info) std::snprintf(text, sizeof text, "%s", info->name);
    }
    if (screen == SCREEN_INGREDIENTS && prize) {
        // Runs from the last ingredient to the first, as the pictures do in draw_win_screen, so
        // the names read in the same order as the pictures from left to right.
        for (i32 i = prize->ingredient_count - 1; i >= 0; --i) {
            const IngredInfo* info = ingred_res.get(prize->ingredients[i]);
            if (!info) continue;
            const size_t n = std::strlen(text);
            // Each name is added at the present end with the room that is left. The text is at
            // most 511 characters long, so that room is never 0 and a long list is cut instead of
            // overrunning.
            std::snprintf(text + n, sizeof text - n, "%s, ", info->name);
        }
        const size_t n = std::strlen(text);
        // Takes off the separator after the last name, turning "a, b, " into "a, b". The length
        // test keeps an empty list from writing before the text.
        if (n >= 2) text[n - 2] = 0;
    }
    if (text[0])
        font_verdana_12_bold.put_paragraph(a.x0 + 10, a.y0 + 105, a.x0 + 210, a.y0 + 125, text, kBlack,
                                           {.modes = kTint});
}

void CookContWinLosePanel::draw_leaving_screen(i32 pass) {
    if (pass != 1 || previous_screen == screen) return;
    // The introduction shows only the title, which a leaving screen does not draw, so it has
    // nothing to fade out. The chef-rank screen is not faded either.
    if (previous_screen == SCREEN_INTRO || previous_screen == SCREEN_CHEF_RANK) return;
    draw_win_screen(previous_screen, pass, true);
}

void CookContWinLosePanel::draw_win_screen(i32 shown, i32, bool leaving) {
    CookContest* c = contest();
    if (!c) return;
    const Anchors a = anchors(c);
    const Painter p{screens_set, chef_set, screen_start, leaving};
    const ContestPrize* prize = player_prize();
    // The title's distance from the top grows with the display: 56 at a height of 640, and 52.5
    // cut to 52 at 600.
    const i32 title_y = i32(float(a.H) / 640.0f * 56.0f);
    const i32 tx = (a.W - 536) / 2;
    // The title stays while the screens change; the leaving screen leaves it alone.
    if (!leaving) {
        // The title fades in with the introduction alone; on every later screen it is drawn at
        // full strength, or it would fade in again at each change.
        if (shown == SCREEN_INTRO)
            p.fade(tx, title_y, "T-CONGRA");
        else
            canvas.put_bitmap(i16(tx), i16(title_y), "T-CONGRA", screens_set, {});
    }
    const i32 x0 = a.x0, y0 = a.y0, B = a.B;
    switch (shown) {
    case SCREEN_PLACE:
        // The three pictures share one centred block 136 high, at 0, 24 and 104 from its top, and
        // each is centred across by its own width.
        p.fade((a.W - 104) / 2, (a.H - 136) / 2, "T-CAMEIN");
        p.fade((a.W - 112) / 2, (a.H - 136) / 2 + 24, "T-1ST", kLongFadeMs);
        p.fade((a.W - 88) / 2, (a.H - 136) / 2 + 104, "T-PLACE");
        break;
    case SCREEN_CONGRATULATION:
        p.fade((a.W - 152) / 2, (a.H - 128) / 2, "T-SWEET");
        p.fade((a.W - 400) / 2, (a.H - 128) / 2 + 158, "T-VICTOR", kLongFadeMs);
        break;
    case SCREEN_AWARD: {
        static const char* const kAwards[] = {"medal", "plaque", "trophy"};
        static const char* const kCaptions[] = {"T-WINMED", "T-WINPLA", "T-WINTRO"};
        const i32 kind = award_kind(c->get_definition());
        // The box comes first because the pictures after it lie on top of it; the other boxed
        // screens keep the same order.
        p.box(x0, y0 + 20, x0 + B, y0 + 132);
        p.slide(y0 + 10, x0 + 10, y0 + 10, "TI-AWARD");
        // The tables are indexed by kind minus one. Any other kind leaves just the box, the
        // heading and the chefs.
        if (kind >= 1 && kind <= 3) {
            p.fade(x0 + 10, y0 + 35, kAwards[kind - 1]);
            p.fade(x0 + 10, y0 + 105, kCaptions[kind - 1]);
        }
        chef_pictures(p, *c, a);
        break;
    }
    case SCREEN_SKILL: {
        if (!prize) break;
        static const char* const kClasses[] = {"american", "french", "italian"};
        static const char* const kTypes[] = {nullptr, "app", "sou", "mc", "des"};
        i32 cls = 0, type = 0;
        // The answer is not needed: if the prize names no cuisine both stay 0, and the tests below
        // then pass null names, which draw nothing.
        prize_cuisine(prize->skill, &cls, &type);
        // One row per member, the last member at the top. The first row's top depends on how many
        // rows there are, and y moves on by kRowStep after each.
        i32 y = contest_layout::first_row_top(a.members, y0);
        for (i32 n = a.members; n >= 1; --n, y += contest_layout::kRowStep) {
            p.box(x0, y, x0 + B, y + 112);
            p.slide(y - 10, x0 + 10, y - 10, "TI-SKILL");
            p.fade(x0 + 10, y + 20, "SKILL");
            p.fade(x0 + 13, y + 25, cls >= 1 && cls <= 3 ? kClasses[cls - 1] : nullptr);
            p.fade(x0 + 37, y + 20, type >= 2 && type <= 5 ? kTypes[type - 1] : nullptr);
            p.fade(x0 + 10, y + 60, "SBARBG");
            const i32 s = member_skill(c->team_member(n), prize->skill);
            // The bar's right end before and after the prize: the first with no gain, the second
            // with the prize's level as the gain. Both count from x0 + 11, the bar's left edge,
            // which the drawing calls below use as well.
            const i32 from = x0 + 11 + contest_layout::skill_bar_end(s, 0);
            const i32 to = x0 + 11 + contest_layout::skill_bar_end(s, prize->skill.level);
            // A leaving bar is drawn at its final length, even if the screen ended before it had
            // grown that far. An arriving one is not drawn at all during the first kBarDelayMs;
            // until then only its background shows.
            if (leaving)
                canvas.put_box_fade_out(screen_start, kLeaveMs, i16(x0 + 11), i16(y + 61), "SBAR1PER", screens_set,
                                        {.modes = kFading, .right = i16(to)}, 0);
            else if (misc.get_time_ms() - screen_start >= kBarDelayMs)
                canvas.put_bitmap_stretch(screen_start + kBarDelayMs, kBarGrowMs, i16(from), i16(to), i16(x0 + 11),
                                          i16(y + 61), "SBAR1PER", screens_set, {});
            p.fade(x0 + 10, y + 85, "skillimp");
            chef_picture(p, *c, n, x0 + 180, y);
        }
        break;
    }
    case SCREEN_RECIPE:
        p.box(x0, y0 + 20, x0 + B, y0 + 132);
        p.fade(x0 + 10, y0 + 35, "RECIPE");
        // The condition covers both the prize and its recipe count, so recipes[0] is read only
        // when there is one; otherwise info is null and the recipe's picture is left out.
        if (const RecipeInfo* info = prize && prize->recipe_count ? recipe_res.get_recipe(prize->recipes[0]) : nullptr)
            p.fade(x0 + 38, y0 + 45, info->code, kFadeMs, {}, recipe_set);
        p.slide(y0 + 10, x0 + 10, y0 + 10, "TI-RECIP");
        chef_pictures(p, *c, a);
        break;
    case SCREEN_INGREDIENTS:
        p.box(x0, y0 + 20, x0 + B, y0 + 132);
        p.slide(y0 + 10, x0 + 10, y0 + 10, "Ti-Ingre");
        // Without a prize i starts at -1 and the loop does not run. Three ingredients stand at x0
        // + 10, x0 + 78 and x0 + 146, the last of the list leftmost.
        for (i32 i = prize ? prize->ingredient_count - 1 : -1, x = x0 + 10; i >= 0; --i, x += 68) {
            p.fade(x, y0 + 40, "INGRED");
            // The ingredients' pictures are named by their codes.
            if (const IngredInfo* info = ingred_res.get(prize->ingredients[i]))
                p.fade(x + 2, y0 + 50, info->code, kFadeMs, {}, ingredient_set);
        }
        chef_pictures(p, *c, a);
        break;
    case SCREEN_MONEY: {
        p.box(x0, y0 + 20, x0 + B, y0 + 132);
        p.slide(y0 + 10, x0 + 10, y0 + 10, "TI-PMONE");
        p.fade(x0 + 10, y0 + 40, "MONEY", kFadeMs, {.right = i16(x0 + 220)});
        p.fade(x0 + 20, y0 + 92, "T-HARDWK");
        chef_pictures(p, *c, a);
        char amount[32];
        // Without a prize the amount shown is that of 0.
        p.characters(x0 + 10, y0 + 40, contest_layout::money_text(prize ? prize->cash : 0.0f, amount, sizeof amount));
        break;
    }
    case SCREEN_CHEF_RANK: {
        i32 count = 0;
        // The improved members are counted before any row is drawn, because the top of the first
        // row depends on the number of rows.
        for (u8 f : rank_improved) count += f != 0;
        i32 y = contest_layout::first_row_top(count, y0);
        // The team size is held to kMaxMembers so that n - 1 stays inside rank_improved.
        for (i32 n = std::min(a.members, i32(kMaxMembers)); n >= 1; --n) {
            // Skipped before y moves on, so members whose rank did not improve leave no gap
            // between the rows.
            if (!rank_improved[n - 1]) continue;
            p.box(x0, y, x0 + 304, y + 112);
            p.slide(y - 10, x0 + 10, y - 10, "ti_chefR");
            p.fade(x0 + 20, y + 72, "t_starch");
            chef_picture(p, *c, n, x0 + 180, y);
            UnitChef* chef = c->team_member(n);
            const i32 r = chef ? pop_rank.chef_rank(chef->id) : 0;
            // The suffix is placed at the x that characters answers, so it follows the number
            // however many digits the rank has. A missing chef is shown with rank 0.
            const i32 after = p.characters(x0 + 20, y + 15, misc.format_number(r, 1));
            p.fade(after, y + 30, contest_layout::ordinal_suffix(r));
            y += contest_layout::kRowStep;
        }
        break;
    }
    default: break;
    }
}
