// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/settings/param_table.h"

#include <algorithm>
#include <iterator>

#include "kdrk/settings/param_lib.h"

namespace kdrk {
namespace {

using enum ParamKind;

// Constant tables hold what is known of each parameter id, and FindParam looks an id up in them:
// develop parameters first, then actions, then preferences. The entry it returns lies in static
// data, so the pointer stays valid and must not be freed. ParamsBegin and ParamsEnd walk the
// develop table alone, so such a loop meets no action and no preference. The rows here stand in
// ascending id order, which that walk passes on to its callers, so a new id belongs at its numeric
// place. Strings and blocks carry 0 as default, since the float column cannot hold their value.
constexpr ParamInfo kParams[] = {
    {1, L"kdv:wb", kInt, 0, kGroupWhiteBalance},
    {2, L"kdv:tint", kInt, 0, kGroupWhiteBalance},
    {3, L"kdv:temperature", kInt, 5600, kGroupWhiteBalance},
    {4, L"kdv:expcomp", kFloat, 0, kGroupExposure},
    {5, L"kdv:shadows", kInt, 0, kGroupExposure},
    {6, L"kdv:lights", kInt, 0, kGroupExposure},
    {7, L"kdv:contrast", kInt, 0, kGroupExposure},
    {8, L"kdv:saturation", kInt, 100, kGroupColour},
    {9, L"kdv:usmstrength", kInt, 60, kGroupSharpness},
    {10, L"kdv:usmradius", kFloat, 1.2f, kGroupSharpness},
    {11, L"kdv:usmthreshold", kInt, 2, kGroupSharpness},
    {12, L"kdv:usmlumonly", kInt, 1, kGroupSharpness},
    {13, L"kdv:sharpness", kInt, 0, kGroupSharpness},
    {14, L"kdv:demosaic", kInt, 0, kGroupConversion},
    {15, L"kdv:artifactfilter", kInt, 2, kGroupConversion},
    {16, L"kdv:format", kInt, 0, kGroupOutput},
    {17, L"kdv:colorspace", kInt, 0, kGroupOutput},
    {18, L"kdv:nrlum", kInt, 0, kGroupNoiseReduction},
    {19, L"kdv:nrcol", kInt, 0, kGroupNoiseReduction},
    {20, nullptr, kInt, -1, kGroupWhiteBalance},
    {21, nullptr, kInt, -1, kGroupWhiteBalance},
    {22, L"kdv:wbx", kFloat, 0, kGroupWhiteBalance},
    {23, L"kdv:wby", kFloat, 0, kGroupWhiteBalance},
    {24, L"kdv:dcp", kString, 0, kGroupCameraProfile},
    {25, L"kdv:transform", kInt, 0, kGroupGeometry},
    {26, L"kdv:lightstreshold", kInt, 100, kGroupHighlights},
    {27, L"kdv:shadowstreshold", kInt, 40, kGroupShadows},
    {28, L"kdv:lightsblendsize", kInt, 70, kGroupHighlights},
    {29, L"kdv:shadowsblendsize", kInt, 70, kGroupShadows},
    {30, L"kdv:lightsblurdiameter", kInt, 30, kGroupHighlights},
    {31, L"kdv:shadowsblurdiameter", kInt, 30, kGroupShadows},
    {32, L"kdv:lightsintensity", kInt, 45, kGroupHighlights},
    {33, L"kdv:shadowsintensity", kInt, 45, kGroupShadows},
    {34, L"kdv:destpath", kString, 0, kGroupOutput},
    {35, L"kdv:forcedname", kString, 0, kWholeMaskOnly},
    {36, L"kdv:fileop", kInt, 1, kGroupOutput},
    {37, L"kdv:camtemperature", kFloat, 0, 0},
    {38, L"kdv:camtint", kFloat, 0, 0},
    {39, L"kdv:srcpath", kString, 0, kWholeMaskOnly},
    {41, L"kdv:tonecurve", kBlock, 0, kGroupToneCurve},
    {42, L"kdv:grayred", kInt, 30, kGroupGrayscale},
    {43, L"kdv:graygreen", kInt, 59, kGroupGrayscale},
    {44, L"kdv:grayblue", kInt, 11, kGroupGrayscale},
    {45, L"kdv:rotate", kFloat, 0, kGroupGeometry},
    {46, L"kdv:colorshift", kBlock, 0, kGroupColourShift},
    {47, L"kdv:hue", kInt, 0, kGroupColour},
    {48, L"kdv:vibrance", kInt, 100, kGroupColour},
    {49, L"kdv:clarity", kInt, 0, kGroupExposure},
    {50, L"kdv:croprect", kBlock, 0, kGroupGeometry},
    {52, L"kdv:groupexposure", kBool, 1, kGroupExposure},
    {53, L"kdv:groupwb", kBool, 1, kGroupWhiteBalance},
    {54, L"kdv:groupcolor", kBool, 1, kGroupColour},
    {55, L"kdv:groupcolorshift", kBool, 0, kGroupColourShift},
    {56, L"kdv:groupsharpness", kBool, 1, kGroupSharpness},
    {57, L"kdv:grouptonecurve", kBool, 1, kGroupToneCurve},
    {58, L"kdv:groupnoisereduction", kBool, 1, kGroupNoiseReduction},
    {59, L"kdv:grouptransform", kBool, 1, kGroupGeometry},
    {60, L"kdv:groupconversion", kBool, 1, kGroupConversion},
    {61, L"kdv:groupcameraprofile", kBool, 1, kGroupCameraProfile},
    {62, L"kdv:grouphdrlights", kBool, 0, kGroupHighlights},
    {63, L"kdv:grouphdrshadows", kBool, 0, kGroupShadows},
    {64, L"kdv:groupgrayscale", kBool, 0, kGroupGrayscale},
    {65, nullptr, kFloat, 0, kGroupWhiteBalance},
    {66, nullptr, kFloat, 0, kGroupWhiteBalance},
    {67, L"kdv:lightsev", kFloat, 2, kGroupHighlights},
    {68, L"kdv:shadowsev", kFloat, 2, kGroupShadows},
    {69, L"kdv:AlreadyApplied", kInt, 0, 0},
    {83, L"kdv:sizeidx", kInt, 0, kGroupResize},
    {85, L"kdv:vignettingamount", kFloat, 0, kGroupVignetting},
    {86, L"kdv:vignettingmidpoint", kFloat, 50, kGroupVignetting},
    {87, L"kdv:groupvignetting", kBool, 1, kGroupVignetting},
    {89, L"kdv:underexposuremethod", kInt, 0, kGroupExposure},
};

// One-shot actions of the panels and the program: accepted by SetInt, stored nowhere.
constexpr ParamInfo kActions[] = {
    {70, nullptr, kAction, 0, 0},   {71, nullptr, kAction, 0, 0},   {72, nullptr, kAction, 0, 0},
    {73, nullptr, kAction, 0, 0},   {74, nullptr, kAction, 0, 0},   {75, nullptr, kAction, 0, 0},
    {76, nullptr, kAction, 0, 0},   {77, nullptr, kAction, 0, 0},   {78, nullptr, kAction, 0, 0},
    {79, nullptr, kAction, 0, 0},   {80, nullptr, kAction, 0, 0},   {81, nullptr, kAction, 0, 0},
    {82, nullptr, kAction, 0, 0},   {88, nullptr, kAction, 0, 0},   {4097, nullptr, kAction, 0, 0},
    {4104, nullptr, kAction, 0, 0}, {4106, nullptr, kAction, 0, 0}, {4107, nullptr, kAction, 0, 0},
    {4108, nullptr, kAction, 0, 0},
};

// The program's preference values.
constexpr ParamInfo kPreferences[] = {
    {4100, nullptr, kString, 0, 0}, {4101, nullptr, kInt, 0, 0}, {4109, nullptr, kBool, 0, 0},
    {4116, nullptr, kInt, 3, 0},    {4117, nullptr, kInt, 0, 0}, {4118, nullptr, kString, 0, 0},
    {4119, nullptr, kInt, 1, 0},    {4120, nullptr, kInt, 0, 0},
};

// Takes the table by reference to an array, so N comes from the table itself and a row added to it
// is searched without a count to update. A plain pointer would not compile here.
template <size_t N>
const ParamInfo* FindIn(const ParamInfo (&table)[N], UINT id) {
  // A linear scan that stops at the first match; it does not rely on the rows being sorted, but a
  // repeated id would hide its later row.
  const auto found = std::find_if(std::begin(table), std::end(table), [id](const ParamInfo& info) { return info.id == id; });
  // The end iterator of an array points one past its last row and must not be read, so a miss is
  // turned into null before it leaves the function.
  return found == std::end(table) ? nullptr : found;
}

}  // namespace

// Id 4 is found among the develop parameters, 70 among the actions and 4116 among the preferences
// with default 3, while 51 is in no table and gives null. A found entry can still have a null
// element, as 20 and 70 do, so code that needs the element name has to check both or pass an id
// known to be stored.
const ParamInfo* FindParam(UINT id) {
  if (const ParamInfo* info = FindIn(kParams, id)) return info;
  if (const ParamInfo* info = FindIn(kActions, id)) return info;
  // The last table's result is passed on unchanged, so its null is the answer for an unknown id.
  return FindIn(kPreferences, id);
}

// The walk also yields rows that a caller may have to pass over: 20, 21, 65 and 66 have no
// element, and 37, 38 and 69 have group 0. Rows 35 and 39 carry kWholeMaskOnly, which no bit test
// against a sixteen-bit mask can match (0xFFFF & 0x10000 is 0), so they need a test of their own.
const ParamInfo* ParamsBegin() { return std::begin(kParams); }
// One past the last row: compare against it, never read through it.
const ParamInfo* ParamsEnd() { return std::end(kParams); }

}  // namespace kdrk
