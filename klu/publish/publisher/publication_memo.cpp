// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/publication_memo.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>

#include "kba/file_previews.h"
#include "kba/kim_formats.h"
#include "klu/publish/publisher/publish_text_fields.h"
#include "platform/win/text.h"

namespace {

// A control character that ordinary text does not contain, so the texts "ab", "c" and "a", "bc"
// produce different keys.
constexpr wchar_t kSeparator = L'\x1f';
// The keywords of the publication's time stamp.
constexpr const wchar_t* kStampKeywords[] = {L"DATE", L"TIME", L"NOW"};

// The file's size and time of writing as text; empty when they cannot be read.
std::wstring FileIdentity(const wchar_t* path) {
  const std::filesystem::path at(kp::WideToUtf8(path));
  // The error_code overloads report a missing or unreadable file here instead of throwing.
  std::error_code sizeError, timeError;
  const uintmax_t size = std::filesystem::file_size(at, sizeError);
  const auto written = std::filesystem::last_write_time(at, timeError);
  if (sizeError || timeError) return {};
  return std::to_wstring(size) + L':' + std::to_wstring(written.time_since_epoch().count());
}

// Whether the text may show the time stamp: any mention of one of its keywords, in any case.
bool MentionsStamp(const wchar_t* text) {
  // The search is for substrings, so "update" also counts as mentioning DATE. Such a false hit
  // only puts the stamp into the key and costs some reuse, never a stale text.
  std::wstring upper(text ? text : L"");
  std::transform(upper.begin(), upper.end(), upper.begin(), [](wchar_t c) { return std::towupper(c); });
  return std::any_of(std::begin(kStampKeywords), std::end(kStampKeywords),
                     [&](const wchar_t* keyword) { return upper.find(keyword) != std::wstring::npos; });
}

std::wstring StampText(const SYSTEMTIME& s) {
  const WORD parts[] = {s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute, s.wSecond, s.wMilliseconds};
  std::wstring text;
  // The dot after each part keeps neighbouring numbers apart: 1, 12 and 11, 2 would otherwise both
  // read 112.
  for (WORD part : parts) text += std::to_wstring(part) + L'.';
  return text;
}

// Everything the expansion depends on, as one text; empty when the photo's file cannot be read.
std::wstring TextKey(const SYSTEMTIME& stamp, const wchar_t* path, const std::vector<const wchar_t*>& texts,
                     size_t length, const int (&numbers)[4]) {
  std::wstring key;
  // The stamp joins the key only if some text mentions it; otherwise texts could not be reused
  // once the stamp changed.
  bool stamped = false;
  for (const wchar_t* text : texts) {
    key += (text ? text : L"") + std::wstring(1, kSeparator);
    stamped = stamped || MentionsStamp(text);
  }
  if (path) {
    const std::wstring file = FileIdentity(path);
    // An empty key tells Expand not to keep the result, since later changes to the file could not
    // be noticed.
    if (file.empty()) return {};
    key += path + std::wstring(1, kSeparator) + file + kSeparator;
  }
  for (int number : numbers) key += std::to_wstring(number) + L'.';
  key += std::to_wstring(length);
  if (stamped) key += kSeparator + StampText(stamp);
  return key;
}

std::vector<std::wstring> ExpandNow(const SYSTEMTIME& stamp, tagKdaContext* context, const wchar_t* path,
                                    const std::vector<const wchar_t*>& texts, size_t length, const int (&n)[4]) {
  std::vector<std::wstring> buffers(texts.size(), std::wstring(length, L'\0'));
  std::vector<wchar_t*> outputs;
  // These pointers reach into the strings of buffers, which must not be resized or moved until the
  // expansion has written to them.
  for (std::wstring& buffer : buffers) outputs.push_back(buffer.data());
  const std::vector<size_t> sizes(texts.size(), length);
  ExpandPublishFields(stamp, context, path, static_cast<int>(texts.size()), texts.data(), outputs.data(), sizes.data(),
                      0, n[0], n[1], n[2], n[3]);
  // Cuts each buffer at its first terminator, dropping the unused zero padding.
  for (std::wstring& buffer : buffers) buffer.resize(std::wcslen(buffer.c_str()));
  return buffers;
}

// The path in the narrow form the bitmap style links, when the path survives it.
bool NarrowPath(const wchar_t* path, std::string& narrow) {
  narrow = kp::WideToUtf8(path);
  // Converting back and comparing detects characters lost on the way. The narrow text is filled in
  // even when this returns false.
  return kp::Utf8ToWide(narrow) == path;
}

}  // namespace

CPublicationMemo::~CPublicationMemo() {
  // The memo owns the previews it loaded, so pictures handed out by PictureOf must not be used
  // after it is gone.
  for (auto& [path, kept] : pictures_) {
    if (kept.source.preview) KIMDeleteImage(kept.source.preview);
  }
}

std::vector<std::wstring> CPublicationMemo::Expand(const SYSTEMTIME& stamp, tagKdaContext* context,
                                                   const wchar_t* path, const std::vector<const wchar_t*>& texts,
                                                   size_t length, int photoNumber, int photoCount, int page,
                                                   int pages) {
  const int numbers[4] = {photoNumber, photoCount, page, pages};
  const std::wstring key = TextKey(stamp, path, texts, length, numbers);
  // Expanded afresh on each call and not stored. A key that was built is never empty, because it
  // contains at least the numbers.
  if (key.empty()) return ExpandNow(stamp, context, path, texts, length, numbers);
  const auto kept = texts_.find(key);
  if (kept != texts_.end()) return kept->second;
  return texts_[key] = ExpandNow(stamp, context, path, texts, length, numbers);
}

const PictureSource* CPublicationMemo::PictureOf(tagKdaContext* context, const wchar_t* path) {
  const std::wstring file = FileIdentity(path);
  auto kept = pictures_.find(path);
  // Reuse needs a readable file whose size and write time are unchanged; an unreadable file is
  // tried again on each call.
  if (kept != pictures_.end() && !file.empty() && kept->second.file == file) return &kept->second.source;
  if (kept == pictures_.end()) kept = pictures_.emplace(path, KeptPicture{}).first;
  KeptPicture& entry = kept->second;
  // Must come before the entry is overwritten, or the handle would be lost. It also ends the use
  // of a preview returned earlier for this path.
  if (entry.source.preview) KIMDeleteImage(entry.source.preview);
  entry = KeptPicture{file, {}};
  tagKimFileInfo info{};
  // A picture gets either a path to link or a preview, not both. The path is cleared because
  // NarrowPath may have filled it before failing.
  if (!KIMGetInfoFileW(path, &info) || !NarrowPath(path, entry.source.path)) {
    entry.source.path.clear();
    entry.source.preview = KdaGetFilePreviewW(context, path);
  }
  if (!entry.source.path.empty() || entry.source.preview) return &entry.source;
  // Without a path or a preview the entry is dropped, and the caller gets null.
  pictures_.erase(kept);
  return nullptr;
}
