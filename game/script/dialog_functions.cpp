/*
 * Carries out the dialogue calls of event scripts. A call's name is looked up in a table; call()
 * then acts on the dialogue window or the conversation panel and leaves a result in the call, and
 * poll() tells whether a waiting script may go on. Both read the speaker, talk and time-out afresh
 * from the call's arguments, so the positions used by one must match those used by the other. The
 * talk gesture begun by call() is ended by poll() once the line is done.
 */
#include "game/script/dialog_functions.h"

#include <cstring>
#include <strings.h>

#include "engine/base/misc.h"
#include "game/city/game_view_hooks.h"
#include "game/state/panel_hooks.h"
#include "game/interior/place.h"
#include "game/res/anim_sequence.h"
#include "game/script/dialog_system.h"
#include "game/res/dialog_text_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_order.h"

namespace {

// The values index kNames, so both lists must keep the same order. UNKNOWN_FUNCTION comes last
// because it is also the size of that table and the result of a failed search.
enum DialogFunction : i32 {
    ADD_DIALOG,
    ADD_CUSTOMER_DIALOG,
    ADD_CHEF_DIALOG,
    LOCALIZE_DIALOG,
    DEL_DIALOG,
    DEL_CUSTOMER_DIALOG,
    DEL_CHEF_DIALOG,
    DEL_ALL_DIALOG,
    ADD_CHOICE_DIALOG,
    ADD_CUSTOMER_CHOICE_DIALOG,
    ADD_CHEF_CHOICE_DIALOG,
    GET_CHOICE,
    GET_CUSTOMER_CHOICE,
    GET_CHEF_CHOICE,
    UNKNOWN_FUNCTION,
};

constexpr const char* kNames[UNKNOWN_FUNCTION] = {
    "add_dialog",
    "add_customer_dialog",
    "add_chef_dialog",
    "localize_dialog",
    "del_dialog",
    "del_customer_dialog",
    "del_chef_dialog",
    "del_all_dialog",
    "add_choice_dialog",
    "add_customer_choice_dialog",
    "add_chef_choice_dialog",
    "get_choice",
    "get_customer_choice",
    "get_chef_choice",
};

// Speaker, text and the four values of a rectangle.
constexpr i32 kRectangleArguments = 6;
// The rectangle form with talk, start and time-out after it: 6 + 3.
constexpr i32 kMostArguments = 9;

// Compares without regard to case; the index of the matching name is the enum value itself.
DialogFunction function_of(const ScriptStatementFunctionCode& code) {
    for (i32 n = 0; n < UNKNOWN_FUNCTION; ++n)
        if (strcasecmp(code.function_name.c_str(), kNames[n]) == 0) return DialogFunction(n);
    return UNKNOWN_FUNCTION;
}

// Gives the fallback whenever argument_int() reports no value, which is how optional arguments get
// their defaults.
i32 int_argument(const ScriptStatementFunctionCode& code, i32 n, i32 otherwise) {
    i32 value = otherwise;
    return code.argument_int(n, &value) ? value : otherwise;
}

// Where a line's optional talk, start and time-out arguments sit: after the
// text, or after the rectangle.
i32 line_options_at(i32 n) { return n >= kRectangleArguments + 1 ? 7 : 3; }

// A start below 1 means the line has no time-out at all. The sum is done in 64 bits so that it
// cannot overflow. With start 5000 and time-out 60000 it turns true at 65000.
bool timed_out(i32 start, i32 timeout) { return start >= 1 && i64(misc.get_time_ms()) - start >= timeout; }

// The talk value that keeps the speaker silent.
constexpr i32 kSilent = -100;

// The speaker: 0 the unit whose script runs, -1 the player unit of the
// place shown, else a unit id; null for none (a place's or the game's
// script has no unit of its own).
Unit* speaker_of(const ScriptStatementFunctionCode& code, u8 holder_kind, void* holder) {
    // A speaker argument that cannot be read counts as 0, the script's own unit.
    const i32 id = int_argument(code, 1, 0);
    // The holder is an untyped pointer, so its kind must be checked before it may be cast to a
    // unit.
    if (id == 0)
        return holder && (holder_kind == SHK_PLAYER || holder_kind == SHK_CUSTOMER) ? static_cast<Unit*>(holder)
                                                                                    : nullptr;
    if (id == -1) {
        const Place* place = game_views.shown_place();
        return place ? unit_array.get(place->player_unit) : nullptr;
    }
    return unit_array.get(id);
}

// A line's talk argument: a talk value (0 without one) or a sequence name.
struct Talk {
    i32 value = 0;
    // Set only for a string argument; value then stays 0.
    const char* sequence = nullptr;
};

Talk talk_of(const ScriptStatementFunctionCode& code) {
    Talk talk;
    // With 4 arguments the talk is the third, with 8 the seventh.
    const i32 at = line_options_at(code.child_count());
    if (code.argument_type(at) == SVT_STRING)
        talk.sequence = code.argument_text(at);
    else
        talk.value = int_argument(code, at, 0);
    return talk;
}

// Text of dots and spaces only (and not empty): the speaker stays silent.
bool only_dots(const char* text) {
    // An empty text does not count as dots, so such a line still starts the talk gesture.
    if (!text || !text[0]) return false;
    for (const char* c = text; *c; ++c)
        if (*c != '.' && *c != ' ') return false;
    return true;
}

// A named sequence wins over the orders. Without one, a standing speaker gets the talk value with
// its order, while a seated one is given the same order whatever the value is.
void start_talk(Unit* speaker, const Talk& talk) {
    if (!speaker || talk.value == kSilent) return;
    if (talk.sequence) {
        speaker->play_clip(cust_anim_res.find(talk.sequence));
    } else if (!speaker->is_seated()) {
        speaker->issue_order(UnitOrder::set(ORDER_STAND_TALK, 0, 0, 0, i16(talk.value)));
    } else {
        speaker->issue_order(UnitOrder::set(ORDER_SIT_TALK3, 0, 0, 0, 0));
    }
}

// The counterpart of start_talk(): a named sequence is finished as a clip, anything else is ended
// by an order. Whether the unit sits is asked again here, so the order fits its posture at the end
// of the line.
void end_talk(Unit* speaker, const Talk& talk) {
    if (!speaker || talk.value == kSilent) return;
    if (talk.sequence)
        speaker->finish_clip();
    else
        speaker->issue_order(UnitOrder::set(speaker->is_seated() ? ORDER_SIT_IDLE : ORDER_STOP, 0, 0, 0, 0));
}

}  // namespace

