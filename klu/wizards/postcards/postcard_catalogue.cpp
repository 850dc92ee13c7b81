// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/postcards/postcard_catalogue.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "klu/shell/shell_helpers.h"
#include "klu/utils/markup.h"
#include "platform/win/file_handles.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

// The "C" locale's number reading, so that the user's decimal comma never changes a template.
double ReadFraction(const std::wstring& text) {
  // The locale is made on the first call and kept for the life of the process, so later calls
  // reuse the same object.
  static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  // Text that starts with no number reads as 0 and anything after the number is ignored. No range
  // check follows, so a fraction outside 0 to 1 reaches the template as written.
  return wcstod_l(text.c_str(), nullptr, c);
}

PostcardRect ReadRect(const CMarkup& xml) {
  PostcardRect rect;
  rect.left = ReadFraction(xml.GetAttrib(L"left"));
  rect.top = ReadFraction(xml.GetAttrib(L"top"));
  rect.right = ReadFraction(xml.GetAttrib(L"right"));
  rect.bottom = ReadFraction(xml.GetAttrib(L"bottom"));
  return rect;
}

}  // namespace

std::wstring PostcardCatalogueFile() { return GetResourcesFolder(FALSE, TRUE, TRUE) + L"postcards.xml"; }

std::wstring DecodeCatalogueText(std::string_view bytes) {
  // UTF-16LE text that opens with the same two characters starts 3C 00, so it does not match here
  // and goes on to the tests below.
  if (bytes.substr(0, 2) == "<?") return kp::Utf8ToWide(bytes);
  std::string text(bytes);
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFE && static_cast<unsigned char>(text[1]) == 0xFF) {
    // Swapping also turns the mark FE FF into FF FE, which lets the next test serve both byte
    // orders. An odd last byte stays where it is.
    for (size_t i = 0; i + 1 < text.size(); i += 2) std::swap(text[i], text[i + 1]);
  }
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) >= 0xFE && static_cast<unsigned char>(text[1]) >= 0xFE) {
    // Skips the two mark bytes and rounds down to whole code units: 9 bytes leave 7, of which 6
    // are decoded.
    return kp::Utf16LEBytesToWide(text.data() + 2, (text.size() - 2) & ~size_t{1});
  }
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) return kp::Utf8ToWide(std::string_view(text).substr(3));
  return kp::Utf16LEBytesToWide(text.data(), text.size() & ~size_t{1});
}

bool ReadTemplates(std::string_view bytes, std::vector<PostcardTemplate>* templates) {
  CMarkup xml;
  if (!xml.SetDoc(DecodeCatalogueText(bytes))) return false;
  // Well-formed XML without the expected root counts as success with nothing appended.
  if (!xml.FindElem(L"postcards")) return true;
  xml.IntoElem();
  // A card without a type word keeps the kind of the card before.
  int kind = kPostcardCompact;
  while (xml.FindElem(L"card")) {
    PostcardTemplate card;
    card.name = xml.GetAttrib(L"name").substr(0, kPostcardNameLength);
    const std::wstring type = xml.GetAttrib(L"type");
    // An unknown word matches neither test and so acts like a missing one, keeping the kind of the
    // card before.
    if (kp::EqualsNoCase(type, L"compact")) kind = kPostcardCompact;
    if (kp::EqualsNoCase(type, L"loose")) kind = kPostcardLoose;
    card.kind = kind;
    // Entering the card must be paired with leaving it, so that the outer search goes on among the
    // cards and not among the rectangles.
    xml.IntoElem();
    while (xml.FindElem(L"rect")) card.rects.push_back(ReadRect(xml));
    xml.OutOfElem();
    templates->push_back(std::move(card));
  }
  return true;
}

bool LoadTemplateFile(const std::wstring& path, std::vector<PostcardTemplate>* templates) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string bytes;
  char chunk[65536];
  // A failed read ends the loop just as the end of the file does, and what was read until then is
  // still parsed.
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(file);
  ReadTemplates(bytes, templates);
  return true;
}

std::optional<size_t> FindTemplateByCount(const std::vector<PostcardTemplate>& templates, size_t count) {
  for (size_t i = 0; i < templates.size(); ++i) {
    if (templates[i].rects.size() == count) return i;
  }
  return std::nullopt;
}
