// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kstring.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/win/format.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace {

// Implements a byte string whose copies share one counted buffer until one of them is written.
// data_ points at the characters, and the CKStringData header in front of them holds the reference
// count, the length and the room. Writers go through AllocBeforeWrite when the old text may be
// lost, and through CopyBeforeWrite or GetBuffer when it must stay. A count of -1 marks a locked
// buffer, which copies and assignments duplicate instead of sharing; the static empty buffer
// carries -1 too and is told apart by its zero room.
constexpr uintptr_t kFirstTextAddress = 65536;
constexpr int kResourceStep = 256;

// The shared empty buffer: never counted, written or freed.
struct {
  CKStringData header{-1, 0, 0};
  // Follows the header just as the characters do in an allocated block, so an empty string reads
  // as a terminated one.
  char terminator = '\0';
} g_empty;

CKStringData* EmptyData() { return &g_empty.header; }

// The shared empty buffer: this library's, or that of another library that builds the class
// (a string may be made in one and released in the other). It is the one buffer without room.
bool IsEmptyBuffer(const CKStringData* data) { return data->alloc_length == 0; }

// The counts are atomic, so strings on different threads may share a buffer; the characters
// themselves have no such protection.
int Increment(CKStringData* data) { return __atomic_add_fetch(&data->references, 1, __ATOMIC_ACQ_REL); }
int Decrement(CKStringData* data) { return __atomic_sub_fetch(&data->references, 1, __ATOMIC_ACQ_REL); }
int Count(const CKStringData* data) { return __atomic_load_n(&data->references, __ATOMIC_ACQUIRE); }

// Small integers passed as text pointers are string resource ids. Null is excluded and means an
// empty text.
bool IsResourceId(const void* text) { return text && reinterpret_cast<uintptr_t>(text) < kFirstTextAddress; }

unsigned ResourceId(const void* text) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(text)); }

// The terminator does not count as a space, which is what ends TrimLeft's scan.
bool IsSpace(char c) { return c > 0 && std::isspace(static_cast<unsigned char>(c)); }

// The length of the UTF-8 sequence that starts with the byte (1 for a stray byte).
int SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  // Leads from 0xF8 up are not valid UTF-8 and count as single bytes, as do continuation bytes,
  // which fall through to the end.
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Maps each character through the wide mapping where its mapped form has the same UTF-8
// length, so that the string's length stays.
void MapCharacters(char* text, int length, DWORD (*map)(LPWSTR, DWORD)) {
  for (int at = 0; at < length;) {
    // A sequence cut off by the end of the string is limited to the bytes that are left.
    const int size = std::min(SequenceLength(static_cast<unsigned char>(text[at])), length - at);
    std::wstring wide = kp::Utf8ToWide(std::string(text + at, static_cast<size_t>(size)));
    map(wide.data(), static_cast<DWORD>(wide.size()));
    const std::string mapped = kp::WideToUtf8(wide);
    // A mapped form of another size is dropped and the character stays: a two-byte "ı" would not
    // become the one-byte "I".
    if (static_cast<int>(mapped.size()) == size) std::memcpy(text + at, mapped.data(), static_cast<size_t>(size));
    at += size;
  }
}

}  // namespace

