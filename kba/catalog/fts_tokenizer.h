// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's full-text tokenizer: splits UTF-8 text into words at ASCII separators (every
// character from U+0080 up belongs to a word), lower-cases each word and stems it by the
// tokenizer's language unless it is one of the noise words read from a file beside the program.
// Separators are ASCII bytes, which never occur inside a multi-byte sequence, so words are
// found in the bytes themselves; only words with bytes from 0x80 up are decoded.
// The functions below are the operations of the FTS3 tokenizer modules.
#pragma once

#include <libstemmer.h>
#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "kba/catalog/fts3_tokenizer_interface.h"
#include "kba/catalog/stemmer_functions.h"
#include "kba/catalog/tokenizers.h"

// A stemmer exists only once the stemmers' library is loaded.
struct SnowballStemmerDeleter {
  void operator()(sb_stemmer* stemmer) const { Stemmer()->sb_stemmer_delete(stemmer); }
};

// The tokenizer of one full-text table, read-only once made.
struct FtsTokenizer : sqlite3_tokenizer {
  const TokenizerRow* row = nullptr;
  std::unique_ptr<sb_stemmer, SnowballStemmerDeleter> stemmer;
  std::vector<char> noise_buffer;             // the noise-word file as read
  std::unordered_set<std::string_view> noise_words;  // its non-empty lines
  std::array<bool, 128> separators{};         // per ASCII code: true when it separates words
};

// A growable array in SQLite's allocator, freed with its owner.
template <typename T>
class SqliteArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  SqliteArray() = default;
  ~SqliteArray() { sqlite3_free(data_); }
  SqliteArray(const SqliteArray&) = delete;
  SqliteArray& operator=(const SqliteArray&) = delete;

  // Makes room for `count` elements, keeping the content; false when memory runs out.
  bool Reserve(size_t count);
  // Makes room for `count` elements with 20 to spare when it has to grow.
  bool Fit(size_t count) { return count <= capacity_ || Reserve(count + 20); }
  T* data() const { return data_; }
  T& operator[](size_t index) const { return data_[index]; }

 private:
  T* data_ = nullptr;
  size_t capacity_ = 0;
};

template <typename T>
bool SqliteArray<T>::Reserve(size_t count) {
  if (count <= capacity_) return true;
  void* grown = sqlite3_realloc64(data_, count * sizeof(T));
  if (!grown) return false;
  data_ = static_cast<T*>(grown);
  capacity_ = count;
  return true;
}

// The state of tokenizing one text. It and its buffers live in SQLite's allocator.
struct FtsCursor : sqlite3_tokenizer_cursor {
  static void* operator new(size_t size) noexcept { return sqlite3_malloc64(size); }
  static void operator delete(void* memory) noexcept { sqlite3_free(memory); }

  const char* input = nullptr;  // the caller's UTF-8 text, not owned
  int32_t input_bytes = 0;
  int32_t byte_position = 0;  // offset of the next unread byte in the input
  SqliteArray<wchar_t> token;  // the last token's characters, lower-cased, terminated
  SqliteArray<char> output;    // the last term, UTF-8, terminated
  int32_t token_counter = 0;
};

// Makes the tokenizer of a row, reading the row's noise-word file from `folder` (ending in a
// separator). SQLITE_NOMEM when memory or the row's stemmer is not available, SQLITE_ERROR
// when the row stems by a Snowball language and the stemmers' library is not present.
int FtsCreate(const TokenizerRow& row, const std::wstring& folder, sqlite3_tokenizer** out);
int FtsDestroy(sqlite3_tokenizer* tokenizer);
// A negative byte count means the input ends at its terminating zero byte.
int FtsOpen(sqlite3_tokenizer* tokenizer, const char* input, int bytes, sqlite3_tokenizer_cursor** out);
int FtsClose(sqlite3_tokenizer_cursor* cursor);
// The next term with its byte offsets in the input and its position: SQLITE_OK, SQLITE_DONE
// when no term is left, SQLITE_NOMEM when a buffer cannot grow (the cursor stays usable).
int FtsNext(sqlite3_tokenizer_cursor* cursor, const char** term, int* term_bytes, int* start, int* end, int* position);
