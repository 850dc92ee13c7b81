// SPDX-License-Identifier: GPL-3.0-or-later
// Metadata of image files by path: the file's metadata is loaded into an image without
// pixels, read or changed through the information items, and written back with KimInfoFlushW.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/kim/image_object.h"
#include "kba/kim_info.h"
#include "kba/kim_info_files.h"
#include "kba/kim_loading.h"
#include "kba/metadata/file_metadata.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

constexpr uint32_t kItemTitle = 4;
constexpr uint32_t kItemAuthor = 5;
constexpr uint32_t kItemDescription = 6;
// Read into the description by KimDetectImageExtensionsW, but not among the values that
// SetChosenValues writes.
constexpr uint32_t kItem7 = 7;
constexpr uint32_t kItemCopyright = 8;
constexpr uint32_t kItemKeywords = 9;
constexpr uint32_t kItemDateTaken = 12;
constexpr uint32_t kItemRating = 91;

// A list of texts (each ended by a zero, one more zero at the end) as separate texts.
std::vector<std::wstring> SplitList(const wchar_t* list) {
  std::vector<std::wstring> texts;
  // Each step passes one text and its zero; the empty text after the last one ends the walk. For
  // "ab", "c" it stands at offsets 0, 3 and 5. A null list gives no texts.
  for (const wchar_t* at = list; at && *at; at += texts.back().size() + 1) texts.emplace_back(at);
  return texts;
}

// The inverse of SplitList. The zeros are part of the string's length, so SetText can size a list
// by size() alone. An empty text among them would end the list early when it is read back; the
// callers' texts come from walks that stop at an empty one.
std::wstring JoinList(const std::vector<std::wstring>& texts) {
  std::wstring list;
  for (const std::wstring& text : texts) list.append(text).push_back(L'\0');
  list.push_back(L'\0');
  return list;
}

// A value of an item kept in a buffer (texts and lists), or nothing.
std::vector<wchar_t> ReadBuffered(HIMAGE image, uint32_t id) {
  InfoItemDetails details{};
  details.id = id;
  // The first call passes no buffer and learns the size in bytes; the second one fetches the
  // value.
  if (!KimInfoGetDataValue(image, nullptr, &details) || details.size == 0) return {};
  // One zero unit more than the size asks for, so a text stored without its ending zero still gets
  // one. A size of 10 bytes gives 6 units, offered to the second call as 12 bytes.
  std::vector<wchar_t> value(details.size / sizeof(wchar_t) + 1, L'\0');
  details.size = static_cast<uint32_t>(value.size() * sizeof(wchar_t));
  if (!KimInfoGetDataValue(image, value.data(), &details)) return {};
  return value;
}

// A copy of a buffered value as a new[] array, or null when the item has none.
wchar_t* NewTextCopy(HIMAGE image, uint32_t id) {
  const std::vector<wchar_t> value = ReadBuffered(image, id);
  if (value.empty()) return nullptr;
  auto* copy = new (std::nothrow) wchar_t[value.size()];
  // The whole buffer is copied, not just the part up to the first zero, so a keyword list keeps
  // its later texts.
  if (copy) std::copy(value.begin(), value.end(), copy);
  return copy;
}

// Dates and ratings come back inside the details themselves, so one call without a buffer is
// enough. The value means something only when `present` is true.
InfoItemDetails ReadInline(HIMAGE image, uint32_t id, bool& present) {
  InfoItemDetails details{};
  details.id = id;
  present = KimInfoGetDataValue(image, nullptr, &details) != 0;
  return details;
}

// A null text goes on as no data with size 0, while an empty plain text still has the 2 bytes of
// its ending zero, so the two stay distinct.
bool SetText(HIMAGE image, uint32_t id, uint8_t type, const std::wstring* text) {
  InfoItemDetails details{};
  details.id = id;
  details.type = type;
  if (!text) return KimInfoSetDataValue(image, nullptr, &details) != 0;
  // The size is in bytes. A plain text adds its ending zero, which size() leaves out; a list
  // already holds its zeros. "abc" gives 4 units, 8 bytes; the list of "ab" and "c" gives 6 units,
  // 12 bytes.
  details.size = static_cast<uint32_t>((text->size() + (type == kInfoTypeText ? 1 : 0)) * sizeof(wchar_t));
  return KimInfoSetDataValue(image, text->c_str(), &details) != 0;
}

