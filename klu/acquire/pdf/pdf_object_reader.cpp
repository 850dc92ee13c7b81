// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/pdf/pdf_object_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool IsWhite(int c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
bool IsDelimiter(int c) { return c >= 0 && std::strchr("%()/<>[]{}", c) && c != 0; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
void AppendByte(std::string& text, int c) { text.push_back(c == 0 ? ' ' : static_cast<char>(c)); }

// The run of digits at `index` and the index after it; none when no digit stands there.
std::optional<uint64_t> DigitsAt(std::string_view text, size_t* index) {
  size_t i = *index;
  uint64_t value = 0;
  while (i < text.size() && IsDigit(text[i])) {
    if (value <= 999'999'999) value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    ++i;
  }
  if (i == *index) return std::nullopt;
  *index = i;
  return value;
}

size_t SkipWhiteIn(std::string_view text, size_t i) {
  while (i < text.size() && IsWhite(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

}  // namespace

const std::string& PDFDictionary::Get(const std::string& key) const {
  static const std::string empty;
  const auto found = values_.find(key);
  return found == values_.end() ? empty : found->second;
}

bool IsPDFReference(std::string_view text, size_t* rIndex) {
  if (text.size() <= 4) return false;
  size_t i = 0;
  if (!DigitsAt(text, &i)) return false;
  size_t j = SkipWhiteIn(text, i);
  if (j == i || !DigitsAt(text, &j)) return false;
  const size_t k = SkipWhiteIn(text, j);
  if (k == j || k >= text.size() || text[k] != 'R') return false;
  if (rIndex) *rIndex = k;
  return true;
}

int GetIndexedColorCount(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && !IsDigit(text[i])) ++i;
  size_t rIndex = 0;
  if (IsPDFReference(text.substr(i), &rIndex)) i += rIndex + 1;
  while (i < text.size() && !IsDigit(text[i])) ++i;
  const std::optional<uint64_t> highest = DigitsAt(text, &i);
  return highest ? static_cast<int>(std::min<uint64_t>(*highest, 999'999'999)) + 1 : 0;
}

std::optional<PDFReferenceSpan> FindLastPDFReference(std::string_view text) {
  std::optional<PDFReferenceSpan> last;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsDigit(text[i]) || (i > 0 && IsDigit(text[i - 1]))) continue;
    size_t rIndex = 0;
    if (IsPDFReference(text.substr(i, 100), &rIndex)) last = PDFReferenceSpan{i, rIndex + 1};
  }
  return last;
}

bool CPDFObjectReader::OpenPDFObjectReader(const std::string& path, const AcquireProgress* progress) {
  Close();
  progress_ = progress ? *progress : AcquireProgress{};
  return file_.Open(path);
}

void CPDFObjectReader::Close() {
  rows_.clear();
  rows_.shrink_to_fit();
  file_.Close();
  cancelled_ = false;
}

bool CPDFObjectReader::IsPDFEncrypted() {
  constexpr int64_t kWindow = 1'048'576 / CAlignedBlockFile::kAlignment * CAlignedBlockFile::kAlignment;
  if (file_.Size() <= 0) return false;
  std::string window(static_cast<size_t>(kWindow) + 1, '\0');
  for (const int64_t start : {int64_t{0}, std::max<int64_t>(0, file_.Size() - kWindow)}) {
    file_.SetPosition(start);
    const int64_t got = file_.Read(window.data(), kWindow);
    std::string_view text(window.data(), static_cast<size_t>(got));
    std::replace(window.begin(), window.begin() + got, '\0', ' ');
    const size_t trailer = text.find("trailer");
    if (trailer != std::string_view::npos && text.find("/Encrypt", trailer) != std::string_view::npos) return true;
  }
  return false;
}

bool CPDFObjectReader::SkipWhiteAndComments() {
  for (bool moved = true; moved;) {
    moved = false;
    if (file_.PeekByte() == '%') {
      for (int c = file_.ReadByte(); c >= 0 && c != '\r' && c != '\n'; c = file_.ReadByte()) {
      }
      moved = true;
    }
    while (!file_.AtEnd() && IsWhite(file_.PeekByte())) {
      file_.ReadByte();
      moved = true;
    }
  }
  return !file_.AtEnd();
}

bool CPDFObjectReader::ReadNumber(uint64_t* value) {
  const int64_t start = file_.Position();
  uint64_t number = 0;
  int digits = 0;
  for (int c = file_.PeekByte(); IsDigit(c); c = file_.PeekByte()) {
    if (number > 999'999'999) {
      file_.SetPosition(start);
      return false;
    }
    number = number * 10 + static_cast<uint64_t>(file_.ReadByte() - '0');
    ++digits;
  }
  *value = number;
  return digits > 0;
}

