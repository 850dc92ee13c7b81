// SPDX-License-Identifier: GPL-3.0-or-later
// The XML document in files (UTF-8, or UTF-16LE with its mark) and in streams (a 32-bit
// length and the UTF-8 text).
#include <cstdio>

#include "kba/kim/file_replacement.h"
#include "kba/xml_document.h"
#include "platform/com/stream.h"
#include "platform/win/stdio_files.h"
#include "platform/win/text.h"

namespace {

using File = kp::OwnedFile;

// The bytes that a file or a stream holds for the text: UTF-8, without a mark.
std::string Utf8Of(std::wstring_view text) { return kp::WideToUtf8(text); }

// Reads a whole file; false when it cannot be opened or delivers fewer bytes than its size.
bool ReadWholeFile(const wchar_t* path, std::string* bytes) {
  File file(_wfopen(path, L"rb"));
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file.get());
  if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
  bytes->resize(static_cast<size_t>(size));
  return std::fread(bytes->data(), 1, bytes->size(), file.get()) == bytes->size();
}

// Reads exactly `count` bytes, growing the buffer only as the stream delivers them, so a
// length field larger than the stream never allocates its promise.
bool ReadExactly(IStream* stream, ULONG count, std::string* bytes) {
  constexpr ULONG kChunk = 1 << 16;
  bytes->clear();
  while (bytes->size() < count) {
    const ULONG wanted = std::min<ULONG>(kChunk, count - static_cast<ULONG>(bytes->size()));
    const size_t at = bytes->size();
    bytes->resize(at + wanted);
    ULONG read = 0;
    if (FAILED(stream->Read(bytes->data() + at, wanted, &read)) || read != wanted) return false;
  }
  return true;
}

bool WriteExactly(IStream* stream, const void* data, ULONG count) {
  ULONG written = 0;
  return SUCCEEDED(stream->Write(data, count, &written)) && written == count;
}

}  // namespace

int KbaReadXmlFileText(const wchar_t* path, std::wstring* text) {
  if (!path || !*path || !text) return 0;
  try {
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) return 0;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
      *text = kp::Utf16LEBytesToWide(bytes.data() + 2, (bytes.size() - 2) & ~size_t{1});
      return 1;
    }
    *text = kp::Utf8ToWide(bytes);
    return text->empty() ? 0 : 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int CEDOMW::Load(const wchar_t* path) {
  std::wstring text;
  if (!KbaReadXmlFileText(path, &text)) return 0;
  try {
    return SetDoc(std::move(text));
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int CEDOMW::Load(IStream* stream) {
  if (!stream) return 0;
  try {
    unsigned char length[4];
    ULONG read = 0;
    if (FAILED(stream->Read(length, 4, &read)) || read != 4) return 0;
    const ULONG count = length[0] | length[1] << 8 | length[2] << 16 | static_cast<ULONG>(length[3]) << 24;
    std::string bytes;
    if (!ReadExactly(stream, count, &bytes)) return 0;
    std::wstring text = kp::Utf8ToWide(bytes);
    if (text.empty()) return 0;
    return SetDoc(std::move(text));
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// The file is replaced through a temporary file beside it, so a failed write never leaves
// half a document. An empty document leaves the file empty and answers 0.
int CEDOMW::Save(const wchar_t* path) {
  if (!path || !*path) return 0;
  try {
    const std::string bytes = Utf8Of(std::wstring_view(text_.c_str()));
    const auto write = [&](const wchar_t* temporary) {
      File file(_wfopen(temporary, L"wb+"));
      return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() && std::fflush(file.get()) == 0;
    };
    if (KimReplaceFileContent(path, write) != KimReplaceResult::kReplaced) return 0;
    return bytes.empty() ? 0 : 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int CEDOMW::Save(IStream* stream) {
  if (!stream) return 0;
  try {
    const std::string bytes = Utf8Of(text_);
    if (bytes.empty()) return 0;
    const auto count = static_cast<ULONG>(bytes.size());
    const unsigned char length[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                     static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
    return WriteExactly(stream, length, 4) && WriteExactly(stream, bytes.data(), count) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

uint64_t CEDOMW::GetSaveSizeMax() const { return Utf8Of(text_).size() + 4; }
