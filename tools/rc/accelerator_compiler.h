// SPDX-License-Identifier: GPL-3.0-or-later
// ACCELERATORS blocks, compiled into the accelerator resource layout: per entry WORD flags,
// WORD key, WORD command, WORD padding; the last entry's flags carry 0x80.
//   "c" | "^c" | <virtual key number>, <command> [, ASCII | VIRTKEY] [, NOINVERT | ALT | SHIFT | CONTROL]...
// A VIRTKEY string names the key of its letter or digit; "^c" is the control character.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/rc/script_reader.h"

namespace rc {

std::vector<std::byte> CompileAccelerators(ScriptReader& reader, const SourcePlace& start);

}  // namespace rc