bool CPDFObjectReader::ExpectLiteral(std::string_view literal) {
  const int64_t start = file_.Position();
  for (const char c : literal) {
    if (file_.ReadByte() != static_cast<unsigned char>(c)) {
      file_.SetPosition(start);
      return false;
    }
  }
  return true;
}

bool CPDFObjectReader::SeekKeyword(std::string_view keyword) {
  size_t matched = 0;
  for (int c = file_.ReadByte(); c >= 0; c = file_.ReadByte()) {
    if (c == static_cast<unsigned char>(keyword[matched])) {
      if (++matched == keyword.size()) return true;
    } else {
      // The keywords repeat no prefix inside themselves, so a mismatch restarts at this byte.
      matched = c == static_cast<unsigned char>(keyword[0]) ? 1 : 0;
    }
  }
  return false;
}

bool CPDFObjectReader::EndOfLineAfterStream() {
  const int c = file_.PeekByte();
  if (c == '\n') {
    file_.ReadByte();
    return true;
  }
  if (c != '\r') return false;
  file_.ReadByte();
  if (file_.PeekByte() == '\n') file_.ReadByte();
  return true;
}

void CPDFObjectReader::SkipToken() {
  while (!file_.AtEnd() && !IsWhite(file_.PeekByte())) file_.ReadByte();
}

std::string CPDFObjectReader::ReadKey() {
  std::string key;
  for (int c = file_.PeekByte(); c >= 0; c = file_.PeekByte()) {
    if (IsWhite(c) || c == '[' || c == '\\' || c == '<' || c == '>' || (c == '/' && !key.empty())) break;
    AppendByte(key, file_.ReadByte());
  }
  return key;
}

bool CPDFObjectReader::ReadReferenceValue(std::string* value) {
  const int64_t start = file_.Position();
  uint64_t number = 0;
  const auto white = [this] {
    bool any = false;
    while (IsWhite(file_.PeekByte())) any = file_.ReadByte() >= 0;
    return any;
  };
  if (ReadNumber(&number) && white() && ReadNumber(&number) && white() && file_.ReadByte() == 'R') {
    const int64_t end = file_.Position();
    file_.SetPosition(start);
    value->clear();
    while (file_.Position() < end) AppendByte(*value, file_.ReadByte());
    return true;
  }
  file_.SetPosition(start);
  return false;
}

// Text from the opening byte to its matching closing byte; a byte directly after a backslash
// is not counted.
std::string CPDFObjectReader::ReadBracketed(int open, int close) {
  std::string text;
  int depth = 0;
  bool escaped = false;
  for (int c = file_.ReadByte(); c >= 0; c = file_.ReadByte()) {
    AppendByte(text, c);
    if (!escaped && c == open) ++depth;
    if (!escaped && c == close && --depth == 0) break;
    escaped = !escaped && c == '\\';
    if (text.size() > kMaxResolvedSize) break;
  }
  return text;
}

std::string CPDFObjectReader::ReadToken() {
  std::string token;
  for (int c = file_.PeekByte(); c >= 0 && !IsWhite(c); c = file_.PeekByte()) {
    if (!token.empty() && IsDelimiter(c)) break;
    AppendByte(token, file_.ReadByte());
    if (token.size() > kMaxResolvedSize) break;
  }
  return token;
}

std::string CPDFObjectReader::ReadValue() {
  std::string value;
  const int c = file_.PeekByte();
  if (IsDigit(c) && ReadReferenceValue(&value)) return value;
  if (c == '(') return ReadBracketed('(', ')');
  if (c == '[') return ReadBracketed('[', ']');
  if (c == '<') {
    if (!ExpectLiteral("<<")) {
      // A hexadecimal string cannot be read as a value: its first two bytes are stepped over.
      file_.ReadByte();
      file_.ReadByte();
      return value;
    }
    value = "<<";
    const int64_t start = file_.Position();
    if (!SeekKeyword(">>")) {
      file_.SetPosition(start);
      return {};
    }
    const int64_t end = file_.Position();
    file_.SetPosition(start);
    while (file_.Position() < end && value.size() <= kMaxResolvedSize) AppendByte(value, file_.ReadByte());
    file_.SetPosition(end);
    return value;
  }
  return ReadToken();
}

std::unique_ptr<PDFDictionary> CPDFObjectReader::ParsePDFDictionary() {
  if (!ExpectLiteral("<<")) return nullptr;
  auto dictionary = std::make_unique<PDFDictionary>();
  for (;;) {
    SkipWhiteAndComments();
    std::string key = ReadKey();
    if (key.empty()) break;
    SkipWhiteAndComments();
    std::string value = ReadValue();
    if (value.empty()) break;
    dictionary->Set(std::move(key), std::move(value));
  }
  SkipWhiteAndComments();
  if (!ExpectLiteral(">>")) return nullptr;
  SkipWhiteAndComments();
  return dictionary;
}

