// The OPINION tool: the designers' rule text compiled into OPINION.RES.
// Lines start with a key ([ID], [CLASS], [TYPE], [STR], [SERIOUS], [COND]);
// a condition's expression is lexed, checked for the order of operands,
// operators and parentheses, and turned into postfix tokens by operator
// precedence. Every message is shown in a box and the first error ends the
// compilation, so the output file is written only from a whole, checked set.
#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/dyn_array.h"
#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/stack_t.h"
#include "engine/fx/tokenizer.h"
#include "game/state/opinion_res.h"
#include "platform/msgbox.h"

namespace {

constexpr const char* kSourceName = "OpinRes";
// A character is still taken at length 125, so a token can reach 126 characters; the 127th byte of
// LexToken::text then stays the terminating zero.
constexpr i32 kMaxTokenText = 125;
constexpr i32 kOutputGrowStep = 10;

// Formats like printf and shows the result in a box; vsnprintf cuts it to 2047 characters, so a
// long quoted line cannot overrun the buffer.
[[gnu::format(printf, 1, 2)]] void show(const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    msg_box.show(text, nullptr, plat::MB_OK | plat::MB_ICONINFORMATION);
}

// LEX_NONE has to stay 0: a value-initialised LexToken then means that no token has begun, the
// state `lex` starts from and returns to after each token.
enum LexKind : u8 { LEX_NONE = 0, LEX_IDENT = 1, LEX_OPERATOR = 2, LEX_OPEN = 3, LEX_CLOSE = 4, LEX_NUMBER = 5 };

struct LexToken {
    u8 kind;
    char text[127];
};

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// strchr also finds the terminating zero of its string, so without the test of `c` a zero
// character would count as an operator.
bool is_operator_char(char c) { return c && std::strchr("!&*+-/<=>^|", c) != nullptr; }
bool is_paren(char c) { return c == '(' || c == ')'; }
// Line breaks are left out on purpose: read_line skips blanks first and must still see a break as
// the end of the line.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// The kind a character starts; LEX_NONE when it starts none.
u8 kind_started_by(char c) {
    if (is_letter(c)) return LEX_IDENT;
    if (is_digit(c)) return LEX_NUMBER;
    if (is_operator_char(c)) return LEX_OPERATOR;
    if (c == '(') return LEX_OPEN;
    if (c == ')') return LEX_CLOSE;
    return LEX_NONE;
}

// Appends the tokens of one expression to `out`. A token grows as long as characters continue its
// kind, so "a<=10" gives "a", "<=" and "10", while "*-" without a blank is one operator. On false,
// `out` may already hold the tokens before the error.
bool lex(const char* text, std::vector<LexToken>& out) {
    LexToken cur{};
    i32 length = 0;
    // With no token begun nothing is appended, so repeated blanks give no empty tokens. The reset
    // also fills the text with zeros, which keeps the next token terminated while it grows.
    auto finish = [&] {
        if (length) out.push_back(cur);
        cur = LexToken{};
        length = 0;
    };
    auto add = [&](char c) {
        if (length > kMaxTokenText) {
            show("Error: token too long.%s", cur.text);
            return false;
        }
        cur.text[length++] = c;
        return true;
    };
    auto start = [&](char c) {
        finish();
        cur.kind = kind_started_by(c);
        return add(c);
    };
    for (const char* p = text; *p && *p != '\r' && *p != '\n'; ++p) {
        char c = *p;
        bool continues = false;
        const char* after = nullptr;
        switch (cur.kind) {
        case LEX_NONE:
            // Inside the switch this `continue` belongs to the for loop: it moves on to the next
            // character.
            if (is_blank(c)) continue;
            // A number has to start with a digit: ".5" after a blank stops here, "0.5" does not.
            if (kind_started_by(c) == LEX_NONE) {
                show("Error: Unknown character '%c'.\r\n%s", c, cur.text);
                return false;
            }
            break;
        case LEX_IDENT:
            continues = is_letter(c) || is_digit(c);
            after = "identifer";
            break;
        case LEX_OPERATOR:
            continues = is_operator_char(c);
            after = "operator";
            break;
        case LEX_NUMBER:
            continues = is_digit(c) || c == '.';
            after = "number";
            break;
        // A parenthesis is never continued, so "((" becomes two tokens.
        default: after = "parenthesis"; break;
        }
        if (continues) {
            if (!add(c)) return false;
            continue;
        }
        if (is_blank(c)) {
            finish();
            continue;
        }
        // What may follow a token without a blank between them: an operator
        // character or a parenthesis after anything; a letter or digit only
        // after an operator or a parenthesis.
        bool may_follow = is_operator_char(c) || is_paren(c) || cur.kind == LEX_NONE ||
                          ((cur.kind == LEX_OPERATOR || cur.kind == LEX_OPEN || cur.kind == LEX_CLOSE) &&
                           kind_started_by(c) != LEX_NONE);
        // Refuses "12ab", for example. Something like ")a" passes here and is left to
        // check_syntax, which knows the order of operands.
        if (!may_follow) {
            show("Error: Invalid character '%c' after %s %s.", c, after, cur.text);
            return false;
        }
        if (!start(c)) return false;
    }
    finish();
    return true;
}

// Operands and operators must alternate, parentheses must balance, and the
// expression must end in an operand or ")": an expression ending in an
// operator would take more values from the evaluator than it pushed.
bool check_syntax(const std::vector<LexToken>& tokens) {
    // The start counts as the place after an operator, so an operand or "(" has to come first.
    // There are no signs: in "a > -1" the "-" stands where an operand is due and is refused.
    u8 prev = LEX_OPERATOR;
    i32 depth = 0;
    for (const LexToken& t : tokens) {
        bool after_operand = prev == LEX_IDENT || prev == LEX_NUMBER || prev == LEX_CLOSE;
        // After an operand or ")" just an operator or ")" may come; after an operator or "(" just
        // an operand or "(". This also refuses "()".
        bool illegal = after_operand ? (t.kind == LEX_IDENT || t.kind == LEX_NUMBER || t.kind == LEX_OPEN)
                                     : (t.kind == LEX_OPERATOR || t.kind == LEX_CLOSE);
        if (illegal) {
            show("Error: Illegal expression.");
            return false;
        }
        if (t.kind == LEX_OPEN) ++depth;
        if (t.kind == LEX_CLOSE && --depth < 0) {
            show("Error: Unmatched closing parenthesis.\r\n");
            return false;
        }
        prev = t.kind;
    }
    if (depth != 0) {
        show("Error: %d unmatched opening parenthesis.", depth);
        return false;
    }
    // `prev` still holds its starting value for an empty list, which is let through here; the
    // condition then gets no tokens and check() refuses it.
    if (!tokens.empty() && prev == LEX_OPERATOR) {
        show("Error: Illegal expression.");
        return false;
    }
    return true;
}

// For states that check_syntax should have ruled out; `line` is a line of this source, not of the
// rule text.
void internal_error(i32 line) { show("Error on line %d in file \"%s\".", line, kSourceName); }

// Operands go straight to `out`, while operators and "(" wait on the stack. For "(a + b) * c": a
// goes out, "+" waits, b goes out, ")" sends out "+" and drops "(", "*" waits, c goes out, and the
// end sends out "*", giving a b + c *. Expects tokens that passed check_syntax.
bool to_postfix(const std::vector<LexToken>& tokens, DynArray& out) {
    StackT stack;
    stack.init(sizeof(LexToken));
    auto emit_operator = [&](const LexToken& t) {
        // The lowest bit of a token's first byte tells its sort, 0 for an operator and 1 for an
        // operand, with the code in the bits above: operator code 3 is stored as 6, operand id 3
        // as 7.
        OpinionToken token{u8(OpinionRes::operator_of_text(t.text) << 1), 0.0f};
        out.append(&token);
    };
    for (const LexToken& t : tokens) {
        switch (t.kind) {
        case LEX_IDENT:
        case LEX_NUMBER: {
            u8 id = OpinionRes::variable_of_name(t.text);
            bool literal = t.kind == LEX_NUMBER;
            // The literal id is reserved for numbers: a name that maps to it is refused, just like
            // an unknown name, whose id is 0.
            if (literal ? id != OPINION_OPERAND_LITERAL : (id == 0 || id == OPINION_OPERAND_LITERAL)) {
                show("Error: Illegal operand \"%s\".", t.text);
                return false;
            }
            OpinionToken token{u8(id << 1 | 1), literal ? parse_script_float(t.text) : 0.0f};
            out.append(&token);
            break;
        }
        case LEX_OPERATOR: {
            u8 code = OpinionRes::operator_of_text(t.text);
            if (code == 0) {
                show("Error: Illegal operator \"%s\".", t.text);
                return false;
            }
            i32 precedence = OpinionRes::operator_precedence(code);
            while (!stack.empty()) {
                const LexToken* top = static_cast<const LexToken*>(stack.top());
                if (top->kind == LEX_OPEN) break;
                if (top->kind != LEX_OPERATOR) {
                    internal_error(__LINE__);
                    return false;
                }
                // A waiting operator of equal precedence goes out first, so equal ones group from
                // the left: "a + b + c" becomes a b + c +. One of lower precedence keeps waiting
                // until the new operator has gone out.
                if (OpinionRes::operator_precedence(OpinionRes::operator_of_text(top->text)) < precedence) break;
                emit_operator(*top);
                stack.pop(nullptr);
            }
            stack.push(&t);
            break;
        }
        case LEX_OPEN: stack.push(&t); break;
        case LEX_CLOSE:
            for (;;) {
                const LexToken* top = static_cast<const LexToken*>(stack.top());
                if (!top || (top->kind != LEX_OPEN && top->kind != LEX_OPERATOR)) {
                    internal_error(__LINE__);
                    return false;
                }
                bool open = top->kind == LEX_OPEN;
                // Written out before the pop, while `top` still points at a live stack entry. The
                // "(" itself is dropped without a token.
                if (!open) emit_operator(*top);
                stack.pop(nullptr);
                if (open) break;
            }
            break;
        default: internal_error(__LINE__); return false;
        }
    }
    // What still waits goes out from the top down, so the operators that bind tighter come first.
    while (!stack.empty()) {
        const LexToken* top = static_cast<const LexToken*>(stack.top());
        if (top->kind != LEX_OPERATOR) {
            internal_error(__LINE__);
            return false;
        }
        emit_operator(*top);
        stack.pop(nullptr);
    }
    return true;
}

// Compares just the key's length and minds the case, so the value may follow the key without a
// blank.
bool starts_with(const char* line, const char* key) { return std::strncmp(line, key, std::strlen(key)) == 0; }

// Collapses every run of spaces after the first non-space character.
void collapse_spaces(char* text) {
    // Leading spaces stay as they are: "  a   b" becomes "  a b". Writing in place works because
    // `w` never gets ahead of `p`.
    char* p = text;
    while (*p == ' ') ++p;
    char* w = p;
    for (; *p; ++p)
        if (!(*p == ' ' && w > text && w[-1] == ' ')) *w++ = *p;
    *w = 0;
}

// One line of rule text into `line` (room for kMaxLineLength + 1); `p`
// moves past it. False when the line is too long. `broken` tells whether
// the line ended in a line break rather than at the end of the text.
bool read_line(const char*& p, char* line, bool* broken) {
    while (is_blank(*p)) ++p;
    i32 n = 0;
    *broken = false;
    for (;;) {
        char c = *p;
        if (c == 0) break;
        // "\r" and "\n" each end a line, so a CRLF break yields the line and then an empty one.
        // The line numbers in parse_text count on this.
        if (c == '\r' || c == '\n') {
            ++p;
            *broken = true;
            break;
        }
        if (c == '\\') {
            // The line goes on with the next physical line.
            while (*p && *p != '\n') ++p;
            // Whatever stands between the backslash and the line break is dropped, but the next
            // line's leading blanks are kept, and the length limit applies to the joined line.
            if (*p) ++p;
            continue;
        }
        if (n >= OpinionRes::kMaxLineLength) {
            line[n] = 0;
            show("Error: Line too long.\r\n%s", line);
            return false;
        }
        line[n++] = c;
        ++p;
    }
    line[n] = 0;
    return true;
}

// Clearing the pointer and the count lets this be called again on the same condition without a
// second release.
void free_tokens(OpinionCondition* condition) {
    if (condition->tokens) MEM_DEL(condition->tokens);
    condition->tokens = nullptr;
    condition->token_count = 0;
}

int compare_opinions(const void* a, const void* b) {
    return static_cast<const OpinionInfo*>(a)->id - static_cast<const OpinionInfo*>(b)->id;
}

// Puts the mildest condition first. qsort promises no order among conditions of equal seriousness.
int compare_conditions(const void* a, const void* b) {
    return static_cast<const OpinionCondition*>(a)->seriousness - static_cast<const OpinionCondition*>(b)->seriousness;
}

}  // namespace