// The text itself serves as the code to look up. When the table is not loaded or find_code() gives
// 0, the text stays as it was passed; null becomes empty.
void DialogFunctions::localize(const char* text, bool collapse, String& out) {
    out.assign(text ? text : "");
    if (dialog_text_res.loaded) {
        const i32 n = dialog_text_res.find_code(out.c_str());
        if (n) dialog_text_res.text_of(n, out);
    }
    if (!collapse) return;
    // Collapsing works in place on a plain buffer, hence the copy. Its size relies on a String
    // holding at most kMaxLength characters, plus the terminator.
    char buffer[String::kMaxLength + 1];
    std::strcpy(buffer, out.c_str());
    misc.collapse_spaces(buffer, -1);
    out.assign(buffer);
}

// Forms that return early for too few or too many arguments set no result and open nothing; poll()
// repeats the same limits so that a script does not wait on them.
void DialogFunctions::call(ScriptStatementFunctionCode& code, u8 holder_kind, void* holder) {
    const i32 n = code.child_count();
    const DialogFunction function = function_of(code);
    String text;
    switch (function) {
    case ADD_DIALOG:
    case ADD_CUSTOMER_DIALOG:
    case ADD_CHEF_DIALOG: {
        // A line needs its speaker and text; more than nine arguments name
        // no layout.
        if (n < 2 || n > kMostArguments) return;
        localize(code.argument_text(2), true, text);
        const i32 speaker = int_argument(code, 1, 0);
        // The result of a line that goes only to the conversation panel, where there is no entry
        // number to give.
        i32 entry = 1;
        // Only the plain form clears the window first; a customer's or chef's line with a
        // rectangle is added to the entries already there.
        if (n >= kRectangleArguments) {
            if (function == ADD_DIALOG) dialog_system.clear();
            entry = dialog_system.add_entry(speaker, text.c_str(), int_argument(code, 3, -1), int_argument(code, 4, -1),
                                            int_argument(code, 5, -1), int_argument(code, 6, -1));
        } else if (function == ADD_DIALOG) {
            dialog_system.clear();
            entry = dialog_system.add_entry(speaker, text.c_str(), -1, -1, -1, -1);
        }
        // The customer's and the chef's lines go to the conversation panel's
        // bubbles; with a rectangle, to the dialogue window instead.
        if (function != ADD_DIALOG) {
            const i32 side = function == ADD_CUSTOMER_DIALOG ? PanelHooks::CUSTOMER_SIDE : PanelHooks::CHEF_SIDE;
            const Unit* who = speaker_of(code, holder_kind, holder);
            // The side's old speech goes even when the new line is shown in the dialogue window.
            panels().delete_speech(side);
            if (n < kRectangleArguments) panels().add_speech(side, who ? i16(who->id) : 0, text.c_str());
        }
        code.set_result_int(entry);
        Talk talk = talk_of(code);
        // A named sequence is still played for a line of dots; only the default gesture is
        // dropped.
        if (!talk.sequence && only_dots(text.c_str())) talk.value = kSilent;
        start_talk(speaker_of(code, holder_kind, holder), talk);
        break;
    }
    case LOCALIZE_DIALOG:
        localize(code.argument_text(1), true, text);
        code.set_result_text(text.c_str());
        break;
    case DEL_DIALOG: dialog_system.remove_entry(int_argument(code, 1, 0)); break;
    case DEL_ALL_DIALOG: dialog_system.clear(); break;
    case ADD_CHOICE_DIALOG: {
        if (n < 2) return;
        const char* prompt = code.argument_text(2);
        // An empty prompt is not looked up and stays empty, so choices can be offered without a
        // text above them.
        if (prompt && prompt[0])
            localize(prompt, true, text);
        else
            text.assign(prompt ? prompt : "");
        dialog_system.clear();
        const i32 entry = dialog_system.add_entry(int_argument(code, 1, 0), text.c_str(), -1, -1, -1, -1);
        // Pairs of choice text and active flag up to the first int at an
        // odd position; a choice without its flag is left out.
        for (i32 a = 3; a + 1 <= n && code.argument_type(a) != SVT_INT; a += 2) {
            String choice;
            localize(code.argument_text(a), false, choice);
            dialog_system.add_choice(entry, choice.c_str(), int_argument(code, a + 1, 0) != 0, -1, -1, -1, -1);
        }
        // poll() reads this number back to know which entry it is waiting for.
        code.set_result_int(entry);
        break;
    }
    case ADD_CUSTOMER_CHOICE_DIALOG:
    case ADD_CHEF_CHOICE_DIALOG: {
        if (n < 2) return;
        const i32 side = function == ADD_CUSTOMER_CHOICE_DIALOG ? PanelHooks::CUSTOMER_SIDE : PanelHooks::CHEF_SIDE;
        localize(code.argument_text(2), true, text);
        const Unit* who = speaker_of(code, holder_kind, holder);
        // The old speech has to go before the new one and its answers are added.
        panels().delete_speech(side);
        panels().add_speech(side, who ? i16(who->id) : 0, text.c_str());
        // Pairs of answer text and shown flag up to the first int at an odd position.
        for (i32 a = 3; a + 1 <= n && code.argument_type(a) != SVT_INT; a += 2) {
            String answer;
            localize(code.argument_text(a), false, answer);
            panels().add_answer(side, answer.c_str(), int_argument(code, a + 1, 0) != 0);
        }
        // The panel is asked by side, so no entry number is needed here.
        code.set_result_int(1);
        break;
    }
    // Gives 0 while nothing has been chosen or when the entry is gone.
    case GET_CHOICE: code.set_result_int(dialog_system.get_choice(int_argument(code, 1, 0))); break;
    case GET_CUSTOMER_CHOICE: code.set_result_int(panels().chosen_answer(PanelHooks::CUSTOMER_SIDE)); break;
    case GET_CHEF_CHOICE: code.set_result_int(panels().chosen_answer(PanelHooks::CHEF_SIDE)); break;
    case DEL_CUSTOMER_DIALOG: panels().delete_speech(PanelHooks::CUSTOMER_SIDE); break;
    case DEL_CHEF_DIALOG: panels().delete_speech(PanelHooks::CHEF_SIDE); break;
    default:
        // An unknown name does nothing.
        break;
    }
}

