// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/rasterize/rasterize_sizes.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "klu/acquire/tiff/tiff_page_files.h"
#include "klu/utils/path_helpers.h"

namespace {

// Converts a page's physical size to pixels and back, and builds the page files' names. RasterPage
// turns the rectangle into inches and a proportion once, and the size functions work from those
// values. The names go through RasterFolder for the folder and SplitPageName for the counter;
// RasterNamePreview reuses RasterFileName for both ends of the range.
constexpr double kThousandthsPerInch = 25400.0;
constexpr float kLowDpi = 75, kMediumDpi = 150;

// Truncation after adding a half rounds correctly only for values from zero up: 3507.4 becomes
// 3507.
int RoundHalfUp(double value) { return static_cast<int>(value + 0.5); }

}  // namespace

std::wstring RasterFolder(const RasterNaming& naming) {
  std::vector<wchar_t> buffer(naming.folder.begin(), naming.folder.end());
  // The extra MAX_PATH zeros leave room for the path to grow in place and keep it terminated.
  buffer.resize(naming.folder.size() + MAX_PATH, L'\0');
  if (!NormalizePath(buffer.data(), buffer.size(), TRUE, TRUE, TRUE, TRUE)) return naming.folder;
  return buffer.data();
}

// Casting to double before subtracting avoids integer overflow, and the absolute values accept
// rectangles drawn bottom up.
RasterPage::RasterPage(const RECT& rect)
    : widthInches(std::abs(static_cast<double>(rect.right) - rect.left) / kThousandthsPerInch),
      heightInches(std::abs(static_cast<double>(rect.bottom) - rect.top) / kThousandthsPerInch),
      aspect(heightInches > 0 ? widthInches / heightInches : 1) {}

float ResolutionOfChoice(int dpiType, float custom) {
  if (dpiType == 0) return kLowDpi;
  return dpiType == 2 ? custom : kMediumDpi;
}

SIZE PixelSizeAt(const RasterPage& page, float dpi) {
  return SIZE{RoundHalfUp(page.widthInches * dpi), RoundHalfUp(page.heightInches * dpi)};
}

int HeightForWidth(const RasterPage& page, int width) { return RoundHalfUp(width / page.aspect); }

int WidthForHeight(const RasterPage& page, int height) { return RoundHalfUp(height * page.aspect); }

float ResolutionForWidth(const RasterPage& page, int width) {
  return page.widthInches > 0 ? static_cast<float>(width / page.widthInches) : 0;
}

std::wstring RasterFileName(const RasterNaming& naming, int page, bool nameOnly) {
  std::wstring path = nameOnly ? L"" : RasterFolder(naming);
  // Start 10 and step 5 give page 3 the number 10 + 5 × 2 = 20.
  const int number = naming.start + naming.step * (page - 1);
  path += naming.pageCount > 1 ? SplitPageName(naming.name, number, naming.digits) : naming.name;
  return path + naming.extension;
}

std::wstring RasterNamePreview(const RasterNaming& naming) {
  const std::wstring first = RasterFileName(naming, 1, true);
  if (naming.pageCount <= 1) return first;
  return first + L" ... " + RasterFileName(naming, naming.pageCount, true);
}