// Resizing may move the array, so pointers to earlier rules must be fetched again after this call.
// The zeroed fields let check() notice a class, type or condition that was never given.
OpinionInfo* OpinionRes::add_opinion() {
    items = static_cast<OpinionInfo*>(MEM_RESIZE(items, i32(sizeof(OpinionInfo)) * (count + 1)));
    OpinionInfo* info = &items[count++];
    std::memset(info, 0, sizeof *info);
    return info;
}

// May move the rule's conditions, so older pointers to them end here. The caller keeps the count
// below kMaxConditions, as it is narrowed to a signed byte.
OpinionCondition* OpinionRes::add_condition(OpinionInfo* opinion) {
    i32 n = opinion->condition_count;
    opinion->conditions =
        static_cast<OpinionCondition*>(MEM_RESIZE(opinion->conditions, i32(sizeof(OpinionCondition)) * (n + 1)));
    OpinionCondition* condition = &opinion->conditions[n];
    std::memset(condition, 0, sizeof *condition);
    opinion->condition_count = i8(n + 1);
    return condition;
}

// The condition is changed only after the whole expression has passed, so a failure leaves its
// former tokens in place.
bool OpinionRes::compile_expression(const char* text, OpinionCondition* condition) {
    std::vector<LexToken> tokens;
    if (!lex(text, tokens) || !check_syntax(tokens)) return false;
    DynArray out;
    out.init(sizeof(OpinionToken), kOutputGrowStep, 0);
    if (!to_postfix(tokens, out)) return false;
    // The count is stored in a signed byte.
    if (out.count > kMaxTokens) {
        show("Error: Expression too long (%d tokens, at most %d).", out.count, kMaxTokens);
        return false;
    }
    free_tokens(condition);
    // An empty expression succeeds and leaves the condition without tokens; check() reports it
    // later.
    if (out.count == 0) return true;
    condition->tokens = static_cast<OpinionToken*>(MEM_ALLOC(i32(sizeof(OpinionToken)) * out.count));
    // DynArray counts its entries from 1, the token block from 0.
    for (i32 i = 1; i <= out.count; ++i) std::memcpy(&condition->tokens[i - 1], out.get(i), sizeof(OpinionToken));
    condition->token_count = i8(out.count);
    return true;
}

