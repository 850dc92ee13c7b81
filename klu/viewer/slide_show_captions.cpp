// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/slide_show_captions.h"

#include <cwchar>
#include <vector>

#include "kba/text_templates.h"
#include "platform/ui/afx/afxdlg.h"

namespace {

constexpr unsigned kImageCountPrompt = 31051;
constexpr unsigned kImageNumberPrompt = 31052;

// A keyword of the caption's own with its value and its display name from the resource module.
Kda::ReplaceKeywordTable Keyword(const wchar_t* keyword, const wchar_t* value, unsigned prompt) {
  Kda::ReplaceKeywordTable entry{};
  entry.keyword = keyword;
  entry.value = value;
  // The prompt is an allocated string that the table's user must free with delete[], as the loop
  // at the end of FillSlideShowCaptions does.
  entry.prompt = Kda::ReplaceLoadPropmtW(AfxGetResourceHandle(), prompt);
  return entry;
}

}  // namespace

BOOL FillSlideShowCaptions(IKdaItem* item, const SlideShowSettings& settings, int position, int count,
                           CKluSlideShowBar& header, CKluSlideShowBar& footer) {
  if (item == nullptr) return FALSE;
  wchar_t positionText[16];
  wchar_t countText[16];
  std::swprintf(positionText, 16, L"%i", position);
  std::swprintf(countText, 16, L"%i", count);
  // The entries point into positionText and countText, which therefore have to outlive the
  // replacement call. II and IMGNR share one value.
  Kda::ReplaceKeywordTable table[] = {Keyword(L"II", positionText, kImageNumberPrompt),
                                      Keyword(L"IMGNR", positionText, kImageNumberPrompt),
                                      Keyword(L"IC", countText, kImageCountPrompt)};
  const wchar_t* sources[] = {settings.szHeader.c_str(), settings.szFooter.c_str()};
  // The buffers start zeroed, so a caption that receives no text reads as an empty string.
  std::vector<wchar_t> headerText(kSlideShowCaptionCapacity);
  std::vector<wchar_t> footerText(kSlideShowCaptionCapacity);
  wchar_t* outputs[] = {headerText.data(), footerText.data()};
  const size_t capacities[] = {kSlideShowCaptionCapacity, kSlideShowCaptionCapacity};
  // The counts 2 and 3 are the lengths of sources and table; they must change together with those
  // arrays.
  Kda::ReplaceExifInStringsW(item, 2, sources, outputs, capacities, 0, table, 3, 1, nullptr);
  // The bars keep their own copy of the text, so the local buffers may go when this returns.
  header.SetText(headerText.data());
  footer.SetText(footerText.data());
  for (const Kda::ReplaceKeywordTable& entry : table) delete[] entry.prompt;
  return TRUE;
}
