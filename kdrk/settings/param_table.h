// SPDX-License-Identifier: GPL-3.0-or-later
// What the record knows of each parameter id: its element in the settings file, its kind, its
// built-in default and its group.
#pragma once

#include "platform/win/types.h"

namespace kdrk {

enum class ParamKind { kInt, kBool, kFloat, kString, kBlock, kAction };

// Group value of the parameters that take part only when all sixteen group bits are set.
constexpr UINT kWholeMaskOnly = 0x10000;

struct ParamInfo {
  UINT id;
  const wchar_t* element;  // null when never stored
  ParamKind kind;
  float default_value;
  UINT group;  // 0: no group, never reset
};

// The entry of a recognised id, null for any other.
const ParamInfo* FindParam(UINT id);

// Every develop id the record stores, in id order (actions and history-only ids left out).
const ParamInfo* ParamsBegin();
const ParamInfo* ParamsEnd();

}  // namespace kdrk
