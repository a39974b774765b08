#pragma once
// Morph keyframe scripts: text files that time a face or body morph as a
// list of keyframes, each giving weights 0..100 to named morph targets
// (mouth shapes, "EX..." expressions), one keyframe a line:
//
//     1.50s,mouth_a|EXsmile[40]
//
// The INTRO tool of the command line merges two such scripts, typically a
// speech track and an expression track, into "INTRO.TXT": every keyframe of
// one track also gets the other track's weights, interpolated at its time.
// A unit can play a keyframe list as its morph animation (unit_morph.cpp).
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class File;

struct MorphEntry {
    i16 kind;  // 2 for a name beginning with "EX" (any case), else 1
    char name[21];
    float weight;  // 0..100
};

struct MorphKeyframe {
    static constexpr i32 kMaxEntries = 25;
    static constexpr i32 kMaxName = 20;
    // The longest line the tool reads; a longer one is cut there.
    static constexpr i32 kMaxLine = 1000;
    // Room for the longest line `write` makes: the time, "s,", 25 entries of
    // a full name with a weight in brackets and a bar, and the line end.
    static constexpr i32 kMaxTimeText = 64;
    static constexpr i32 kMaxWrittenLine = kMaxTimeText + 2 + kMaxEntries * (kMaxName + 6) + 3;
    static constexpr float kFullWeight = 100.0f;

    float time;  // seconds
    MorphEntry entries[kMaxEntries];
    i16 count;

    void clear();
    // Fills the cleared keyframe from a line; false for a line that carries
    // no keyframe: empty, a comment ("/" first), no "s," or "S,", or a time
    // that is no finite number. Entries past the 25th are not read, names
    // are cut at 20 characters and weights clamped to 0..100.
    bool parse(const char* line);
    // Adds the weight to the entry of the same name (any case), clamping the
    // sum to 0..100, and answers that entry's 1-based index; otherwise
    // appends a new entry and answers its 0-based index. With 25 entries a
    // new name is dropped (-1). A name longer than 20 characters is cut.
    i32 add_entry(const char* name, float weight);
    i16 first_kind() const { return count > 0 ? entries[0].kind : 0; }
    // At least one entry, and every entry named and of a weight other than 0.
    bool is_valid() const;
    // The keyframe's line with its "\r\n" into `out` (kMaxWrittenLine + 1
    // bytes); its length.
    i32 format(char* out) const;
    // Appends the line to the open file, however long it is.
    void write(File& file) const;
    // The entry of that name (any case), or null.
    const MorphEntry* find(const char* name) const;
};

// Keyframes in time order, one per time.
class MorphKeyframeList {
public:
    static constexpr i32 kGrowStep = 200;

    MorphKeyframeList() { frames.init(i32(sizeof(MorphKeyframe)), kGrowStep, 0); }
    MorphKeyframeList(const MorphKeyframeList&) = delete;
    MorphKeyframeList& operator=(const MorphKeyframeList&) = delete;

    // The entries of a keyframe whose time is in the list are added to that
    // keyframe one by one; otherwise the keyframe goes in before the first
    // of a later time.
    void join(const MorphKeyframe& frame);
    // Reads a keyframe text: every valid keyframe of it joins the list.
    void read_text(const char* path);
    i32 count() const { return frames.count; }
    // 1..count, else null.
    const MorphKeyframe* get(i32 n) const { return static_cast<const MorphKeyframe*>(frames.get(n)); }
    void clear() { frames.clear(false); }

private:
    DynArray frames;
};

// Merges `first` and `second` into `out` (emptied first): for each list in
// turn, each keyframe's entries at its time, after the other list's
// keyframes of another kind interpolated at that time when it has such a
// keyframe both before and after it.
void merge_morph_keyframes(const MorphKeyframeList& first, const MorphKeyframeList& second, MorphKeyframeList& out);

// The INTRO tool, given the arguments after "INTRO": merges the two keyframe
// texts named (".TXT" added to a name without it) into "INTRO.TXT" of the
// working folder. A wrong argument count or a missing file is shown in a
// message box and nothing is written. The process's exit code: 0 written,
// 1 refused.
int run_intro_tool(int count, char** arguments);
