#pragma once
// Writer of RESOURCE\OPINION.RES, the compiled opinion rules: the rule text
// of data/src/rules/opinion.txt ([ID], [CLASS], [TYPE], then per condition
// [STR], [SERIOUS] and [COND] lines) with each condition's expression turned
// into postfix tokens. Kept apart from the game's own compiler so that a
// shared misreading of the layout cannot pass the round trip.
#include <string>
#include <vector>

namespace datagen {

struct OpinionConditionText {
    int seriousness = 0;
    std::string text;
    std::string expression;
};

struct OpinionRuleText {
    int id = 0;
    std::string class_name, type_name;
    std::vector<OpinionConditionText> conditions;
};

// The rules in id order, each one's conditions by ascending seriousness
// (the caller keeps seriousness values of a rule distinct). Throws on a name
// or an expression it cannot compile.
std::string opinion_image(const std::vector<OpinionRuleText>& rules);
// Rule text of the OPINION tool's format (comments and blank lines skipped).
std::vector<OpinionRuleText> parse_opinion_text(const std::string& text);
// data/src/rules/opinion.txt into RESOURCE/OPINION.RES.
void sample_opinions(const std::string& src_dir, const std::string& out_dir);

}  // namespace datagen
