// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/item_pictures.h"

#include <kba/image_scaling.h>
#include <kba/kim_fills.h>
#include <kba/kim_loading.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "kmo/engine/image_conversion.h"
#include "kmo/engine/memory_picture_names.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

constexpr size_t kLongestLine = 1048576;
constexpr int kLastPass = 8;
constexpr int kSupersampling = 3;
constexpr int kAllConversionFlags = -1;

void PrintSize(const wchar_t* format, HIMAGE image) {
  PrintToStdOut(format, static_cast<int>(image), KIMWidth(image), KIMHeight(image), KIMbpp(image));
}

HIMAGE OpenPicture(const std::wstring& name) {
  if (IsMemoryPictureName(name)) return TakeMemoryPicture(name);
  return KIMLoadImageW(nullptr, name.c_str(), nullptr, 0, 0);
}

// A copy at half the size of the one before, the pass counted on for each try; 0 when no
// size up to the last pass could be had.
HIMAGE Halved(HIMAGE picture, int& pass) {
  int width = KIMWidth(picture), height = KIMHeight(picture);
  const int depth = KIMbpp(picture);
  while (pass < kLastPass) {
    ++pass;
    width /= 2;
    height /= 2;
    PrintToStdOut(L"creating image %dx%d (pass %d) ... ", width, height, pass);
    const HIMAGE halved = KIMCreateImageFast(width, height, static_cast<WORD>(depth), 0, nullptr);
    if (halved != 0) {
      PrintToStdOut(L"resizing ... ");
      if (IPLResize(picture, halved, width, height, kSupersampling, 0)) return halved;
      KIMDeleteImage(halved);
    }
    PrintToStdOut(L"failed ... ");
  }
  return 0;
}

// The picture as 24-bit true colour, each failed conversion followed by a halved copy.
HIMAGE TrueColor(HIMAGE picture) {
  for (int pass = 1; picture != 0 && KIMbpp(picture) != 24;) {
    PrintToStdOut(L"DEBUG: CSlideshowItem: Trying to make TrueColor (pass %d) ... ", pass);
    if (const HIMAGE converted = KimMakeTrueColor(picture, kAllConversionFlags)) {
      KIMDeleteImage(picture);
      PrintSize(L"result: %d, %dx%dx%d\n", converted);
      return converted;
    }
    PrintToStdOut(L"failed, resizing ... ");
    const HIMAGE halved = pass < kLastPass ? Halved(picture, pass) : 0;
    KIMDeleteImage(picture);
    picture = halved;
  }
  return picture;
}

}  // namespace

void PrintToStdOut(const wchar_t* format, ...) {
  if (::fcntl(STDOUT_FILENO, F_GETFD) == -1) return;
  va_list args;
  va_start(args, format);
  std::wstring text = kp::VFormatW(format, args);
  va_end(args);
  if (text.size() > kLongestLine) text.resize(kLongestLine);
  const std::string bytes = kp::WideToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

HIMAGE LoadItemPicture(const std::wstring& name) {
  PrintToStdOut(L"DEBUG: CSlideshowItem: Opening file: %s ... ", name.c_str());
  const HIMAGE picture = OpenPicture(name);
  PrintSize(L"%d, %dx%dx%d\n", picture);
  return TrueColor(picture);
}

HIMAGE MakeItemWorkingImage(HIMAGE picture, const CSlideshowPanAndZoomRectFactory& factory, COLORREF background) {
  if (picture != 0 && factory.m_nWorkingWidth == KIMWidth(picture) && factory.m_nWorkingHeight == KIMHeight(picture)) {
    return KIMCreateImageFrom(picture, 1);
  }
  const HIMAGE working = KIMCreateImageFast(factory.m_nWorkingWidth, factory.m_nWorkingHeight, 24, 0, nullptr);
  if (working == 0) return 0;
  KIMFillImageByRGBColor(working, background);
  if (picture != 0) ResizeImageRect(picture, factory.m_rcSource, working, factory.m_rcPicture, kSupersampling);
  return working;
}
