// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/code_names.h"

#include <array>
#include <span>
#include <vector>

namespace {

// One family of transitions: its codes, the number of its name and those of its members in
// code order.
struct TransitionGroup {
  int first;
  int last;
  UINT group_text;
  // Ten places suit the largest family, codes 136 to 145. Shorter lists are filled up with zeros
  // that are not read, because the index stays within last - first.
  std::array<UINT, 10> names;
};

// The ranges follow one another without gap or overlap from 2 to 155, and each list has as many
// names as its range has codes. A new family has to keep both, or a name is looked up for the
// wrong code.
constexpr TransitionGroup kTransitionGroups[] = {
    {2, 6, 31891, {31897, 31892, 31894, 31893, 31895}},
    {7, 14, 31898, {31900, 31906, 31903, 31899, 31902, 31905, 31904, 31901}},
    {15, 22, 31907, {31909, 31915, 31912, 31908, 31911, 31914, 31913, 31910}},
    {23, 24, 31921, {31935, 31936}},
    {25, 32, 31940, {31954, 31955, 31943, 31942, 31953, 31945, 31941, 31944}},
    {33, 34, 31990, {31991, 31992}},
    {35, 38, 31922, {31926, 31925, 31923, 31924}},
    {39, 40, 31961, {31962, 31963}},
    {41, 42, 31937, {31939, 31938}},
    {43, 44, 31999, {32000, 32001}},
    {45, 48, 32065, {32066, 32067, 32069, 32068}},
    {49, 52, 31927, {31928, 31929, 31931, 31930}},
    {53, 54, 32080, {32081, 32082}},
    {55, 56, 31932, {31934, 31933}},
    {57, 58, 31996, {31998, 31997}},
    {59, 62, 32060, {32064, 32063, 32061, 32062}},
    {63, 66, 31916, {31920, 31919, 31917, 31918}},
    {67, 68, 32016, {32018, 32017}},
    {69, 70, 31993, {31994, 31995}},
    {71, 73, 31976, {31977, 31978, 31979}},
    {74, 75, 31980, {31981, 31982}},
    {76, 77, 32023, {32024, 32025}},
    {78, 80, 32056, {32058, 32057, 32059}},
    {81, 82, 32002, {32003, 32004}},
    {83, 86, 31956, {31960, 31959, 31958, 31957}},
    {87, 89, 32019, {32022, 32021, 32020}},
    {90, 97, 32031, {32036, 32035, 32032, 32034, 32037, 32038, 32033, 32039}},
    {98, 103, 31983, {31986, 31985, 31989, 31988, 31984, 31987}},
    {104, 107, 31964, {31968, 31967, 31966, 31965}},
    {108, 113, 31969, {31975, 31974, 31971, 31970, 31972, 31973}},
    {114, 117, 32026, {32030, 32028, 32027, 32029}},
    {118, 121, 32075, {32077, 32078, 32079, 32076}},
    {122, 127, 32040, {32044, 32045, 32043, 32046, 32042, 32041}},
    {128, 135, 32047, {32052, 32054, 32050, 32048, 32053, 32055, 32051, 32049}},
    {136, 145, 32005, {32015, 32012, 32013, 32014, 32008, 32009, 32010, 32011, 32007, 32006}},
    {146, 151, 31946, {31952, 31949, 31950, 31951, 31948, 31947}},
    {152, 155, 32070, {32073, 32074, 32071, 32072}},
};

constexpr UINT kNoTransitionText = 31896;

struct CodeText {
  int code;
  UINT text;
};

constexpr CodeText kFitModeTexts[] = {{1, 31855}, {4, 31856}, {11, 31854}};

// Searched by code rather than indexed, since 255 stands far from the others.
constexpr CodeText kPanAndZoomTexts[] = {{0, 31870}, {1, 31868}, {2, 31873}, {3, 31874}, {4, 31875},
                                         {5, 31876}, {6, 31871}, {7, 31872}, {255, 31869}};

CString LoadText(UINT id) {
  CString text;
  text.LoadStringW(id);
  return text;
}

CString TextOfCode(std::span<const CodeText> table, int code) {
  for (const CodeText& entry : table) {
    if (entry.code == code) return LoadText(entry.text);
  }
  // An unknown code gives an empty text.
  return CString();
}

}  // namespace

CString GetTransitionName(int code, const wchar_t* identifier, BOOL group) {
  // Code 0 has its own text and no group, so it is answered before the search, whatever the group
  // flag says.
  if (code == 0) return LoadText(kNoTransitionText);
  for (const TransitionGroup& entry : kTransitionGroups) {
    if (code < entry.first || code > entry.last) continue;
    // The position within the range picks the name: code 9 in the family from 7 to 14 takes index
    // 2, text 31903.
    const CString name = LoadText(entry.names[code - entry.first]);
    if (!group) return name;
    return LoadText(entry.group_text) + L" - " + name;
  }
  // Reached by code 1, negative codes and those above 155; the caller's identifier then serves as
  // the name.
  return CString(identifier);
}

std::span<const SKmoTransitionFamily> GetTransitionFamilies() {
  // Built once, on the first call, and kept until the program ends, so the span returned stays
  // valid.
  static const std::vector<SKmoTransitionFamily> families = [] {
    std::vector<SKmoTransitionFamily> all;
    for (const TransitionGroup& entry : kTransitionGroups) all.push_back({entry.group_text, entry.first, entry.last});
    // Widens the first family to 0 to 6, so codes 0 and 1 belong to a family too. The lookup table
    // keeps its 2, from which GetTransitionName counts its index.
    all.front().first = 0;
    return all;
  }();
  return families;
}

CString GetFitModeName(int code) { return TextOfCode(kFitModeTexts, code); }

CString GetPanAndZoomModeName(int code) { return TextOfCode(kPanAndZoomTexts, code); }
