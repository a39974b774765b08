#pragma once
// The story characters whose models units may wear, by key 1..13 (0 for
// none) and model name. The model and staff tables and the units all ask
// it which character a model shows.
#include "engine/base/types.h"

constexpr i16 kStoryCharacterCount = 13;
constexpr i16 STORY_PELLO = 1, STORY_ELSTAN = 4, STORY_RUSSA = 9, STORY_TOVIK = 10, STORY_SON = 11;

struct StoryCharacter {
    i16 key;
    const char* name;
};
inline constexpr StoryCharacter kStoryCharacters[kStoryCharacterCount] = {
    {1, "PELLO"}, {2, "UNCLE"}, {3, "HALVOR"}, {4, "ELSTAN"}, {5, "ANSELM"}, {6, "FARRIK"},   {7, "MOLDREN"},
    {8, "VARLO"}, {9, "RUSSA"}, {10, "TOVIK"}, {11, "SON"},   {12, "BOSS"},  {13, "BESTRIN"},
};
// Every model whose name begins so shows the same character.
inline constexpr const char* kRussaPrefix = "RUSSA";

i16 story_character_from_name(const char* name);
const char* story_character_name(i16 key);
