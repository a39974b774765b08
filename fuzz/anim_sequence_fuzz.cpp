// Item and animation sequence scripts, parsed from their text and then
// walked through every numbered list.
#include <string>
#include <vector>

#include "engine/base/text_file.h"
#include "fuzz/fuzz_support.h"
#include "game/res/anim_sequence.h"
#include "tools/datagen/bytes.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The seeds cover labels, a multi-way Goto, item statements and an empty group, so mutation
    // starts from scripts that use the grammar.
    std::vector<std::string> seeds = {
        "Group Serve {\r\n Set_Item { Tray r 1 }\r\n Label again\r\n Sequence { ServeFood1 }\r\n"
        " Goto 3 { again 1 done 2 }\r\n Label done\r\n Unset_Item { r 1 }\r\n Stop { idle }\r\n}\r\n",
        "group Cook { Item_Sequence { Stove cook_on } Item_Stop { Stove } }\r\nGroup Empty { }",
    };
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        AnimSequenceSet set;
        FileTxt text;
        text.open_mem(reinterpret_cast<const char*>(data), i32(size));
        set.parse(text, "FUZZ");
        // Closed before the walk, so the lookups below run on the set after its source is gone.
        text.close();
        // Groups, statements and entries are numbered from 1. The inner loops have no count and
        // stop at the first null; the lookup results are dropped, as only running them matters
        // here.
        for (i32 g = 1; g <= set.group_count(); ++g) {
            const SequenceGroup* group = set.get(g);
            set.find(group->name);
            for (i32 s = 1; const SequenceStatement* st = group->get_statement(s); ++s)
                for (i32 e = 1; const SequenceEntry* en = st->get_entry(e); ++e) set.get_entry(en->number);
        }
    });
    return 0;
}
