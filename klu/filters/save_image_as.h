// SPDX-License-Identifier: GPL-3.0-or-later
// The one routine that writes an image in its format: metadata only into the file or its XMP
// side file, else the whole image, converted (or another format chosen) when its format
// cannot hold it, in a format the user chooses on the filter dialog's Format page when its
// own cannot be written, with the read-only question. The editor's save, the per-file item and the
// GPS dialogs call it under the three names below.
#pragma once

#include <string>

#include "kba/kim.h"
#include "platform/win/types.h"

// Flags word kept by the caller for all items of a run.
constexpr int kSaveClearReadOnly = 0x100;  // clear the read-only state without asking
constexpr int kSaveMetadataOnly = 0x200;   // write the metadata only, not the pixels
constexpr int kSaveAnswerMask = 0xFF;      // remembered answer: 1 convert, 2 choose, 0 ask

// 0 failed (or declined), 1 saved, 3 cancelled by the user (a question or the format choice).
// `context` is not used.
int SaveImageAs(HIMAGE image, const wchar_t* path, HWND parent, void* context, int* flags, std::wstring* savedPath);

// The path SaveImageAs writes for `path`: its extension becomes that of the image's format
// when the two differ.
std::wstring SaveImageAsPath(HIMAGE image, const wchar_t* path);

// The editor's and the GPS dialogs' names of the same routine.
inline constexpr auto& SaveImageInPlace = SaveImageAs;
inline constexpr auto& SaveImageToOriginalFile = SaveImageAs;
