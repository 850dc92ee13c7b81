// SPDX-License-Identifier: GPL-3.0-or-later
// The table of functions that the pattern library (an outside module found by name, whose
// entry "RxGetApi1" fills the table) offers its callers.
#pragma once

extern "C" {

// The table "RxGetApi1" fills (64 bytes). Slots 0 to 2: match gives a result handle (null: no
// match or a bad pattern), whose text is the matched text. Slots 4 to 7 search 8-bit text for
// every match of a pattern, letter case aside: search gives a handle of the matches (null for
// a bad pattern), rewind starts them again, next gives the first group of the next match (the
// whole match for a pattern without groups; null when there are no more), valid until the next
// call on the handle, and release frees the handle.
struct KdaPatternApi {
  void* (*match)(const wchar_t* text, const wchar_t* pattern);
  const wchar_t* (*resultText)(void* result);
  void (*freeResult)(void* result);
  void* reserved;
  void* (*search)(const char* text, const char* pattern);
  void (*rewind)(void* matches);
  const char* (*next)(void* matches);
  void (*release)(void* matches);
};
static_assert(sizeof(KdaPatternApi) == 64);

using KdaPatternGetApi = int (*)(KdaPatternApi* table);
}
