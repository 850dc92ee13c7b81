// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/disc_scripts.h"

#include <algorithm>
#include <cwctype>

#include "klu/utils/burn_project.h"
#include "platform/win/format.h"

namespace {

// Turns a project record into XML text for the DVD tools and labels slideshows for a comparison
// disc. The builders only read the project and hand back a string, which the caller has to save.
// The authoring script and the menu's subpicture script must agree, so both walk the same clamped
// slideshow count and name button k alike. The label functions overwrite a slideshow's cName.
constexpr wchar_t kXmlDeclaration[] = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
constexpr size_t kChapterPictures = 100;
constexpr int kSubpictureWidth = 720;
constexpr int kButtonMargin = 2;
constexpr int kComparisonSlideshows = 8;

// A path of the build, relative to the work folder when inside it, escaped for an attribute.
std::wstring PathValue(const SKmoProject& project, const std::wstring& path) {
  return XmlEscape(project.MakeRelativePath(path));
}

}  // namespace

std::wstring SubtitlePicturePath(const std::wstring& pattern, int number) {
  // Searches from the end, with at just past the four characters under test, so the last match
  // wins. The bound of 4 keeps start from wrapping below zero; a shorter pattern is returned
  // unchanged.
  for (size_t at = pattern.size(); at >= 4; --at) {
    const size_t start = at - 4;
    if (pattern[start] != L'%' || pattern[start + 1] != L'0' || !iswdigit(pattern[start + 2]) || pattern[start + 3] != L'd')
      continue;
    std::wstring digits = std::to_wstring(number);
    const size_t width = static_cast<size_t>(pattern[start + 2] - L'0');
    // N is a least width: "sub%03d.bmp" gives "sub007.bmp" for 7 and "sub1234.bmp" for 1234.
    if (digits.size() < width) digits.insert(0, width - digits.size(), L'0');
    return pattern.substr(0, start) + digits + pattern.substr(at);
  }
  return pattern;
}

std::wstring MakeChapterList(const SKmoSlideshow& slideshow) {
  std::wstring list = L"0";
  double running = 0;
  size_t counted = 0;
  for (const SKmoImageFile& image : slideshow.images) {
    if (counted++ == kChapterPictures) break;
    // A transition runs before its picture's own time, so it is added ahead of the mark. Three
    // pictures of length 5, with a transition of 1 on the second alone, give "0,6.00,11.00"; the
    // first adds no mark because the list already opens with 0.
    if (image.eTransition != 0) running += image.dTransitionDuration;
    if (running > 0) list += kp::FormatW(L",%.2f", running);
    running += image.dLength;
  }
  return list;
}

RECT GetMenuButtonRect(const SKmoProject& project, const SKmoSlideshow& slideshow) {
  // dOverscan is the share of the frame that is kept; half the rest is the margin on each side. At
  // 0.875 the width leaves 720 - 630 = 90, so dx is 45 and a left edge of 100 becomes 143.
  const int dx = static_cast<int>(kSubpictureWidth - project.dOverscan * kSubpictureWidth) / 2;
  const int dy = static_cast<int>(project.iFrameHeight - project.dOverscan * project.iFrameHeight) / 2;
  const RECT& r = slideshow.rcMenuHighlight;
  return {r.left + dx - kButtonMargin, r.top + dy - kButtonMargin, r.right + dx + kButtonMargin,
          r.bottom + dy + kButtonMargin};
}

