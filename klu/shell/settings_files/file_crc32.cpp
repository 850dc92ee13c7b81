// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/settings_files/file_crc32.h"

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "kba/kim_png.h"
#include "platform/win/text.h"

namespace {

constexpr wchar_t kLineStart[] = L"\r\n;CRC32:";
constexpr size_t kLineStartLength = 9;
constexpr size_t kBlockBytes = 1024;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File Open(const wchar_t* fileName, const char* mode) {
  if (!fileName) return nullptr;
  return File(std::fopen(kp::WideToUtf8(fileName).c_str(), mode));
}

// The file's size as the low 32 bits of what the file system reports; -1 when unknown.
long long FileSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  if (size < 0) return -1;
  return static_cast<long long>(static_cast<uint32_t>(size));
}

// The checksum of a block, continuing from `crc` (0 for the first block). The PNG chunk
// checksum is this same CRC-32, carried without its final complement.
uint32_t Carry(uint32_t crc, const void* data, size_t size) {
  return ~PngCrc32(~crc, static_cast<const uint8_t*>(data), size);
}

// The open file's stored checksum, as ReadStoredCrc answers it.
int StoredCrc(std::FILE* file, uint32_t* value) {
  const long long size = FileSize(file);
  if (size < CFileCrc32::kLineBytes || std::fseek(file, -CFileCrc32::kLineBytes, SEEK_END) != 0) return 0;
  unsigned char bytes[CFileCrc32::kLineBytes];
  if (std::fread(bytes, 1, CFileCrc32::kLineBytes, file) != CFileCrc32::kLineBytes) return 0;
  const std::wstring tail = kp::Utf16LEBytesToWide(bytes, CFileCrc32::kLineBytes);
  if (tail.compare(0, kLineStartLength, kLineStart) == 0) {
    const std::wstring digits = tail.substr(kLineStartLength, 8);
    wchar_t* end = nullptr;
    const unsigned long number = std::wcstoul(digits.c_str(), &end, 16);
    if (end == digits.c_str()) return 0;
    if (value) *value = static_cast<uint32_t>(number);
    return 1;
  }
  if (tail.find(L"CRC32:") != std::wstring::npos) {
    if (value) *value = 0xFFFFFFFFu;
    return 1;
  }
  return 0;
}

// The checksum of the open file's bytes, without its last line when it has a checksum line.
uint32_t BytesCrc(std::FILE* file, bool hasLine) {
  long long remaining = FileSize(file);
  if (remaining < 0 || std::fseek(file, 0, SEEK_SET) != 0) return 0xFFFFFFFFu;
  if (hasLine) remaining -= CFileCrc32::kLineBytes;
  uint32_t crc = 0;
  unsigned char block[kBlockBytes];
  while (remaining > 0) {
    const size_t wanted = remaining < static_cast<long long>(kBlockBytes) ? static_cast<size_t>(remaining) : kBlockBytes;
    const size_t read = std::fread(block, 1, wanted, file);
    if (read == 0) break;
    crc = Carry(crc, block, read);
    remaining -= static_cast<long long>(read);
  }
  return crc;
}

}  // namespace

CFileCrc32::CFileCrc32() : lineTemplate(L"\r\n;CRC32:xxxxxxxx\r\n") {}

uint32_t CFileCrc32::Update(uint32_t crc, const void* data, size_t size) const { return Carry(crc, data, size); }

int CFileCrc32::ReadStoredCrc(const wchar_t* fileName, uint32_t* value) const {
  const File file = Open(fileName, "rb");
  return file ? StoredCrc(file.get(), value) : 0;
}

uint32_t CFileCrc32::ComputeFileCrc(const wchar_t* fileName) const {
  const File file = Open(fileName, "rb");
  if (!file) return 0xFFFFFFFFu;
  return BytesCrc(file.get(), StoredCrc(file.get(), nullptr) != 0);
}

BOOL CFileCrc32::IsDamaged(const wchar_t* fileName) const {
  const File file = Open(fileName, "rb");
  uint32_t stored = 0;
  if (!file || !StoredCrc(file.get(), &stored)) return FALSE;
  return stored != BytesCrc(file.get(), true) ? TRUE : FALSE;
}

void AppendCrc32Line(const CFileCrc32& crc, const wchar_t* fileName) {
  const uint32_t value = crc.ComputeFileCrc(fileName);
  const File file = Open(fileName, "ab");
  if (!file) return;
  // The template's eight x give way to the digits.
  std::wstring line = crc.LineTemplate();
  wchar_t digits[9];
  std::swprintf(digits, 9, L"%08x", value);
  line.replace(kLineStartLength, 8, digits);
  const std::string bytes = kp::WideToUtf16LEBytes(line, false);
  std::fwrite(bytes.data(), 1, bytes.size(), file.get());
}