// Each key applies to what was opened last: [ID] opens a rule, [STR] opens a condition of it, and
// [COND] and [SERIOUS] fill that condition. The text must end in a zero, where read_line stops.
// Returns 0 when all was taken, 1 after an error.
int OpinionRes::parse_text(const char* text, i32 size) {
    const char* p = text;
    const char* end = text + size;
    char line[kMaxLineLength + 1];
    i32 lines_read = 0;
    for (;;) {
        bool broken = false;
        if (!read_line(p, line, &broken)) {
            show("Error reading line %d.", lines_read / 2 + 1);
            return 1;
        }
        i32 number = lines_read / 2 + 1;
        ++lines_read;
        // A last line that reached the end of the text without a line break
        // is not taken.
        if (!broken) return 0;
        // Looked up anew for each line, because add_opinion and add_condition may move the arrays.
        OpinionInfo* opinion = count ? &items[count - 1] : nullptr;
        OpinionCondition* condition =
            opinion && opinion->condition_count ? &opinion->conditions[opinion->condition_count - 1] : nullptr;
        bool needs_opinion = starts_with(line, "[CLASS]") || starts_with(line, "[TYPE]") ||
                             starts_with(line, "[STR]") || starts_with(line, "[COND]") ||
                             starts_with(line, "[SERIOUS]");
        if (needs_opinion && !opinion) {
            show("Error: Opinion id not found.\r\nLine %d", number);
            return 1;
        }
        // Only the newest rule's conditions count, so [COND] straight after [ID] is refused even
        // when the rule before has conditions.
        if ((starts_with(line, "[COND]") || starts_with(line, "[SERIOUS]")) && !condition) {
            show("Error: Opinion string not found.\r\nLine %d", number);
            return 1;
        }
        // Skips comment lines, which start with "/", and empty lines, among them the second half
        // of each CRLF break.
        if (line[0] == 0 || line[0] == '/') {
        } else if (starts_with(line, "[ID]")) {
            // The count is a 16-bit number in the file and in the game.
            if (count >= kMaxOpinions) {
                show("Error: More than %d opinions.\r\nLine %d", kMaxOpinions, number);
                return 1;
            }
            // atoi gives 0 for text that is no number, and check() refuses an id of 0.
            add_opinion()->id = i16(std::atoi(line + 4));
        } else if (starts_with(line, "[CLASS]")) {
            opinion->class_id = class_of_name(line + 7);
            if (!opinion->class_id) {
                show("Error: Invalid opinion class.\r\nLine %d\r\n%s", number, line);
                return 1;
            }
        } else if (starts_with(line, "[TYPE]")) {
            opinion->type_id = type_of_name(line + 6);
            if (!opinion->type_id) {
                show("Error: Invalid opinion type.\r\nLine %d\r\n%s", number, line);
                return 1;
            }
        } else if (starts_with(line, "[STR]")) {
            const char* rest = line + 5;
            // Measured before the spaces are collapsed, so repeated spaces count towards the
            // limit.
            if (std::strlen(rest) > size_t(OpinionCondition::kMaxTextLength)) {
                show("Error: Opinion name too long.\r\nLine %d\r\n%s", number, rest);
                return 1;
            }
            // The count is stored in a signed byte.
            if (opinion->condition_count >= kMaxConditions) {
                show("Error: More than %d sub-opinions for opinion (id=%d).\r\nLine %d", kMaxConditions, opinion->id,
                     number);
                return 1;
            }
            condition = add_condition(opinion);
            std::strcpy(condition->text, rest);
            collapse_spaces(condition->text);
        } else if (starts_with(line, "[COND]")) {
            // This message does not end the compilation: the new expression, if it compiles,
            // replaces the old tokens.
            if (condition->tokens)
                show("Error: Condition already exist for opinion \"%s\"\r\nLine %d\r\n%s", condition->text, number,
                     line);
            if (!compile_expression(line + 6, condition)) {
                show("Error paring expression.\r\nLine %d\r\n%s", number, line);
                return 1;
            }
        } else if (starts_with(line, "[SERIOUS]")) {
            condition->seriousness = i8(std::atoi(line + 9));
        } else {
            show("Error: Unknown format.\r\nLine %d\r\n%s", number, line);
            return 1;
        }
        if (p >= end) return 0;
    }
}

