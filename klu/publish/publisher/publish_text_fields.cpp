// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/publish_text_fields.h"

#include <array>
#include <cwchar>
#include <memory>

#include "kba/text_templates.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/format.h"
#include "platform/win/locale.h"

namespace {

// Expands publication texts by handing the text engine a keyword table built for one call. The
// numbers, dates and prompts are first turned into local strings, and the table holds pointers to
// them. The single-text function wraps its arguments as arrays of one and goes through the same
// path.
constexpr UINT kPhotoNumberPrompt = 60500;
constexpr UINT kPhotoCountPrompt = 60501;
constexpr size_t kNumberLength = 16;
constexpr size_t kDateLength = 128;

using Prompt = std::unique_ptr<wchar_t[]>;

// A number as its text; -1 (not applying) as "-".
std::array<wchar_t, kNumberLength> NumberText(int value) {
  // Zero-filled, so the lone "-" is terminated too. Sixteen characters hold the longest 32-bit
  // value, -2147483648, which takes 11 and the terminator.
  std::array<wchar_t, kNumberLength> text{};
  if (value == -1) {
    text[0] = L'-';
  } else {
    swprintf(text.data(), text.size(), L"%i", value);
  }
  return text;
}

Kda::ReplaceKeywordTable Keyword(const wchar_t* keyword, const wchar_t* value, const wchar_t* prompt) {
  Kda::ReplaceKeywordTable entry{};
  entry.keyword = keyword;
  entry.value = value;
  entry.prompt = prompt;
  return entry;
}

}  // namespace

int ExpandPublishFields(const SYSTEMTIME& stamp, tagKdaContext* context, const wchar_t* path, int count,
                        const wchar_t* const* texts, wchar_t* const* outputs, const size_t* sizes, int mode,
                        int photoNumber, int photoCount, int page, int pages) {
  // These are named locals because the table keeps bare pointers into them, which must stay valid
  // until the engine call returns.
  const auto number = NumberText(photoNumber), photos = NumberText(photoCount);
  const auto pageText = NumberText(page), pagesText = NumberText(pages);
  wchar_t date[kDateLength] = {}, time[kDateLength] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &stamp, nullptr, date, kDateLength);
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &stamp, nullptr, time, kDateLength);
  // The loaded prompts are owned here and freed on return; the photo number's prompt serves both
  // II and IMGNR.
  const Prompt numberPrompt(Kda::ReplaceLoadPropmtW(AfxGetResourceHandle(), kPhotoNumberPrompt));
  const Prompt countPrompt(Kda::ReplaceLoadPropmtW(AfxGetResourceHandle(), kPhotoCountPrompt));
  Kda::ReplaceKeywordTable table[] = {
      Keyword(L"II", number.data(), numberPrompt.get()),
      Keyword(L"IC", photos.data(), countPrompt.get()),
      Keyword(L"IMGNR", number.data(), numberPrompt.get()),
      Keyword(L"PAGE", pageText.data(), nullptr),
      Keyword(L"PAGES", pagesText.data(), nullptr),
      Keyword(L"DATE", date, nullptr),
      Keyword(L"TIME", time, nullptr),
      Keyword(L"NOW", nullptr, nullptr),
  };
  // Index 7 is the NOW row, so moving rows in the table means changing this index. NOW has no
  // fixed value: the engine gets a function and the address of the caller's stamp, not a copy.
  table[7].valueFunction = Kda::TimeDateReplaceTagValueW;
  table[7].data = reinterpret_cast<uintptr_t>(&stamp);
  return Kda::ReplaceExifInStringsW(context, path, count, texts, outputs, sizes, mode, table,
                                    static_cast<int>(std::size(table)), 1, nullptr);
}

void ExpandPublishField(const SYSTEMTIME& stamp, const wchar_t* path, const wchar_t* text, wchar_t* output,
                        size_t size, int photoNumber, int photoCount) {
  if (!output) return;
  // A size of 0 leaves no room even for the terminator, so the buffer is not touched then.
  if (size > 0) output[0] = L'\0';
  if (!text) return;
  ExpandPublishFields(stamp, GetAppMediaContext(), path, 1, &text, &output, &size, 0, photoNumber, photoCount, 1, 1);
}