int CKString::SafeStrlen(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

void CKString::Init() { data_ = EmptyData()->chars(); }

CKString::CKString() { Init(); }

CKString::CKString(const CKString& source) {
  // A locked buffer may be changed through its raw pointer, so its text is copied. The empty
  // buffer has a negative count too and takes the same branch, which ends with the empty buffer
  // again.
  if (Count(source.GetData()) >= 0) {
    data_ = source.data_;
    Increment(GetData());
  } else {
    Init();
    *this = source.data_;
  }
}

CKString::CKString(const char* text) {
  Init();
  // Only construction from a narrow pointer treats small values as resource ids; assignment takes
  // the pointer as text.
  if (IsResourceId(text)) {
    LoadStringW(ResourceId(text));
  } else {
    AssignCopy(SafeStrlen(text), text);
  }
}

CKString::CKString(const unsigned char* text) : CKString(reinterpret_cast<const char*>(text)) {}

CKString::CKString(const wchar_t* text) {
  Init();
  *this = text;
}

CKString::CKString(const char* text, int count) {
  Init();
  if (count > 0) AssignCopy(count, text);
}

CKString::CKString(char c, int count) {
  Init();
  if (count <= 0) return;
  AllocBuffer(count);
  std::memset(data_, c, static_cast<size_t>(count));
}

CKString::~CKString() { Release(GetData()); }

void CKString::Release(CKStringData* data) {
  if (IsEmptyBuffer(data)) return;
  // A sole owner's count falls from 1 to 0 and a locked one's from -1 to -2, so "at most 0" frees
  // both.
  if (Decrement(data) <= 0) delete[] reinterpret_cast<char*>(data);
}

void CKString::Release() {
  Release(GetData());
  Init();
}

// Replaces data_ without releasing the former buffer; the caller must have released it or still
// hold its pointer. The new text is not initialised apart from its terminator.
void CKString::AllocBuffer(int length) {
  if (length <= 0) {
    Init();
    return;
  }
  // Header, characters and terminator share one block, so a length of 5 takes the header plus 6
  // bytes.
  char* block = new char[sizeof(CKStringData) + static_cast<size_t>(length) + 1];
  auto* data = reinterpret_cast<CKStringData*>(block);
  *data = CKStringData{1, length, length};
  data_ = data->chars();
  data_[length] = '\0';
}

void CKString::AllocBeforeWrite(int length) {
  CKStringData* data = GetData();
  // A locked buffer passes this test as well and is written in place when large enough. Otherwise
  // the old text is lost, so this suits only full replacement.
  if (!IsEmptyBuffer(data) && Count(data) <= 1 && data->alloc_length >= length) return;
  Release();
  AllocBuffer(length);
}

void CKString::CopyBeforeWrite() {
  CKStringData* data = GetData();
  // Both the empty buffer and a locked one count -1 and return here, so callers that write must
  // handle the empty one themselves.
  if (Count(data) <= 1) return;
  char* const old = data_;
  const int length = data->length;
  Release(data);
  AllocBuffer(length);
  std::memcpy(data_, old, static_cast<size_t>(length));
}

void CKString::AllocCopy(CKString& target, int count, int start, int extra) const {
  target.Release();
  target.AllocBuffer(count + extra);
  if (count > 0) std::memcpy(target.data_, data_ + start, static_cast<size_t>(count));
}

void CKString::AssignCopy(int length, const char* text) {
  AllocBeforeWrite(length);
  if (length <= 0) {
    // With length 0 an unshared buffer is kept for reuse and only its text cut; the empty buffer
    // is shared by all empty strings and must not be written.
    if (!IsEmptyBuffer(GetData())) {
      GetData()->length = 0;
      data_[0] = '\0';
    }
    return;
  }
  // The text may be a part of this same buffer, so the two ranges can overlap.
  std::memmove(data_, text, static_cast<size_t>(length));
  GetData()->length = length;
  data_[length] = '\0';
}

const CKString& CKString::operator=(const CKString& source) {
  if (data_ == source.data_) return *this;
  CKStringData* const mine = GetData();
  CKStringData* const theirs = source.GetData();
  // The text is copied instead of shared when this string is locked, so a pointer got from
  // LockBuffer stays valid if the text fits, or when the source has a negative count, which must
  // not be incremented.
  if ((Count(mine) < 0 && !IsEmptyBuffer(mine)) || Count(theirs) < 0) {
    AssignCopy(theirs->length, source.data_);
  } else {
    Release(mine);
    data_ = source.data_;
    Increment(theirs);
  }
  return *this;
}

const CKString& CKString::operator=(const char* text) {
  AssignCopy(SafeStrlen(text), text);
  return *this;
}

const CKString& CKString::operator=(const unsigned char* text) { return *this = reinterpret_cast<const char*>(text); }

// The converted text sized by the conversion itself: a UTF-8 character may take four bytes.
const CKString& CKString::operator=(const wchar_t* text) {
  // The result includes the terminator, so a text that converts to 3 bytes gives 4, and 1 or less
  // means there is nothing to store.
  const int needed = text && *text ? WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr) : 0;
  if (needed <= 1) {
    AssignCopy(0, nullptr);
    return *this;
  }
  AllocBeforeWrite(needed - 1);
  WideCharToMultiByte(CP_ACP, 0, text, -1, data_, needed, nullptr, nullptr);
  // The buffer may be an older, larger one, so the length is taken from the text just written.
  GetData()->length = SafeStrlen(data_);
  return *this;
}

