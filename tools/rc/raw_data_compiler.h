// SPDX-License-Identifier: GPL-3.0-or-later
// Raw data blocks, as RCDATA, DLGINIT and the creation data of dialog controls hold them:
// numbers are WORDs, or DWORDs when written with an L suffix; a "narrow" string gives its
// UTF-8 bytes and an L"wide" one its UTF-16LE units, neither with a terminator; commas between
// items are optional. A DLGINIT block lists records in their Windows form: control id, message,
// data length as a DWORD, the data, and a final 0 word.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/rc/script_reader.h"

namespace rc {

// Reads the block from BEGIN to END; `start` is where the statement began.
std::vector<std::byte> CompileRawData(ScriptReader& reader, const SourcePlace& start, const std::string& block);

}  // namespace rc