void CPDFObjectReader::ShowProgress(CAcquireProgressBar& bar) {
  if (file_.Size() > 0) bar.Show(static_cast<int>(std::lround(file_.Position() * 100.0 / file_.Size())));
}

bool CPDFObjectReader::ReadObjectHeader(uint64_t* generation) {
  const int64_t afterNumber = file_.Position();
  if (SkipWhiteAndComments() && ReadNumber(generation) && SkipWhiteAndComments() && ExpectLiteral("obj")) {
    SkipWhiteAndComments();
    return true;
  }
  file_.SetPosition(afterNumber);
  return false;
}

void CPDFObjectReader::ReadObjectBody(uint64_t number, uint64_t generation, int64_t headerOffset) {
  PDFObjectEntry row{number, generation, headerOffset, 0, ParsePDFDictionary()};
  SkipWhiteAndComments();
  if (ExpectLiteral("stream") && EndOfLineAfterStream()) {
    const int64_t data = file_.Position();
    if (SeekKeyword("endstream")) row.streamOffset = data;
  }
  if (!SeekKeyword("endobj")) return;
  if (rows_.size() == rows_.capacity()) rows_.reserve(rows_.size() + 1000);
  rows_.push_back(std::move(row));
}

bool CPDFObjectReader::ScanPDFObjects() {
  rows_.clear();
  cancelled_ = false;
  CAcquireProgressBar bar(progress_);
  bar.Reset();
  file_.SetPosition(0);
  while (!file_.AtEnd()) {
    if ((cancelled_ = PumpAndTestCancel(progress_))) break;
    SkipWhiteAndComments();
    ShowProgress(bar);
    const int64_t headerOffset = file_.Position();
    uint64_t number = 0, generation = 0;
    if (!ReadNumber(&number)) {
      SkipToken();
      continue;
    }
    if ((cancelled_ = PumpAndTestCancel(progress_))) break;
    if (ReadObjectHeader(&generation)) ReadObjectBody(number, generation, headerOffset);
  }
  if (!cancelled_) {
    bar.Show(101);
    bar.Show(100);
  }
  return cancelled_ || !rows_.empty();
}

std::optional<size_t> CPDFObjectReader::FindPDFObject(std::string_view reference) const {
  size_t i = 0;
  const std::optional<uint64_t> number = DigitsAt(reference, &i);
  i = SkipWhiteIn(reference, i);
  const std::optional<uint64_t> generation = DigitsAt(reference, &i);
  if (!number || !generation) return std::nullopt;
  for (size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row].number == *number && rows_[row].generation == *generation) return row;
  }
  return std::nullopt;
}

std::string CPDFObjectReader::ReadFirstValue() {
  const int c = file_.PeekByte();
  if (c == '%' || c == '/' || !IsDelimiter(c)) return ReadToken();
  const int close = c == '(' ? ')' : c == '[' ? ']' : c == '{' ? '}' : c == '<' ? '>' : -1;
  if (close < 0) return {};
  if (c == '(') return ReadBracketed('(', ')');
  // Inside arrays, procedures and dictionaries a literal string is copied whole, so the
  // brackets in it do not count.
  std::string text;
  int depth = 0;
  for (int b = file_.ReadByte(); b >= 0 && text.size() <= kMaxResolvedSize; b = file_.ReadByte()) {
    if (b == '(') {
      file_.SetPosition(file_.Position() - 1);
      text += ReadBracketed('(', ')');
      continue;
    }
    AppendByte(text, b);
    if (b == c) ++depth;
    if (b == close && --depth == 0) break;
  }
  return text;
}

std::optional<std::string> CPDFObjectReader::ResolvePDFValue(const std::string& value) {
  if (!IsPDFReference(value)) return value;
  const std::optional<size_t> row = FindPDFObject(value);
  if (!row) return std::nullopt;
  file_.SetPosition(rows_[*row].headerOffset);
  if (!SeekKeyword("obj")) return std::nullopt;
  while (IsWhite(file_.PeekByte())) file_.ReadByte();
  std::string first = ReadFirstValue();
  if (first.empty() || first.size() > kMaxResolvedSize) return std::nullopt;
  return first;
}

std::optional<std::string> CPDFObjectReader::ExpandPDFReferences(std::string text) {
  int replacements = 0;
  for (size_t i = 0; i < text.size();) {
    if (!IsDigit(text[i])) {
      ++i;
      continue;
    }
    size_t rIndex = 0;
    if (!IsPDFReference(std::string_view(text).substr(i, 100), &rIndex)) {
      while (i < text.size() && IsDigit(text[i])) ++i;
      continue;
    }
    const std::optional<std::string> resolved = ResolvePDFValue(text.substr(i, rIndex + 1));
    if (!resolved || ++replacements > kMaxExpansionReplacements) return std::nullopt;
    text.replace(i, rIndex + 1, *resolved);
    if (text.size() > kMaxExpandedSize) return std::nullopt;
  }
  return text;
}