const CKString& CKString::operator=(char c) {
  AssignCopy(1, &c);
  return *this;
}

// Leaves the former buffer to the caller: operator+ starts from an empty string, and ConcatInPlace
// releases the old one itself.
void CKString::ConcatCopy(int length1, const char* text1, int length2, const char* text2) {
  const int total = length1 + length2;
  AllocBuffer(total);
  if (total == 0) return;
  std::memcpy(data_, text1, static_cast<size_t>(length1));
  std::memcpy(data_ + length1, text2, static_cast<size_t>(length2));
}

void CKString::ConcatInPlace(int length, const char* text) {
  if (length <= 0) return;
  CKStringData* const data = GetData();
  // With "ab" in a buffer of room 5, adding 3 bytes stays in place, while adding 4 moves the text
  // to a new buffer.
  if (!IsEmptyBuffer(data) && Count(data) <= 1 && data->length + length <= data->alloc_length) {
    std::memcpy(data_ + data->length, text, static_cast<size_t>(length));
    data->length += length;
    data_[data->length] = '\0';
    return;
  }
  char* const old = data_;
  ConcatCopy(data->length, old, length, text);
  // Released only after the copy, since `text` may point into the old buffer, as in s += s.
  Release(data);
}

const CKString& CKString::operator+=(const char* text) {
  ConcatInPlace(SafeStrlen(text), text);
  return *this;
}

const CKString& CKString::operator+=(const CKString& text) {
  ConcatInPlace(text.GetLength(), text.data_);
  return *this;
}

const CKString& CKString::operator+=(char c) {
  ConcatInPlace(1, &c);
  return *this;
}

CKString operator+(const CKString& first, const CKString& second) {
  CKString sum;
  sum.ConcatCopy(first.GetLength(), first.data_, second.GetLength(), second.data_);
  return sum;
}

CKString operator+(const CKString& first, char c) {
  CKString sum;
  sum.ConcatCopy(first.GetLength(), first.data_, 1, &c);
  return sum;
}

