// SPDX-License-Identifier: GPL-3.0-or-later
// Little CMS helpers for code that builds profiles of its own.
#pragma once

#include <lcms2.h>

#include "platform/win/export.h"

namespace kp::icm {

// Little CMS reports its errors to a handler that records nothing; call before any use.
KPLATFORM_API void QuietErrors();
// An empty version 2 display profile (RGB data, XYZ connection space), or null.
KPLATFORM_API cmsHPROFILE NewDisplayProfile();
// Writes an English text tag.
KPLATFORM_API void WriteProfileText(cmsHPROFILE profile, cmsTagSignature tag, const char* text);

}  // namespace kp::icm
