// SPDX-License-Identifier: GPL-3.0-or-later
// Which photos the RAW converter takes.
#pragma once

// Whether the converter takes the file: its format is known by its extension and is a camera
// RAW format, or any known format when `anyKnownFormat` (the "JPEG in the converter" option).
bool QualifiesForRawConverter(const wchar_t* path, bool anyKnownFormat);