int CKString::Compare(const char* text) const {
  const int order = std::strcmp(data_, text ? text : "");
  // Reduced to -1, 0 or 1, unlike CompareNoCase and Collate, of which only the sign can be relied
  // on. In all three a null text compares as an empty one.
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int CKString::CompareNoCase(const char* text) const { return strcasecmp(data_, text ? text : ""); }

int CKString::Collate(const char* text) const { return std::strcoll(data_, text ? text : ""); }

bool operator==(const CKString& first, const CKString& second) { return first.Compare(second) == 0; }

bool operator==(const CKString& first, const char* second) { return first.Compare(second) == 0; }

int CKString::Find(char c) const {
  // Searching for the null character gives the string's length, the position of the terminator.
  const char* found = c ? std::strchr(data_, c) : data_ + GetLength();
  return found ? static_cast<int>(found - data_) : -1;
}

int CKString::Find(const char* text) const {
  // A null or empty text is found at 0, because strstr matches an empty string at the start.
  const char* found = std::strstr(data_, text ? text : "");
  return found ? static_cast<int>(found - data_) : -1;
}

int CKString::FindOneOf(const char* set) const {
  const char* found = std::strpbrk(data_, set ? set : "");
  return found ? static_cast<int>(found - data_) : -1;
}

int CKString::ReverseFind(char c) const {
  const char* found = std::strrchr(data_, c);
  return found ? static_cast<int>(found - data_) : -1;
}

void CKString::SetAt(int index, char c) {
  CopyBeforeWrite();
  data_[index] = c;
}

char* CKString::GetBuffer(int min) {
  CKStringData* const data = GetData();
  // The pointer may be written up to the room of the buffer; after a change of length the caller
  // must call ReleaseBuffer to record it.
  if (!IsEmptyBuffer(data) && Count(data) <= 1 && data->alloc_length >= min) return data_;
  const int length = data->length;
  char* const old = data_;
  // The room is at least the present length, so a small `min` does not cut the text.
  AllocBuffer(std::max(min, length));
  if (IsEmptyBuffer(GetData())) return data_;
  std::memcpy(data_, old, static_cast<size_t>(length) + 1);
  GetData()->length = length;
  Release(data);
  return data_;
}

void CKString::ReleaseBuffer(int length) {
  CopyBeforeWrite();
  if (IsEmptyBuffer(GetData())) return;
  // -1 means that the length is unknown and is measured up to the first terminator. Any other
  // value must lie within the buffer's room.
  if (length == -1) length = SafeStrlen(data_);
  GetData()->length = length;
  data_[length] = '\0';
}

char* CKString::GetBufferSetLength(int length) {
  GetBuffer(length);
  if (!IsEmptyBuffer(GetData())) {
    // Bytes between the old length and the new one are not initialised; the caller is expected to
    // fill them.
    GetData()->length = length;
    data_[length] = '\0';
  }
  return data_;
}

void CKString::FreeExtra() {
  CKStringData* const data = GetData();
  // Also returns for the empty buffer, whose length and room are both 0.
  if (data->length == data->alloc_length) return;
  char* const old = data_;
  AllocBuffer(data->length);
  std::memcpy(data_, old, static_cast<size_t>(data->length));
  Release(data);
}

char* CKString::LockBuffer() {
  char* const chars = GetBuffer(0);
  // GetBuffer has made the buffer this string's own, so overwriting the count loses no other
  // owner. An empty string cannot be locked, since its buffer is shared.
  if (!IsEmptyBuffer(GetData())) GetData()->references = -1;
  return chars;
}

void CKString::UnlockBuffer() {
  // Back to one owner, after which copies share the buffer again.
  if (!IsEmptyBuffer(GetData())) GetData()->references = 1;
}

void CKString::MakeUpper() {
  CopyBeforeWrite();
  MapCharacters(data_, GetLength(), CharUpperBuffW);
}

void CKString::MakeLower() {
  CopyBeforeWrite();
  MapCharacters(data_, GetLength(), CharLowerBuffW);
}

void CKString::MakeReverse() {
  CopyBeforeWrite();
  const int length = GetLength();
  std::reverse(data_, data_ + length);
  // Each sequence now stands backwards: turn it round again, lead byte first.
  for (int end = 0; end < length;) {
    int start = end;
    while (end < length && (static_cast<unsigned char>(data_[end]) & 0xC0) == 0x80) ++end;
    // After the plain reversal the continuation bytes precede their lead byte, so the scan passes
    // over them and takes the lead in. "aé" is 61 C3 A9, becomes A9 C3 61, and ends as C3 A9 61,
    // which is "éa".
    if (end < length) ++end;
    std::reverse(data_ + start, data_ + end);
  }
}

// No character is converted in either direction; the only effect is that a shared buffer becomes
// this string's own.
void CKString::CharToOemA() { CopyBeforeWrite(); }

void CKString::OemToCharA() { CopyBeforeWrite(); }

void CKString::TrimRight() {
  CopyBeforeWrite();
  int length = GetLength();
  while (length > 0 && IsSpace(data_[length - 1])) --length;
  if (IsEmptyBuffer(GetData())) return;
  GetData()->length = length;
  data_[length] = '\0';
}

void CKString::TrimLeft() {
  CopyBeforeWrite();
  int skip = 0;
  while (IsSpace(data_[skip])) ++skip;
  if (skip == 0) return;
  const int length = GetLength() - skip;
  // One byte more than the length is moved, which brings the terminator along.
  std::memmove(data_, data_ + skip, static_cast<size_t>(length) + 1);
  GetData()->length = length;
}

CKString CKString::Mid(int first, int count) const {
  first = std::max(first, 0);
  count = std::max(count, 0);
  const int length = GetLength();
  if (first >= length) return CKString();
  // Positions and counts are bytes. Of the 6 bytes of "filter", Mid(3, 10) keeps min(10, 3) = 3
  // and gives "ter"; a start at or past the end gives an empty string.
  count = std::min(count, length - first);
  CKString part;
  AllocCopy(part, count, first, 0);
  return part;
}

CKString CKString::Mid(int first) const { return Mid(first, GetLength()); }

CKString CKString::Left(int count) const { return Mid(0, count); }

CKString CKString::Right(int count) const {
  // Clamping first keeps the start from going negative: Right(2) of "filter" becomes Mid(4, 2),
  // which is "er".
  count = std::clamp(count, 0, GetLength());
  return Mid(GetLength() - count, count);
}

CKString CKString::SpanIncluding(const char* set) const {
  return Left(static_cast<int>(std::strspn(data_, set ? set : "")));
}

CKString CKString::SpanExcluding(const char* set) const {
  return Left(static_cast<int>(std::strcspn(data_, set ? set : "")));
}

// Measured by the formatter itself and written to that size, so that no item, however long,
// runs past the buffer.
void CKString::FormatV(const char* format, va_list args) {
  va_list measure;
  // Measuring uses up an argument list, so it works on a copy and `args` is left for the actual
  // write.
  va_copy(measure, args);
  const int length = _vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // A formatter error and an empty result both leave an empty string.
  if (length <= 0) {
    AssignCopy(0, nullptr);
    return;
  }
  GetBuffer(length);
  _vsnprintf(data_, static_cast<size_t>(length) + 1, format, args);
  ReleaseBuffer(length);
}

void CKString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CKString::Format(unsigned id, ...) {
  CKString format;
  format.LoadStringW(id);
  va_list args;
  va_start(args, id);
  FormatV(format, args);
  va_end(args);
}

void CKString::FormatMessageV(const char* format, va_list args) {
  std::string message;  // stays empty when the formatter fails
  kp::VFormatMessageA(format, args, &message);
  AssignCopy(static_cast<int>(message.size()), message.data());
}

void CKString::FormatMessageW(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatMessageV(format, args);
  va_end(args);
}

void CKString::FormatMessageW(unsigned id, ...) {
  CKString format;
  format.LoadStringW(id);
  va_list args;
  va_start(args, id);
  FormatMessageV(format, args);
  va_end(args);
}

// Read in steps of 256 bytes until the text fits with room to spare.
int CKString::LoadStringW(unsigned id) {
  char first[kResourceStep];
  int loaded = ::LoadStringA(KStringTextModule(), id, first, sizeof first);
  // A text that nearly fills the buffer may have been cut off, so only a count below 254 is
  // accepted as complete.
  if (loaded < kResourceStep - 2) {
    AssignCopy(std::max(loaded, 0), first);
    return loaded > 0;
  }
  for (int size = 2 * kResourceStep;; size += kResourceStep) {
    loaded = ::LoadStringA(KStringTextModule(), id, GetBuffer(size - 1), size);
    // A text of 600 bytes fills the 512-byte try, so it is read again with 768, where 600 is below
    // the limit of 765.
    if (loaded <= size - 3) break;
  }
  ReleaseBuffer(-1);
  // Returns 1 or 0 for success, not the length of the text.
  return loaded > 0;
}

void CKString::Empty() {
  CKStringData* const data = GetData();
  // A locked string keeps its buffer, so that the pointer handed out stays valid, and only loses
  // its text.
  if (Count(data) < 0 && !IsEmptyBuffer(data)) {
    data->length = 0;
    data_[0] = '\0';
    return;
  }
  Release();
}
