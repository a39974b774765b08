/*
 * Turns readable opinion rules into the binary rule image. parse_opinion_text cuts the source into
 * rules with their conditions and sorts them by id; opinion_image then writes the rules in the
 * order it is given, replacing names with numbers and sending each condition's expression through
 * split_expression and an ExpressionCompiler. Each condition gets a fresh compiler, so its tokens,
 * output and count never mix with another's. Unknown names, operators and line keys end the run
 * with an exception.
 */
#include "tools/datagen/opinion_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <strings.h>

#include "game/state/opinion_names.h"
#include "tools/datagen/bytes.h"

namespace datagen {

namespace {

constexpr size_t kTextBytes = 151;

// The result is the table position plus one, so the first name gives 1.
template <size_t N>
int index_of(const char* const (&names)[N], const std::string& name) {
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) return int(i + 1);
    throw std::runtime_error("opinion: unknown name " + name);
}

int operator_code(const std::string& text) {
    for (int i = 0; i < 13; ++i)
        if (text == opinion_names::kOperators[i].text) return i + 1;
    throw std::runtime_error("opinion: unknown operator " + text);
}

// Takes the 1-based code from operator_code, hence the step back by one.
int precedence(int code) { return opinion_names::kOperators[code - 1].precedence; }

// A token is a code byte followed by a float. Bit 0 of the byte marks an operand and the bits
// above it hold the code: operator 3 gives 6, a numeric constant gives 14 << 1 | 1 = 29.
void put_token(std::string& out, int code, float value) {
    put_u8(out, unsigned(code));
    put_f32(out, value);
}

// Precedence climbing over a token list: operand (op)*, left-grouping.
struct ExpressionCompiler {
    std::vector<std::string> tokens;
    size_t at = 0;
    std::string out;
    int count = 0;

    // Emits a constant, a variable or a whole bracketed expression. Brackets leave no token of
    // their own, since postfix order already carries the grouping. at() throws when the text ends
    // where an operand is due, which also rejects an empty expression.
    void operand() {
        const std::string& t = tokens.at(at++);
        if (t == "(") {
            expression(1);
            if (tokens.at(at++) != ")") throw std::runtime_error("opinion: missing )");
            return;
        }
        if (std::isdigit(static_cast<unsigned char>(t[0]))) {
            put_token(out, 14 << 1 | 1, std::strtof(t.c_str(), nullptr));
        } else {
            int id = 0;
            for (int i = 0; i < 86 && !id; ++i)
                if (strcasecmp(t.c_str(), opinion_names::kVariableNames[i]) == 0)
                    id = i + opinion_names::kFirstVariable;
            if (!id) throw std::runtime_error("opinion: unknown variable " + t);
            put_token(out, id << 1 | 1, 0.0f);
        }
        ++count;
    }
    // The right operand is compiled with a minimum one above the operator's own precedence, so an
    // equal operator returns to this loop and groups to the left: a - b - c becomes a b - c -. A
    // tighter operator stays in the inner call and is emitted first.
    void expression(int min_precedence) {
        operand();
        while (at < tokens.size() && tokens[at] != ")") {
            int code = operator_code(tokens[at]);
            if (precedence(code) < min_precedence) return;
            ++at;
            expression(precedence(code) + 1);
            put_token(out, code << 1, 0.0f);
            ++count;
        }
    }
};

std::vector<std::string> split_expression(const std::string& text) {
    std::vector<std::string> tokens;
    size_t i = 0;
    // strchr also matches the terminating zero, so a NUL character has to be ruled out separately.
    auto is_op = [](char c) { return std::strchr("!&*+-/<=>^|", c) != nullptr && c; };
    while (i < text.size()) {
        char c = text[i];
        size_t j = i + 1;
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.') {
            while (j < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_' || text[j] == '.'))
                ++j;
        } else if (is_op(c)) {
            while (j < text.size() && is_op(text[j])) ++j;
        }
        // A bracket stays a token of one character, while a run of operator characters becomes a
        // single token: "a>=(b" gives a, >=, ( and b.
        tokens.push_back(text.substr(i, j - i));
        i = j;
    }
    return tokens;
}

}  // namespace

std::string opinion_image(const std::vector<OpinionRuleText>& rules) {
    std::string out;
    put_u16(out, unsigned(rules.size()));
    for (const OpinionRuleText& rule : rules) {
        put_u16(out, unsigned(rule.id));
        put_u8(out, unsigned(index_of(opinion_names::kClassNames, rule.class_name)));
        put_u8(out, unsigned(index_of(opinion_names::kTypeNames, rule.type_name)));
        put_u32(out, 0);
        put_u8(out, unsigned(rule.conditions.size()));
        std::vector<OpinionConditionText> conditions = rule.conditions;
        std::stable_sort(conditions.begin(), conditions.end(),
                         [](const auto& a, const auto& b) { return a.seriousness < b.seriousness; });
        for (const OpinionConditionText& c : conditions) {
            put_u8(out, unsigned(c.seriousness));
            // At most 150 bytes are kept, so the fixed field of 151 always ends in a zero.
            std::string text = c.text.substr(0, kTextBytes - 1);
            text.resize(kTextBytes, '\0');
            out += text;
            ExpressionCompiler compiler;
            compiler.tokens = split_expression(c.expression);
            compiler.expression(1);
            // A stray ) stops the outermost expression early, and the tokens left over reveal it.
            if (compiler.at != compiler.tokens.size())
                throw std::runtime_error("opinion: bad expression " + c.expression);
            put_u32(out, 1);
            put_u8(out, unsigned(compiler.count));
            out += compiler.out;
        }
    }
    return out;
}

std::vector<OpinionRuleText> parse_opinion_text(const std::string& text) {
    std::vector<OpinionRuleText> rules;
    size_t start = 0;
    while (start < text.size()) {
        // Splitting at either character turns CR LF into a line and an empty one, which is skipped
        // below.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        size_t first = line.find_first_not_of(" \t");
        line = first == std::string::npos ? "" : line.substr(first);
        // What follows the key is kept as written, so a blank after [CLASS] would become part of
        // the name looked up later.
        auto rest = [&](const char* key) { return line.substr(std::strlen(key)); };
        auto has = [&](const char* key) { return line.rfind(key, 0) == 0; };
        if (line.empty() || line[0] == '/') continue;
        if (has("[ID]")) {
            rules.emplace_back();
            rules.back().id = std::atoi(rest("[ID]").c_str());
        } else if (has("[CLASS]")) {
            rules.back().class_name = rest("[CLASS]");
        } else if (has("[TYPE]")) {
            rules.back().type_name = rest("[TYPE]");
        } else if (has("[STR]")) {
            // Opens a condition; the [SERIOUS] and [COND] lines after it fill the last one opened.
            rules.back().conditions.push_back({0, rest("[STR]"), ""});
        } else if (has("[SERIOUS]")) {
            rules.back().conditions.back().seriousness = std::atoi(rest("[SERIOUS]").c_str());
        } else if (has("[COND]")) {
            rules.back().conditions.back().expression = rest("[COND]");
        } else {
            throw std::runtime_error("opinion: unknown line " + line);
        }
    }
    std::stable_sort(rules.begin(), rules.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return rules;
}

void sample_opinions(const std::string& src_dir, const std::string& out_dir) {
    write_file(out_dir + "/RESOURCE/OPINION.RES",
               opinion_image(parse_opinion_text(read_file(src_dir + "/rules/opinion.txt"))));
}

}  // namespace datagen