// Returns 0 for a whole set and 1 at the first error. It also sorts the rules by id and their
// conditions by seriousness, so it has to run before the set is written.
int OpinionRes::check() {
    if (count == 0) return 1;
    std::qsort(items, size_t(count), sizeof(OpinionInfo), compare_opinions);
    for (i32 k = 0; k < count; ++k)
        if (items[k].conditions)
            std::qsort(items[k].conditions, size_t(items[k].condition_count), sizeof(OpinionCondition),
                       compare_conditions);
    // After sorting, the rule at position j must have id j. Ids 1, 1, 2 fail at j = 2 as
    // duplicated, since 1 < 2; ids 1, 3 fail at j = 2 as missing, since 3 > 2.
    for (i32 j = 1; j <= count; ++j) {
        i32 id = items[j - 1].id;
        if (id <= 0) {
            show("Error: Illegal opinion id (id=%d).", id);
            return 1;
        }
        if (id < j) {
            show("Error: Opinion id duplicated (id=%d).", id);
            return 1;
        }
        if (id > j) {
            show("Error: Opinion id missing (id=%d).", j);
            return 1;
        }
    }
    // Position and id agree from here on, so `k` serves as the id in the messages.
    for (i32 k = 1; k <= count; ++k) {
        const OpinionInfo& info = items[k - 1];
        if (info.class_id < 1 || info.class_id > kClassCount) {
            show("Error: Illegal class id (id=%d).", k);
            return 1;
        }
        if (info.type_id < 1 || info.type_id > kTypeCount) {
            show("Error: Illegal type id (id=%d).", k);
            return 1;
        }
        if (info.condition_count < 1) {
            show("Error: No sub-opinion for opinion (id=%d).", k);
            return 1;
        }
        for (i32 n = 0; n < info.condition_count; ++n) {
            const OpinionCondition& cond = info.conditions[n];
            if (cond.seriousness < 1 || cond.seriousness > 10) {
                show("Error: Seriousness not between 1 and 10 (id=%d).", k);
                return 1;
            }
            if (!cond.text[0]) {
                show("Error: Empty opinion string (id=%d).", k);
                return 1;
            }
            if (!cond.tokens) {
                show("Error: No condition for opinion (id=%d).", k);
                return 1;
            }
        }
    }
    return 0;
}

