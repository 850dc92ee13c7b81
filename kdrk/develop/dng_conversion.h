// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion of camera RAW files into temporary DNG files for the develop engine: by an
// outside DNG converter program when the user set one, else by the support library's own
// converter. RWZ files are decompressed first. The DNGs are made in the converter's private
// temporary folder (temp_files.h).
#pragma once

#include <string>

#include "platform/win/types.h"

namespace kdrk {

// The longest an outside converter may run before it is stopped.
constexpr DWORD kOutsideConverterMilliseconds = 60000;

// Converts `source` into a new temporary DNG whose path `out` receives. TRUE with an empty
// `out` for a DNG source (the engine reads it itself) and when the outside converter's output
// name cannot be made; FALSE when nothing could be converted. `converter_path` names the
// outside converter (null, empty or missing: the library converts); `linear` asks it for a
// linear, already demosaiced DNG. A converter that fails, times out or writes nothing is
// followed by the library's conversion into the same path.
BOOL ConvertToDng(const wchar_t* source, std::wstring& out, const wchar_t* converter_path, BOOL linear);

}  // namespace kdrk
