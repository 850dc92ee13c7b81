// SPDX-License-Identifier: GPL-3.0-or-later
// The texts an OpenGL driver answers, read as the support library reads them.
#pragma once

#include "kba/opengl_support.h"

namespace Kba {

// The maker from a vendor text: plain substrings without regard to case, in the order NVIDIA,
// ATI or AMD, Intel, S3 (so any text with the letters "ati" counts as ATI unless it names NVIDIA).
OglProvider ProviderOfVendor(const char* vendor);
// Whether a space-separated extension list holds `name` as one whole entry.
bool ListsExtension(const char* list, const char* name);

}  // namespace Kba
