// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/items/info_text.h"

#include <algorithm>
#include <cwctype>
#include <new>
#include <vector>

#include "kba/html_text.h"
#include "kba/text_templates.h"

namespace klu::browser {
namespace {

// The runtime detail with the words a full-text search found for the entry.
constexpr uint32_t kDetailFoundWords = 177;
constexpr size_t kFoundWordsBytes = 512;
constexpr size_t kExpandedCharacters = 4096;
// Metadata asked with the request flag, keywords without a value kept.
constexpr unsigned long kInfoExpandFlags = 3;
constexpr unsigned long kTooltipExpandFlags = 1;
// Search hits marked for the painter, and every value after it escaped for the markup.
constexpr wchar_t kInfoPrologue[] = L"{_HIGHLITE_FOUND_TOKENS#BEGIN:\"<h>\"#END:\"</h>\"}{_FORMAT_SAFE_HTML}";

std::wstring Expand(IKdaItem* item, const std::wstring& source, unsigned long flags, const wchar_t* prologue) {
  std::vector<wchar_t> output(kExpandedCharacters, L'\0');
  const wchar_t* sources[] = {source.c_str()};
  wchar_t* outputs[] = {output.data()};
  const size_t capacities[] = {output.size()};
  if (!Kda::ReplaceExifInStringsW(item, 1, sources, outputs, capacities, 0, nullptr, 0, flags, prologue)) return {};
  return output.data();
}

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size() || static_cast<wchar_t>(std::towlower(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

const wchar_t* MarkTooltipTemplate(int region) {
  switch (region) {
    case 3:
      return L"{T#P#S:\"\n\"}{A#P#S:\"\n\"}{D}";
    case 4:
      return L"{ET#S}{F#P:\"F\"#S}{ISO#P:\"ISO \"#S}";
    case 7:
      return L"{K#IS:\"\n\"}";
    case 12:
      return L"{IMG_LABEL}";
    case 13:
      return L"{CAM_LATITUDE#P#S:\"\n\"}{CAM_LONGITUDE#P#S:\"\n\"}{CAM_ALTITUDE#P#S:\"\n\"}";
    default:
      return nullptr;
  }
}

HTP_InfoPane_UserData* HTP_InfoPane_UserData::Create(const std::wstring& text) {
  auto* data = new (std::nothrow) HTP_InfoPane_UserData(text);
  if (data) data->AddRef();
  return data;
}

HTP_InfoPane_UserData::~HTP_InfoPane_UserData() { Kba::HtmlFreeHitTestHandle(links_); }

void HTP_InfoPane_UserData::SetLinks(void* hit_test) {
  if (hit_test == links_) return;
  Kba::HtmlFreeHitTestHandle(links_);
  links_ = hit_test;
}

HRESULT ExpandInfoText(IKdaItem* item, const std::wstring& info_template, std::wstring* text) {
  text->clear();
  if (!item) return E_INVALIDARG;
  // The template engine reads the found words from the item itself; they only have to be
  // ready, so a lookup still running is reported before anything is expanded.
  std::vector<unsigned char> found(kFoundWordsBytes);
  InfoItemDetails details{};
  details.id = kDetailFoundWords;
  details.size = static_cast<uint32_t>(found.size());
  const HRESULT answer = item->GetOwnDetailValue(found.data(), &details, 1);
  if (FAILED(answer)) return answer;
  *text = Expand(item, info_template, kInfoExpandFlags, kInfoPrologue);
  return S_OK;
}

std::wstring ExpandTooltipText(IKdaItem* item, const std::wstring& tooltip_template) {
  if (!item) return {};
  return Expand(item, tooltip_template, kTooltipExpandFlags, nullptr);
}

bool IsInfoLinkAllowed(const std::wstring& address, const std::wstring& info_template) {
  if (std::any_of(address.begin(), address.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; })) return false;
  if (StartsWithNoCase(address, L"http://") || StartsWithNoCase(address, L"https://") ||
      StartsWithNoCase(address, L"mailto:"))
    return true;
  if (!StartsWithNoCase(address, L"menu://")) return false;
  // A command link counts only as the template wrote it, whole, as a link's address.
  return info_template.find(L"href=\"" + address + L"\"") != std::wstring::npos;
}

}  // namespace klu::browser
