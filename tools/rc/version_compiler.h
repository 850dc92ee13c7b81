// SPDX-License-Identifier: GPL-3.0-or-later
// VERSIONINFO: the fixed file information (FILEVERSION, PRODUCTVERSION, FILEFLAGSMASK,
// FILEFLAGS, FILEOS, FILETYPE, FILESUBTYPE) and the tree of BLOCK and VALUE statements, in
// the Windows layout of a version resource: each node is its length, its value's length (in
// characters for text, bytes for binary data), its kind (1 text, 0 binary), its UTF-16 key,
// its value and its children, each part starting on a multiple of four bytes. A VALUE holding
// a string is text (terminated); one of numbers is binary (WORDs, DWORDs with an L suffix).
#pragma once

#include <cstddef>
#include <vector>

#include "tools/rc/script_reader.h"

namespace rc {

// Reads the statement after its keyword, from the fixed information to the final END.
std::vector<std::byte> CompileVersionInfo(ScriptReader& reader, const SourcePlace& start);

}  // namespace rc
