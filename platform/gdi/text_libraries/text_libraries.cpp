// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/text_libraries/text_libraries.h"

namespace kp::gdi {

// Joining the three lists gives one table, so the libraries are present together or not at all.
#define KP_TEXT_LIBRARY_FUNCTIONS(X) KP_FREETYPE_FUNCTIONS(X) KP_FONTCONFIG_FUNCTIONS(X) KP_HARFBUZZ_FUNCTIONS(X)
KP_FUNCTION_TABLE(TextLibraryFunctions, TextLibraries, KP_TEXT_LIBRARY_FUNCTIONS, L"" KP_FREETYPE_FILE,
                  L"" KP_FONTCONFIG_FILE, L"" KP_HARFBUZZ_FILE)

}  // namespace kp::gdi
