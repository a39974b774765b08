#pragma once
// The opinion rules customers judge a restaurant by (RESOURCE\OPINION.RES):
// each rule has an id, a class, a type and conditions of rising seriousness,
// each condition a player-visible text and a compiled postfix expression
// over named variables of the customer, its floor and its restaurant. The
// designers write the rules as text; the OPINION tool compiles that text
// into the file the game reads once at start-up, so that the game evaluates
// a condition without parsing.
#include "engine/base/types.h"

class File;

// One postfix token, as stored: bit 0 of `code` set for an operand whose id
// is bits 1-7, clear for an operator whose code is bits 1-7; `value` is the
// literal of operand id 14 and means nothing for any other token.
#pragma pack(push, 1)
struct OpinionToken {
    u8 code;
    float value;
};
#pragma pack(pop)
static_assert(sizeof(OpinionToken) == 5);

struct OpinionCondition {
    static constexpr i32 kTextSize = 151;
    static constexpr i32 kMaxTextLength = kTextSize - 1;

    i8 seriousness;
    char text[kTextSize];
    OpinionToken* tokens;  // owned; null when the condition has no code
    i8 token_count;
};

struct OpinionInfo {
    i16 id;
    u8 class_id;
    u8 type_id;
    OpinionCondition* conditions;  // owned, by ascending seriousness
    i8 condition_count;

    // Condition n, 1-based; null outside.
    OpinionCondition* get_condition(i32 n) const {
        return n >= 1 && n <= condition_count ? &conditions[n - 1] : nullptr;
    }
};

enum OpinionTokenKind : u8 {
    OPINION_OPERAND_LITERAL = 14,
    OPINION_OPERAND_FIRST = 15,
    OPINION_OPERAND_LAST = 100,
};

class OpinionRes {
public:
    static constexpr const char* kPath = "RESOURCE\\OPINION.RES";
    static constexpr i32 kClassCount = 4;
    static constexpr i32 kTypeCount = 13;
    static constexpr i32 kOperatorCount = 13;
    // Counts are stored in one byte and read back as signed.
    static constexpr i32 kMaxConditions = 127;
    static constexpr i32 kMaxTokens = 127;
    static constexpr i32 kMaxOpinions = 0x7FFF;
    static constexpr i32 kMaxLineLength = 1023;
    // Stored sizes of an opinion block and a condition block before its tokens.
    static constexpr i32 kOpinionBlock = 9;
    static constexpr i32 kConditionBlock = 157;

    OpinionRes() = default;
    ~OpinionRes() { deinit(); }
    OpinionRes(const OpinionRes&) = delete;
    OpinionRes& operator=(const OpinionRes&) = delete;

    void load();
    // Reads the whole file; a damaged file is fatal naming it.
    void read(File& file);
    // Reads an image of the file; `name` is the one a fatal report names.
    void read_bytes(const u8* data, u32 size, const char* name);
    bool write(File& file) const;
    void deinit();

    // 0 on success; 1 (or the parser's non-zero result) after an error,
    // which has been shown. Nothing is written unless everything passed.
    int compile(const char* input_name, const char* output_name);
    // Parses rule text of `size` bytes (`text[size]` is a zero) into this
    // object; 0 on success.
    int parse_text(const char* text, i32 size);
    // Sorts, then checks ids 1..count and each rule's fields; 0 when sound.
    int check();

    OpinionInfo* get(i32 id) const { return id >= 1 && id <= count ? &items[id - 1] : nullptr; }

    // Class, type and operator codes of their names (exact case; 0 when none);
    // variable ids of names in any case (14 for a literal, 0 when none).
    static u8 class_of_name(const char* name);
    static u8 type_of_name(const char* name);
    static u8 operator_of_text(const char* text);
    static i32 operator_precedence(u8 code);
    static u8 variable_of_name(const char* name);
    static const char* variable_name(u8 id);

    OpinionInfo* items = nullptr;
    i16 count = 0;

private:
    // Compiles an expression into `condition`; false after an error shown.
    bool compile_expression(const char* text, OpinionCondition* condition);
    OpinionInfo* add_opinion();
    OpinionCondition* add_condition(OpinionInfo* opinion);
};

// The OPINION command: program, "OPINION", input, output. The exit code.
int compile_opinion_file(int argc, char** argv);

extern OpinionRes opinion_res;