bool SetText(HIMAGE image, uint32_t id, const wchar_t* text) {
  if (!text) return SetText(image, id, kInfoTypeText, nullptr);
  const std::wstring value(text);
  return SetText(image, id, kInfoTypeText, &value);
}

// The keywords: the list alone, or joined to the file's own (each keyword once).
bool SetKeywords(HIMAGE image, const wchar_t* keywords, bool joined) {
  std::vector<std::wstring> texts;
  // The buffer from ReadBuffered lives until the end of this statement, long enough for SplitList
  // to copy its texts.
  if (joined) texts = SplitList(ReadBuffered(image, kItemKeywords).data());
  // Keywords are compared exactly, case included, and new ones go to the end: "sea", "sun" joined
  // with "sun", "sky" gives "sea", "sun", "sky".
  for (const std::wstring& keyword : SplitList(keywords))
    if (std::find(texts.begin(), texts.end(), keyword) == texts.end()) texts.push_back(keyword);
  // JoinList would turn no texts into a lone zero, so an empty result is set as no data instead.
  if (texts.empty()) return SetText(image, kItemKeywords, kInfoTypeTextList, nullptr);
  const std::wstring list = JoinList(texts);
  return SetText(image, kItemKeywords, kInfoTypeTextList, &list);
}

bool SetInline(HIMAGE image, uint32_t id, uint8_t type, const void* value, size_t size) {
  InfoItemDetails details{};
  details.id = id;
  details.type = type;
  // `size` must not exceed the value field of the details; the callers pass a FILETIME or an int.
  std::memcpy(&details.value, value, size);
  return KimInfoSetDataValue(image, nullptr, &details) != 0;
}

// The values that the flags choose, set in the image's records.
bool SetChosenValues(HIMAGE image, const wchar_t* const texts[4], const wchar_t* keywords, const FILETIME* date,
                     int rating, int flags) {
  static constexpr struct {
    int flag;
    uint32_t id;
  } kTexts[4] = {{kKimTextTitle, kItemTitle},
                 {kKimTextAuthor, kItemAuthor},
                 {kKimTextDescription, kItemDescription},
                 {kKimTextCopyright, kItemCopyright}};
  bool ok = true;
  // The set call stands before `&& ok`, so each chosen value is tried even after another failed,
  // and one failure still makes the result false. The order of `texts` must match that of kTexts.
  for (int i = 0; i < 4; ++i)
    if (flags & kTexts[i].flag) ok = SetText(image, kTexts[i].id, texts[i]) && ok;
  // When both keyword flags are set, kKimTextKeywords wins and the list replaces the file's own.
  if (flags & (kKimTextKeywords | kKimTextKeywordsJoined))
    ok = SetKeywords(image, keywords, !(flags & kKimTextKeywords)) && ok;
  // A chosen date without a value is skipped and does not count as a failure.
  if ((flags & kKimTextDateTaken) && date) ok = SetInline(image, kItemDateTaken, kInfoTypeFileTime, date, sizeof *date) && ok;
  if (flags & kKimTextRating) ok = SetInline(image, kItemRating, kInfoTypeInteger, &rating, sizeof rating) && ok;
  return ok;
}

// Null and empty both come out empty, so a caller that must tell them apart has to look at the
// original pointer.
std::wstring Wide(const char* text) { return text ? kp::Utf8ToWide(text) : std::wstring(); }

// A narrow list of texts (each ended by a zero, one more zero at the end) in wide characters.
std::wstring WideList(const char* list) {
  std::vector<std::wstring> texts;
  // The step is the narrow length in bytes, not the length of the converted text: an accented
  // letter can take two bytes in UTF-8 but one wide character.
  for (const char* at = list; at && *at; at += std::strlen(at) + 1) texts.push_back(kp::Utf8ToWide(at));
  return JoinList(texts);
}

}  // namespace

HIMAGE LoadMetadata(const wchar_t* path) {
  if (!path) return 0;
  const HIMAGE image = KimLoadImageFromFileW(path, 0, 0, KIMLOAD_METADATA | KIMLOAD_FORMAT_INFO, nullptr, nullptr,
                                             nullptr);
  // An image that came without metadata gets a container here, so that the callers can set items
  // on it as on any other.
  if (image && !KimHasInfo(image)) KimInfoInitDataAccessContainer(image);
  return image;
}

