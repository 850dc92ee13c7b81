// SPDX-License-Identifier: GPL-3.0-or-later
// The small PDF reader under the image extraction: it finds every indirect object by scanning
// the whole file, keeps each object's dictionary as text pairs and where its stream data
// begins, and resolves indirect references. Cross-reference tables and object streams are
// never read; the trailer only tells whether the file is encrypted.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "klu/acquire/pdf/acquire_progress.h"
#include "klu/acquire/pdf/aligned_block_file.h"

// Keys keep their slash ("/Width"); values are the text of the file. A missing key reads as "".
class PDFDictionary {
 public:
  void Set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
  const std::string& Get(const std::string& key) const;
  size_t Size() const { return values_.size(); }

 private:
  std::unordered_map<std::string, std::string> values_;
};

struct PDFObjectEntry {
  uint64_t number = 0;
  uint64_t generation = 0;
  int64_t headerOffset = 0;
  int64_t streamOffset = 0;  // 0: no stream, or its "endstream" was not found
  std::unique_ptr<PDFDictionary> dictionary;
};

// Where a reference ("12 0 R") stands in a text.
struct PDFReferenceSpan {
  size_t start = 0, length = 0;
};

// True when the text starts with digits, white space, digits, white space and "R"; `rIndex`
// receives the index of the "R".
bool IsPDFReference(std::string_view text, size_t* rIndex = nullptr);
// The number of palette entries of an "/Indexed" colour space text (its highest index plus one).
int GetIndexedColorCount(std::string_view text);
std::optional<PDFReferenceSpan> FindLastPDFReference(std::string_view text);

class CPDFObjectReader {
 public:
  // Replacements and the size that one expansion of references may reach: an object that
  // refers to itself, or many references to one large object, end the expansion instead of
  // growing the text without end.
  static constexpr int kMaxExpansionReplacements = 1000;
  static constexpr size_t kMaxExpandedSize = 1 << 20;
  // The longest first value of an object that a resolution reads.
  static constexpr size_t kMaxResolvedSize = 1 << 20;

  // An empty or missing path opens nothing: the reader then finds nothing.
  bool OpenPDFObjectReader(const std::string& path, const AcquireProgress* progress);
  void Close();

  bool IsPDFEncrypted();
  // True when an object was found or the user cancelled.
  bool ScanPDFObjects();
  bool Cancelled() const { return cancelled_; }

  size_t RowCount() const { return rows_.size(); }
  const PDFObjectEntry& Row(size_t index) const { return rows_[index]; }
  std::optional<size_t> FindPDFObject(std::string_view reference) const;
  std::optional<std::string> ResolvePDFValue(const std::string& value);
  std::optional<std::string> ExpandPDFReferences(std::string text);

  int64_t FileSize() const { return file_.Size(); }
  void SetPosition(int64_t position) { file_.SetPosition(position); }
  int64_t Read(void* buffer, int64_t count) { return file_.Read(buffer, count); }

 private:
  bool SkipWhiteAndComments();
  bool ReadNumber(uint64_t* value);
  bool ExpectLiteral(std::string_view literal);
  bool SeekKeyword(std::string_view keyword);
  bool EndOfLineAfterStream();
  void SkipToken();
  bool ReadObjectHeader(uint64_t* generation);
  void ReadObjectBody(uint64_t number, uint64_t generation, int64_t headerOffset);
  std::unique_ptr<PDFDictionary> ParsePDFDictionary();
  std::string ReadKey();
  std::string ReadValue();
  bool ReadReferenceValue(std::string* value);
  std::string ReadBracketed(int open, int close);
  std::string ReadToken();
  std::string ReadFirstValue();
  void ShowProgress(CAcquireProgressBar& bar);

  AcquireProgress progress_;
  CAlignedBlockFile file_;
  std::vector<PDFObjectEntry> rows_;
  bool cancelled_ = false;
};