std::wstring BuildAuthoringScript(const SKmoProject& project) {
  const int count = std::clamp(project.iSlideshowCount, 0, kKmoSlideshowSlots);
  const SKmoSlideshow& menu = project.slideshows[kKmoMenuSlot];
  std::wstring text = kXmlDeclaration;
  text += L"<dvdauthor>\n<vmgm>\n<menus>\n<pgc entry=\"title\">\n";
  text += L"<vob file=\"" + PathValue(project, menu.workPaths[KS_SUBTITLED]) + L"\" />\n";
  // Names count from 0 but titles from 1: menuButton00 jumps to title 1. The name format must
  // match the one in BuildMenuSubpictureScript, which gives the button its place.
  for (int k = 0; k < count; ++k) text += kp::FormatW(L"<button name=\"menuButton%02d\">jump title %d;</button>\n", k, k + 1);
  text += L"</pgc>\n</menus>\n</vmgm>\n<titleset>\n<titles>\n<subpicture lang=\"CS\" />\n";
  // Titles are numbered by their order here, so slot k has to be written as title k + 1.
  for (int k = 0; k < count; ++k) {
    const SKmoSlideshow& slideshow = project.slideshows[static_cast<size_t>(k)];
    text += L"<pgc>\n<vob file=\"" + PathValue(project, slideshow.workPaths[KS_SUBTITLED]) + L"\" pause=\"2\" chapters=\"" +
            MakeChapterList(slideshow) + L"\"/>\n<post>call vmgm menu 1;</post>\n</pgc>\n";
  }
  text += L"</titles>\n</titleset>\n</dvdauthor>\n";
  return text;
}

std::wstring BuildTitleSubpictureScript(const SKmoProject& project, int slideshow) {
  std::wstring text = kXmlDeclaration;
  text += L"<subpictures><stream>\n";
  // An index outside the slots, or bSubtitlesInVideo, leaves the stream empty but the document
  // well formed.
  if (!project.bSubtitlesInVideo && slideshow >= 0 && slideshow <= kKmoMenuSlot) {
    const SKmoSlideshow& show = project.slideshows[static_cast<size_t>(slideshow)];
    int position = 0;
    for (const SKmoImageFile& image : show.images) {
      // The number goes up for every picture, so it equals the picture's index from 0.
      const std::wstring picture = SubtitlePicturePath(show.workPaths[KS_SUBTITLE_IMAGES], position++);
      text += L"<spu start=\"" + FormatTimecode(image.dTextStart) + L"\" end=\"" + FormatTimecode(image.dTextEnd) +
              L"\" image=\"" + PathValue(project, picture) + L"\" transparent=\"FF00FF\" />\n";
    }
  }
  text += L"</stream></subpictures>\n";
  return text;
}

std::wstring BuildMenuSubpictureScript(const SKmoProject& project) {
  const std::wstring highlight = PathValue(project, project.workPaths[KP_MENU_HIGHLIGHT]);
  std::wstring text = kXmlDeclaration;
  text += L"<subpictures><stream>\n";
  text += L"<spu start=\"00:00:00.00\" highlight=\"" + highlight + L"\" select=\"" + highlight +
          L"\" force=\"yes\" outlinewidth=\"1\" autoorder=\"rows\" transparent=\"FF00FF\">\n";
  const int count = std::clamp(project.iSlideshowCount, 0, kKmoSlideshowSlots);
  for (int k = 0; k < count; ++k) {
    const RECT b = GetMenuButtonRect(project, project.slideshows[static_cast<size_t>(k)]);
    text += kp::FormatW(L"<button x0=\"%d\" y0=\"%d\" x1=\"%d\" y1=\"%d\" name=\"menuButton%02d\" />\n", b.left, b.top,
                        b.right, b.bottom, k);
  }
  text += L"</spu>\n</stream></subpictures>\n";
  return text;
}

void SetComparisonLabel(SKmoSlideshow& slideshow, int index, bool withEncodeTime) {
  const wchar_t* scan = slideshow.iInterlaced ? L"I/L" : L"PROG";
  slideshow.cName = withEncodeTime ? kp::FormatW(L"%d: %s AF%d %.2fs", index + 1, scan, slideshow.iAntiflickering,
                                                 slideshow.dEncodeSeconds)
                                   : kp::FormatW(L"%d: %s AF%d", index + 1, scan, slideshow.iAntiflickering);
}

void SetMenuComparisonLabels(SKmoProject& project) {
  for (int k = 0; k < kComparisonSlideshows; ++k) SetComparisonLabel(project.slideshows[static_cast<size_t>(k)], k, true);
}
