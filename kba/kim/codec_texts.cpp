// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/codec_texts.h"

#include <algorithm>
#include <array>

#include "kba/runtime/library_frame.h"
#include "platform/win/resource.h"

namespace {

constexpr std::array<UINT, 40> kCodecTextIds = {
    2002, 2005, 2003, 2009, 2011, 2010, 1864, 1862, 1863, 1994, 1996, 1999, 1995, 2000,
    1992, 1993, 1997, 1998, 1852, 1851, 1853, 1850, 2006, 1855, 1854, 1856, 2004, 1985,
    1989, 1987, 1988, 1990, 1986, 1991, 1865, 2069, 2500, 2501, 2510, 2522};

// Room for 49 characters and the terminator.
constexpr int kCodecTextCapacity = 50;

std::array<std::array<wchar_t, kCodecTextCapacity>, kCodecTextIds.size()> g_texts = {};

}  // namespace

void KimLoadCodecTexts() {
  HMODULE module = KbaGetResourceModule();
  for (size_t i = 0; i < kCodecTextIds.size(); ++i) {
    g_texts[i][0] = L'\0';
    LoadStringW(module, kCodecTextIds[i], g_texts[i].data(), kCodecTextCapacity);
  }
}

const wchar_t* KimGetCodecText(UINT id) {
  const auto found = std::find(kCodecTextIds.begin(), kCodecTextIds.end(), id);
  if (found == kCodecTextIds.end()) return L"";
  return g_texts[static_cast<size_t>(found - kCodecTextIds.begin())].data();
}
