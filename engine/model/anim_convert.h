#pragma once
// A batch entry that loads every animation source of a folder tree, or
// every record of a pair of animation packs, through the animation loader,
// so that each animation goes through the loader's cache rules without the
// game running. Nothing in the program calls it.

int anim_convert_main(int argc, char** argv);
void anim_convert_folder(const char* pattern, bool recurse);
// `folder` null means the folder of the source pack.
void anim_convert_packs(const char* am2_pack, const char* am3_pack, const char* folder);
