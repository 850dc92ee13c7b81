// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/fts_tokenizer.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "kba/catalog/czech_stemmer.h"
#include "platform/win/text.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kByteOrderMarkBytes = 3;
constexpr wchar_t kReplacementCharacter = 0xFFFD;

bool IsWordCharacterOfCLocale(int code) {
  return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || (code >= '0' && code <= '9');
}

void FillSeparators(FtsTokenizer& tokenizer) {
  for (int code = 0; code < 128; ++code) tokenizer.separators[code] = !IsWordCharacterOfCLocale(code);
}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

// The whole file, or nothing when it cannot be opened or read completely.
std::vector<char> ReadWholeFile(const std::wstring& path) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(kp::WideToUtf8(path).c_str(), "rb"));
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return {};
  const long size = std::ftell(file.get());
  if (size <= 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return {};
  std::vector<char> bytes(static_cast<size_t>(size));
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return {};
  return bytes;
}

// A noise-word file is used when it is longer than its byte-order mark, which it must start
// with. Each line (ended by a carriage return or a line feed, the last one also without) is one
// word exactly as written; empty lines are skipped. Without a usable file the list stays empty.
void LoadNoiseWords(FtsTokenizer& tokenizer, const std::wstring& path) {
  if (kp::Utf16Length(path) >= MAX_PATH) return;
  std::vector<char> bytes = ReadWholeFile(path);
  if (bytes.size() <= kByteOrderMarkBytes || std::memcmp(bytes.data(), kByteOrderMark, kByteOrderMarkBytes) != 0) {
    return;
  }
  tokenizer.noise_buffer = std::move(bytes);
  std::string_view rest(tokenizer.noise_buffer.data(), tokenizer.noise_buffer.size());
  rest.remove_prefix(kByteOrderMarkBytes);
  while (!rest.empty()) {
    const size_t line_end = std::min(rest.find_first_of("\r\n"), rest.size());
    // A word ends at a zero byte as well, as a C string would.
    const std::string_view line = rest.substr(0, line_end);
    const std::string_view word = line.substr(0, line.find('\0'));
    if (!word.empty()) tokenizer.noise_words.insert(word);
    rest.remove_prefix(std::min(line_end + 1, rest.size()));
  }
}

bool IsSeparator(const FtsTokenizer& tokenizer, uint8_t byte) { return byte < 0x80 && tokenizer.separators[byte]; }

char LowerAscii(uint8_t byte) { return static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte); }

// An ASCII token lower-cased into the token buffer and, as its own UTF-8, into the output
// buffer: the byte count, or -1 when memory runs out.
int LowerAsciiToken(FtsCursor& cursor, const uint8_t* bytes, int32_t count) {
  if (!cursor.token.Fit(static_cast<size_t>(count) + 1) || !cursor.output.Fit(static_cast<size_t>(count) + 1)) {
    return -1;
  }
  for (int32_t i = 0; i < count; ++i) {
    const char lower = LowerAscii(bytes[i]);
    cursor.token[i] = static_cast<wchar_t>(lower);
    cursor.output[i] = lower;
  }
  cursor.token[count] = L'\0';
  cursor.output[count] = '\0';
  return count;
}

// Decodes a token's bytes into the token buffer, terminated and lower-cased: its character
// count, or -1 when memory runs out. An ill-formed sequence becomes one U+FFFD per maximal
// ill-formed part, as the platform's conversion does.
int32_t DecodeToken(FtsCursor& cursor, const uint8_t* bytes, int32_t length) {
  if (!cursor.token.Fit(static_cast<size_t>(length) + 1)) return -1;
  int32_t count = 0;
  for (int32_t offset = 0; offset < length; ++count) {
    UChar32 character;
    U8_NEXT(bytes, offset, length, character);
    cursor.token[count] = character < 0 ? kReplacementCharacter : static_cast<wchar_t>(character);
  }
  cursor.token[count] = L'\0';
  CharLowerBuffW(cursor.token.data(), static_cast<DWORD>(count));
  return count;
}

bool IsScalarValue(UChar32 character) {
  return (character >= 0 && character < 0xD800) || (character > 0xDFFF && character <= 0x10FFFF);
}

// Writes the first `count` characters of the token buffer as terminated UTF-8 into the output
// buffer, in one pass with room for the longest encoding; a character that is no Unicode
// scalar value becomes U+FFFD. Its byte count, or -1 when memory runs out.
int WriteOutput(FtsCursor& cursor, size_t count) {
  if (!cursor.output.Fit(count * U8_MAX_LENGTH + 1)) return -1;
  auto* output = reinterpret_cast<uint8_t*>(cursor.output.data());
  int32_t bytes = 0;
  for (size_t i = 0; i < count; ++i) {
    const auto character = static_cast<UChar32>(cursor.token[i]);
    U8_APPEND_UNSAFE(output, bytes, IsScalarValue(character) ? character : kReplacementCharacter);
  }
  cursor.output[bytes] = '\0';
  return bytes;
}

bool IsNoiseWord(const FtsTokenizer& tokenizer, std::string_view term) { return tokenizer.noise_words.contains(term); }