BOOL KimDetectImageExtensionsW(const wchar_t* path, int* text, int* camera, int* audio,
                               KimImageTextDescriptionW* description, int* item89, int* item92, int* rating,
                               int* gps, wchar_t* label, int label_length) {
  // Cleared before anything can fail, so a failed load leaves null texts. Texts already in it are
  // not freed; a description that is used again must go through
  // KimFreeImageTextDescriptionStringsW first.
  if (description) *description = KimImageTextDescriptionW{};
  const KimImageRef image(LoadMetadata(path));
  // Runs before the load is checked, so it is also called with a handle of 0 when the file did not
  // load.
  KimDetectImageExtensionsNDAW(image.Get(), text, camera, audio, nullptr, item89, item92, rating, path, gps, label,
                               label_length);
  if (!image) return FALSE;
  if (!description) return TRUE;
  const HIMAGE handle = image.Get();
  // The texts are new[] copies that the caller owns. Null means that the item is absent or that
  // memory for the copy ran out.
  description->title = NewTextCopy(handle, kItemTitle);
  description->author = NewTextCopy(handle, kItemAuthor);
  description->copyright = NewTextCopy(handle, kItemCopyright);
  description->item7 = NewTextCopy(handle, kItem7);
  description->description = NewTextCopy(handle, kItemDescription);
  description->keywords = NewTextCopy(handle, kItemKeywords);
  bool present = false;
  const InfoItemDetails date = ReadInline(handle, kItemDateTaken, present);
  if (present) description->date_taken = date.value.time;
  const InfoItemDetails stars = ReadInline(handle, kItemRating, present);
  if (present) description->rating = stars.value.integer;
  return TRUE;
}

void KimFreeImageTextDescriptionStringsW(KimImageTextDescriptionW* description) {
  if (!description) return;
  // delete[] matches the new[] in NewTextCopy and accepts null. Clearing the structure afterwards
  // lets a second call find nothing to free.
  for (wchar_t* text : {description->title, description->author, description->copyright, description->item7,
                        description->description, description->keywords})
    delete[] text;
  *description = KimImageTextDescriptionW{};
}

int KimSetImageTextDataW(const wchar_t* path, const wchar_t* title, const wchar_t* author, const wchar_t* description,
                         const wchar_t* copyright, const wchar_t* keywords, const FILETIME* date, int rating,
                         int flags) {
  try {
    const KimImageRef image(LoadMetadata(path));
    if (!image) return 0;
    const wchar_t* const texts[4] = {title, author, description, copyright};
    // One failed value ends the call before the flush, so a partly applied set of changes is not
    // written to the file.
    if (!SetChosenValues(image.Get(), texts, keywords, date, rating, flags)) return 0;
    return KimInfoFlushW(image.Get(), path);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int KimSetImageTextData(const char* path, const char* title, const char* author, const char* description,
                        const char* copyright, const char* keywords, const FILETIME* date, int rating, int flags) {
  if (!path) return 0;
  try {
    // These strings own the characters that `wide` points to, so they must live until the wide
    // call returns.
    const std::wstring texts[4] = {Wide(title), Wide(author), Wide(description), Wide(copyright)};
    const char* const given[4] = {title, author, description, copyright};
    const wchar_t* wide[4] = {};
    // Null stays null here; the converted text would be empty, which SetText passes on as a value.
    for (int i = 0; i < 4; ++i) wide[i] = given[i] ? texts[i].c_str() : nullptr;
    const std::wstring list = WideList(keywords);
    return KimSetImageTextDataW(Wide(path).c_str(), wide[0], wide[1], wide[2], wide[3],
                                keywords ? list.c_str() : nullptr, date, rating, flags);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

BOOL KimSetAuthorAndCopyrightW(const wchar_t* path, int mask, const wchar_t* author, const wchar_t* copyright) {
  const int flags = (mask & 1 ? kKimTextAuthor : 0) | (mask & 2 ? kKimTextCopyright : 0);
  return KimSetImageTextDataW(path, nullptr, author, nullptr, copyright, nullptr, nullptr, 0, flags) ? TRUE : FALSE;
}

FILETIME KimInfoGetDateTimeCreatedW(const wchar_t* path) {
  if (!path) return FILETIME{};
  if (const KimImageRef image(LoadMetadata(path)); image) {
    bool present = false;
    const InfoItemDetails date = ReadInline(image.Get(), kItemDateTaken, present);
    if (present) return date.value.time;
  }
  // Reached when the file does not load as an image or has no date taken: the file system's
  // creation time stands in for it, or a zero time when that cannot be read either.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return FILETIME{};
  return data.ftCreationTime;
}
