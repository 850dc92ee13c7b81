// SPDX-License-Identifier: GPL-3.0-or-later
// The test of a file name for EXIF data that can be written back, with the XMP option given
// rather than read: a thread that must not read the process's options while the start sets
// them asks it for both values.
#pragma once

// JPEG, TIFF, HD Photo, JPEG XR and PNG names; camera RAW names too when `readFromXmp`.
bool KimIsExifWritableByName(const wchar_t* path, bool readFromXmp);
