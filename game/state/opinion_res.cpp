// The opinion rules' names and codes, and OPINION.RES: read once at
// start-up, written only by the OPINION tool. The file has no header and no
// record lengths, so the reader checks every count and code against what the
// game can evaluate: a damaged file would otherwise send the evaluator past
// its rules or its value stack.
#include "game/state/opinion_res.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/state/opinion_names.h"

namespace {

// A bounded walk over the file image; running short, or a field the
// evaluator could not use, is fatal naming the file.
class RuleReader {
public:
    // Keeps a pointer into the caller's bytes and copies nothing, so the image and the name must
    // outlive the reader.
    RuleReader(const u8* data, u32 size, const char* name) : data_(data), size_(size), name_(name) {}

    const u8* take(u32 bytes) {
        // Compares against the bytes left instead of adding to the position: pos_ never passes
        // size_, so the subtraction cannot wrap, while pos_ + bytes could for a huge request.
        if (size_ - pos_ < bytes) error.fatal("%s is damaged: it ends inside a rule at byte %u.", name_, pos_);
        const u8* at = data_ + pos_;
        pos_ += bytes;
        return at;
    }
    void expect(bool sound, const char* what, i32 id) {
        if (!sound) error.fatal("%s is damaged: %s in opinion %d.", name_, what, id);
    }
    u32 left() const { return size_ - pos_; }
    u32 position() const { return pos_; }
    const char* name() const { return name_; }

private:
    const u8* data_;
    u32 size_;
    const char* name_;
    u32 pos_ = 0;
};

// Judges one token by itself. Code 29 is operand 14 (29 >> 1, low bit set) and code 2 is operator
// 1; code 0 would be operator 0 and fails. Whether the operators find enough operands is not
// checked here: eval_opinion_condition answers false when a pop fails.
bool token_is_sound(const OpinionToken& token) {
    u8 id = token.code >> 1;
    if (token.code & 1) return id >= OPINION_OPERAND_LITERAL && id <= OPINION_OPERAND_LAST;
    return id >= 1 && id <= OpinionRes::kOperatorCount;
}

}  // namespace

// Codes are table positions plus one, which leaves 0 free to mean no match; the type and operator
// lookups below count the same way.
u8 OpinionRes::class_of_name(const char* name) {
    for (i32 i = 0; i < kClassCount; ++i)
        if (std::strcmp(name, opinion_names::kClassNames[i]) == 0) return u8(i + 1);
    return 0;
}

u8 OpinionRes::type_of_name(const char* name) {
    for (i32 i = 0; i < kTypeCount; ++i)
        if (std::strcmp(name, opinion_names::kTypeNames[i]) == 0) return u8(i + 1);
    return 0;
}

u8 OpinionRes::operator_of_text(const char* text) {
    for (i32 i = 0; i < kOperatorCount; ++i)
        if (std::strcmp(text, opinion_names::kOperators[i].text) == 0) return u8(i + 1);
    return 0;
}

i32 OpinionRes::operator_precedence(u8 code) {
    return code >= 1 && code <= kOperatorCount ? opinion_names::kOperators[code - 1].precedence : 0;
}

u8 OpinionRes::variable_of_name(const char* name) {
    // An empty name has to leave here, since the loop below would find no offending character and
    // take it for a literal.
    if (!*name) return 0;
    bool literal = true;
    for (const char* c = name; *c; ++c)
        if (!((*c >= '0' && *c <= '9') || *c == '.')) literal = false;
    if (literal) return OPINION_OPERAND_LITERAL;
    // The name table starts at id 15, so id 15 reads entry 0 and id 100 entry 85.
    for (i32 id = OPINION_OPERAND_FIRST; id <= OPINION_OPERAND_LAST; ++id)
        if (strcasecmp(name, opinion_names::kVariableNames[id - OPINION_OPERAND_FIRST]) == 0) return u8(id);
    return 0;
}

// The literal id 14 has no entry in the table and gives the empty string, like an id out of range.
const char* OpinionRes::variable_name(u8 id) {
    return id >= OPINION_OPERAND_FIRST && id <= OPINION_OPERAND_LAST
               ? opinion_names::kVariableNames[id - OPINION_OPERAND_FIRST]
               : "";
}

void OpinionRes::load() {
    File file;
    file.open(kPath, true, false);
    read(file);
    file.close();
}

void OpinionRes::read(File& file) {
    u32 size = file.size();
    std::string image(size, '\0');
    // An empty file skips the read and is reported by read_bytes, whose first take of two bytes
    // fails.
    if (size && !file.read_whole(image.data(), i32(size))) error.fatal("%s could not be read.", file.name);
    read_bytes(reinterpret_cast<const u8*>(image.data()), size, file.name);
}

