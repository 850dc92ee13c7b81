// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/opengl_texts.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>

namespace Kba {
namespace {

std::string Lower(const char* text) {
  std::string lower(text ? text : "");
  // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

}  // namespace

OglProvider ProviderOfVendor(const char* vendor) {
  const std::string text = Lower(vendor);
  const auto holds = [&text](const char* part) { return text.find(part) != std::string::npos; };
  // Must come before the "ati" test, because "NVIDIA Corporation" contains those letters too.
  if (holds("nvidia")) return OglProviderNvidia;
  if (holds("ati") || holds("amd")) return OglProviderAti;
  if (holds("intel")) return OglProviderIntel;
  if (holds("s3")) return OglProviderS3;
  return OglProviderOther;
}

bool ListsExtension(const char* list, const char* name) {
  std::istringstream entries(list ? list : "");
  std::string entry;
  // Comparing whole entries keeps "WGL_ARB_pixel_format" from matching
  // "WGL_ARB_pixel_format_float". A null list has no entries.
  while (entries >> entry) {
    if (entry == name) return true;
  }
  return false;
}

}  // namespace Kba