// Replaces the UTF-8 term in the output buffer by its Snowball stem; a failed stemming keeps
// the term. Returns the byte count, or -1 when memory runs out.
int StemSnowball(FtsCursor& cursor, const FtsTokenizer& tokenizer, int bytes) {
  const StemmerFunctions& stemmer = *Stemmer();  // loaded: the tokenizer holds a stemmer
  const sb_symbol* stem =
      stemmer.sb_stemmer_stem(tokenizer.stemmer.get(), reinterpret_cast<const sb_symbol*>(cursor.output.data()), bytes);
  if (!stem) return bytes;
  const int length = stemmer.sb_stemmer_length(tokenizer.stemmer.get());
  if (!cursor.output.Fit(static_cast<size_t>(length) + 1)) return -1;
  std::memcpy(cursor.output.data(), stem, static_cast<size_t>(length));
  cursor.output[length] = '\0';
  return length;
}

int StemCzech(FtsCursor& cursor, size_t count, CzechStemming stemming) {
  return WriteOutput(cursor, KluCzechStem(cursor.token.data(), count, stemming));
}

// The lower-cased token of the input bytes [first, end) in the token buffer and as UTF-8 in
// the output buffer: the output's byte count, or -1 when memory runs out. `count` is set to
// the token's character count.
int LowerToken(FtsCursor& cursor, int32_t first, int32_t end, bool ascii, size_t& count) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(cursor.input) + first;
  if (ascii) {
    count = static_cast<size_t>(end - first);
    return LowerAsciiToken(cursor, bytes, end - first);
  }
  const int32_t characters = DecodeToken(cursor, bytes, end - first);
  if (characters < 0) return -1;
  count = static_cast<size_t>(characters);
  return WriteOutput(cursor, count);
}

// Makes the term of the token of the input bytes [first, end) in the output buffer: its byte
// count (0 drops the token), or -1 when memory runs out. Noise words are not stemmed.
int MakeTerm(FtsCursor& cursor, const FtsTokenizer& tokenizer, int32_t first, int32_t end, bool ascii) {
  size_t count = 0;
  const int bytes = LowerToken(cursor, first, end, ascii, count);
  if (bytes <= 0 || IsNoiseWord(tokenizer, {cursor.output.data(), static_cast<size_t>(bytes)})) return bytes;
  switch (tokenizer.row->stemming) {
    case TokenizerStemming::kSnowball:
      return StemSnowball(cursor, tokenizer, bytes);
    case TokenizerStemming::kCzechLight:
      return StemCzech(cursor, count, CzechStemming::kLight);
    case TokenizerStemming::kCzechAggressive:
      return StemCzech(cursor, count, CzechStemming::kAggressive);
    case TokenizerStemming::kNone:
      break;
  }
  return bytes;
}

}  // namespace

int FtsCreate(const TokenizerRow& row, const std::wstring& folder, sqlite3_tokenizer** out) {
  try {
    auto tokenizer = std::make_unique<FtsTokenizer>();
    tokenizer->row = &row;
    FillSeparators(*tokenizer);
    if (row.stemming == TokenizerStemming::kSnowball) {
      const StemmerFunctions* stemmer = Stemmer();
      if (!stemmer) return SQLITE_ERROR;
      tokenizer->stemmer.reset(stemmer->sb_stemmer_new(row.algorithm, "UTF_8"));
      if (!tokenizer->stemmer) return SQLITE_NOMEM;
    }
    if (row.noise_file) LoadNoiseWords(*tokenizer, folder + kp::Utf8ToWide(row.noise_file));
    *out = tokenizer.release();
    return SQLITE_OK;
  } catch (const std::bad_alloc&) {
    return SQLITE_NOMEM;
  }
}

int FtsDestroy(sqlite3_tokenizer* tokenizer) {
  const std::unique_ptr<FtsTokenizer> owned(static_cast<FtsTokenizer*>(tokenizer));  // back from SQLite
  return SQLITE_OK;
}

int FtsOpen(sqlite3_tokenizer* tokenizer, const char* input, int bytes, sqlite3_tokenizer_cursor** out) {
  std::unique_ptr<FtsCursor> cursor(new FtsCursor);
  if (!cursor) return SQLITE_NOMEM;
  cursor->pTokenizer = tokenizer;
  cursor->input = input ? input : "";
  cursor->input_bytes =
      bytes >= 0 ? bytes : static_cast<int32_t>(std::min<size_t>(std::strlen(cursor->input), INT_MAX));
  *out = cursor.release();
  return SQLITE_OK;
}

int FtsClose(sqlite3_tokenizer_cursor* cursor) {
  const std::unique_ptr<FtsCursor> owned(static_cast<FtsCursor*>(cursor));  // back from SQLite
  return SQLITE_OK;
}

int FtsNext(sqlite3_tokenizer_cursor* base, const char** term, int* term_bytes, int* start, int* end, int* position) {
  auto& cursor = static_cast<FtsCursor&>(*base);
  const auto& tokenizer = static_cast<const FtsTokenizer&>(*cursor.pTokenizer);
  const auto* bytes = reinterpret_cast<const uint8_t*>(cursor.input);
  for (;;) {
    int32_t& at = cursor.byte_position;
    while (at < cursor.input_bytes && IsSeparator(tokenizer, bytes[at])) ++at;
    if (at >= cursor.input_bytes) return SQLITE_DONE;
    const int32_t first = at;
    bool ascii = true;
    for (; at < cursor.input_bytes && !IsSeparator(tokenizer, bytes[at]); ++at) ascii = ascii && bytes[at] < 0x80;
    const int term_length = MakeTerm(cursor, tokenizer, first, at, ascii);
    if (term_length < 0) return SQLITE_NOMEM;
    if (term_length == 0) continue;
    *term = cursor.output.data();
    *term_bytes = term_length;
    *start = first;
    *end = at;
    *position = cursor.token_counter++;
    return SQLITE_OK;
  }
}