// True means the wait is over. Asking may be repeated until then; the speaker's gesture is ended
// only on the call that reports a line done.
bool DialogFunctions::poll(ScriptStatementFunctionCode& code, void* holder) {
    const i32 n = code.child_count();
    const DialogFunction function = function_of(code);
    switch (function) {
    case ADD_DIALOG:
    case ADD_CUSTOMER_DIALOG:
    case ADD_CHEF_DIALOG: {
        if (n < 2 || n > kMostArguments) return true;
        const i32 at = line_options_at(n);
        // Start and time-out follow the talk argument: 4 and 5 in the short form, 8 and 9 after a
        // rectangle.
        const i32 start = int_argument(code, at + 1, 0);
        const i32 timeout = int_argument(code, at + 2, kDefaultTimeout);
        const bool read = function == ADD_DIALOG ? dialog_system.entries_finished() : panels().speech_read();
        const bool done = read || timed_out(start, timeout);
        if (done) end_talk(speaker_of(code, code.holder_kind, holder), talk_of(code));
        return done;
    }
    case ADD_CHOICE_DIALOG: {
        // A call that opened nothing has nothing to wait for.
        if (n < 2) return true;
        i32 start = 0, timeout = kDefaultTimeout;
        // Walks the same odd positions as call(). Two choices with their flags fill 3 to 6, so the
        // start is argument 7 and the time-out argument 8.
        for (i32 a = 3; a <= n; a += 2)
            if (code.argument_type(a) == SVT_INT) {
                start = int_argument(code, a, 0);
                timeout = int_argument(code, a + 1, kDefaultTimeout);
                break;
            }
        // The entry number left as the result by call(). If none can be read it stays 0, which
        // names no entry, and only the time-out can end the wait.
        i32 entry = 0;
        code.value_bits(&entry);
        return dialog_system.entry_finished(entry) || timed_out(start, timeout);
    }
    case ADD_CUSTOMER_CHOICE_DIALOG:
    case ADD_CHEF_CHOICE_DIALOG: {
        if (n < 2) return true;
        i32 start = 0, timeout = kDefaultTimeout;
        for (i32 a = 3; a <= n; a += 2)
            if (code.argument_type(a) == SVT_INT) {
                start = int_argument(code, a, 0);
                timeout = int_argument(code, a + 1, kDefaultTimeout);
                break;
            }
        const i32 side = function == ADD_CUSTOMER_CHOICE_DIALOG ? PanelHooks::CUSTOMER_SIDE : PanelHooks::CHEF_SIDE;
        return panels().answer_chosen(side) || timed_out(start, timeout);
    }
    default: return true;
    }
}
