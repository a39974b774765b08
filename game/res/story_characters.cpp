/*
 * Translates between model names and character keys by scanning one constant table; a miss gives 0
 * or null.
 */
#include "game/res/story_characters.h"

#include <strings.h>

#include <cstring>

#include "game/res/table_reader.h"

i16 story_character_from_name(const char* name) {
    if (!name) return 0;
    // Tested before the exact search, so "Russa2" gives 9 although no table entry equals it.
    if (strncasecmp(name, kRussaPrefix, std::strlen(kRussaPrefix)) == 0) return STORY_RUSSA;
    for (const StoryCharacter& c : kStoryCharacters)
        if (equal_ignoring_case(name, c.name)) return c.key;
    return 0;
}

const char* story_character_name(i16 key) {
    for (const StoryCharacter& c : kStoryCharacters)
        if (c.key == key) return c.name;
    return nullptr;
}
