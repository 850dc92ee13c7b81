// SPDX-License-Identifier: GPL-3.0-or-later
// The system image lists: the icons of the fixed slots of file_info.h (a generic file, a
// closed and an open folder) in four sizes, made on first use and kept for the process.
// The handle stands where the image-list interface is asked for.
#pragma once

#include "platform/com/guid.h"
#include "platform/ui/image_list.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

constexpr int SHIL_LARGE = 0;       // 32 pixels
constexpr int SHIL_SMALL = 1;       // 16 pixels
constexpr int SHIL_EXTRALARGE = 2;  // 48 pixels
constexpr int SHIL_JUMBO = 4;       // 256 pixels

inline constexpr IID IID_IImageList = {0x46EB5926, 0x582E, 0x4017, {0x9F, 0xDF, 0xE8, 0x99, 0x8D, 0xAA, 0x09, 0x50}};

// The list `which` into *list (an HIMAGELIST) for IID_IImageList: E_NOINTERFACE for other
// interfaces, E_INVALIDARG for another size or a null out pointer, E_OUTOFMEMORY. The list
// belongs to the process: callers never destroy it.
extern "C" KPLATFORM_API HRESULT SHGetImageList(int which, REFIID iid, void** list);

namespace kp::shell {

// Makes the list `which` on a thread of its own, for a program that will show it soon: the
// first SHGetImageList of that size then finds it made, or waits for it while it is made.
// Other sizes are ignored.
KPLATFORM_API void MakeSystemImageListAhead(int which);

}  // namespace kp::shell
