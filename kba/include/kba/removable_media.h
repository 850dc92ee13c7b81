// SPDX-License-Identifier: GPL-3.0-or-later
// Removable media: walking drive masks. Where Windows has drive letters, this platform has
// volume roots (mount points); bit n of a mask (letter 'A' + n) stands for one of them.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

// Takes the lowest of the 26 drive bits out of the mask and answers its letter ('A' + bit);
// 0 with the mask unchanged when none is set (or the mask is null).
extern "C" KBA_API wchar_t KdaDriveFromMask(DWORD* mask);