void OpinionRes::read_bytes(const u8* data, u32 size, const char* name) {
    // Frees the rules of an earlier read first, as the pointers to them are overwritten below.
    deinit();
    RuleReader in(data, size, name);
    const u8* head = in.take(2);
    // Low byte first: bytes 44 and 1 make 300. A rule needs at least 9 + 157 = 166 bytes, so a
    // count of 3 is refused with fewer than 498 bytes left.
    u16 stored_count = u16(head[0] | head[1] << 8);
    // Every rule takes at least its block and one condition block: a count
    // the bytes cannot hold is damage, not a reason to allocate.
    if (stored_count > kMaxOpinions || u64(stored_count) * (kOpinionBlock + kConditionBlock) > in.left())
        error.fatal("%s is damaged: %u rules do not fit in its %u bytes.", name, stored_count, size);
    // Zeroed memory keeps the pointers of rules not yet filled null, which deinit tests before
    // freeing. A count of 0 still allocates one record.
    items = static_cast<OpinionInfo*>(MEM_ALLOC_ZERO(i32(sizeof(OpinionInfo)) * (stored_count ? stored_count : 1)));
    count = i16(stored_count);
    for (i32 k = 1; k <= count; ++k) {
        OpinionInfo& info = items[k - 1];
        const u8* block = in.take(kOpinionBlock);
        info.id = i16(block[0] | block[1] << 8);
        info.class_id = block[2];
        info.type_id = block[3];
        // Bytes 4 to 7 are the stored pointer slot and are skipped. The count is signed, so a byte
        // of 200 becomes -56 and fails the check for at least 1.
        i8 conditions = i8(block[8]);
        // get() finds a rule by indexing with id - 1, so each id must equal its position.
        in.expect(info.id == k, "the ids do not run 1, 2, 3...", k);
        in.expect(info.class_id >= 1 && info.class_id <= kClassCount, "a class outside 1..4", k);
        in.expect(info.type_id >= 1 && info.type_id <= kTypeCount, "a type outside 1..13", k);
        in.expect(conditions >= 1, "a condition count below 1", k);
        info.conditions = static_cast<OpinionCondition*>(MEM_ALLOC_ZERO(i32(sizeof(OpinionCondition)) * conditions));
        info.condition_count = conditions;
        for (i32 n = 0; n < conditions; ++n) {
            OpinionCondition& cond = info.conditions[n];
            const u8* c = in.take(kConditionBlock);
            cond.seriousness = i8(c[0]);
            std::memcpy(cond.text, c + 1, OpinionCondition::kTextSize);
            // The copied 151 bytes may hold no terminator, so the last one is forced to zero.
            cond.text[OpinionCondition::kMaxTextLength] = 0;
            // Only whether the stored pointer slot is zero matters; its value is never used as an
            // address.
            bool has_tokens = (c[152] | c[153] | c[154] | c[155]) != 0;
            i8 tokens = i8(c[156]);
            // The token count stays 0 whatever the stored byte says. The evaluator then pushes
            // nothing and finds the condition false.
            if (!has_tokens) continue;
            in.expect(tokens >= 1, "a token count below 1", k);
            // Taken before the allocation, so a count running past the end of the file is reported
            // first.
            const u8* t = in.take(u32(tokens) * sizeof(OpinionToken));
            cond.tokens = static_cast<OpinionToken*>(MEM_ALLOC(i32(sizeof(OpinionToken)) * tokens));
            std::memcpy(cond.tokens, t, sizeof(OpinionToken) * size_t(tokens));
            cond.token_count = tokens;
            for (i32 i = 0; i < tokens; ++i)
                in.expect(token_is_sound(cond.tokens[i]), "an operand id outside 14..100 or a code outside 1..13", k);
        }
    }
    if (in.left()) error.fatal("%s is damaged: %u bytes follow its last rule.", name, in.left());
}

// Must mirror the layout read_bytes expects, field by field. The image is built in memory and
// handed over in a single write, whose result is returned.
bool OpinionRes::write(File& file) const {
    std::string out;
    auto put16 = [&](u16 v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char(v >> 8));
    };
    put16(u16(count));
    for (i32 k = 1; k <= count; ++k) {
        const OpinionInfo& info = items[k - 1];
        put16(u16(info.id));
        out.push_back(char(info.class_id));
        out.push_back(char(info.type_id));
        // The stored slot of the conditions pointer.
        out.append(4, '\0');
        out.push_back(char(info.condition_count));
        for (i32 n = 0; n < info.condition_count; ++n) {
            const OpinionCondition& cond = info.conditions[n];
            out.push_back(char(cond.seriousness));
            // Starts zeroed so that the bytes after the text are the same on every write, not
            // leftovers from the condition's buffer.
            char text[OpinionCondition::kTextSize] = {};
            std::memcpy(text, cond.text, strnlen(cond.text, OpinionCondition::kMaxTextLength));
            out.append(text, sizeof text);
            // Stands in the pointer slot: any non-zero value tells the reader that tokens follow
            // the block.
            char flag[4] = {char(cond.tokens ? 1 : 0), 0, 0, 0};
            out.append(flag, sizeof flag);
            out.push_back(char(cond.token_count));
            if (cond.tokens)
                out.append(reinterpret_cast<const char*>(cond.tokens), sizeof(OpinionToken) * size_t(cond.token_count));
        }
    }
    return file.write(out.data(), i32(out.size()));
}

// Frees from the inside out, tokens, then conditions, then rules, because each level is reached
// through the next. The null tests let it run on a partly filled table, and the reset at the end
// makes a second call, such as the destructor's, do nothing.
void OpinionRes::deinit() {
    for (i32 k = 0; items && k < count; ++k) {
        OpinionInfo& info = items[k];
        for (i32 n = 0; info.conditions && n < info.condition_count; ++n)
            if (info.conditions[n].tokens) MEM_DEL(info.conditions[n].tokens);
        if (info.conditions) MEM_DEL(info.conditions);
    }
    if (items) MEM_DEL(items);
    items = nullptr;
    count = 0;
}