// Reads, parses, checks and writes, in that order. `release` empties the table on each way out, so
// the object holds no rules afterwards, whether it succeeded or not.
int OpinionRes::compile(const char* input_name, const char* output_name) {
    struct Release {
        OpinionRes* res;
        ~Release() { res->deinit(); }
    } release{this};
    deinit();
    std::string text;
    {
        File in;
        in.open(input_name, true, false);
        u32 size = in.size();
        text.assign(size, '\0');
        if (size && !in.read_whole(text.data(), i32(size))) {
            show("Error reading file \"%s\".", input_name);
            return 1;
        }
    }
    // parse_text has already shown what was wrong and on which line; the message here adds the
    // file's name.
    if (int result = parse_text(text.c_str(), i32(text.size()))) {
        show("Error reading file \"%s\".", input_name);
        return result;
    }
    if (count == 0) {
        show("Error: No input read from \"%s\".", input_name);
        return 1;
    }
    // Has to come before out.create, so that a faulty set never touches the output file.
    if (check()) return 1;
    File out;
    out.create(output_name, true, false);
    write(out);
    out.close();
    return 0;
}

int compile_opinion_file(int argc, char** argv) {
    // The program's name, the word OPINION and the two file names make four. The result is 0 on
    // success and 1 on failure.
    if (argc != 4) {
        const char* self = argc > 0 && argv[0] ? argv[0] : "";
        show(
            "Error: Illegal number of arguments.\r\nSyntax: %s OPINION <inFileName> <outFileName>\r\n\r\ne.g. %s "
            "OPINION opinion.txt opinion.res",
            self, self);
        return 1;
    }
    OpinionRes res;
    return res.compile(argv[2], argv[3]);
}
