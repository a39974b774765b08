#pragma once
// Comparison functions for the runtime's quicksort over arrays of pointers to
// records whose first field is an unsigned 32-bit key. The two are identical;
// the sound code sorts its two kinds of record lists with one each.

// a and b point at array elements, that is at record pointers. Returns -1, 0 or 1.
int compare_record_key(const void* a, const void* b);
int compare_record_key_alt(const void* a, const void* b);
