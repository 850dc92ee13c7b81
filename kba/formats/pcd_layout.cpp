// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/pcd_layout.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <system_error>

#include "kba/formats/codec_stream.h"
#include "kba/kim_streams.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kInfoSectorOffset = 2048;
constexpr size_t kAttributesInSector = 0x0E00 - 2048;
constexpr char kSignature[] = "PCD_IPI";
constexpr uint16_t kLowestVersion = 5;
constexpr int kOrientationOfRotation[4] = {0, 4, 3, 7};
constexpr size_t kInfoTextInRecord = 327 - 16;
constexpr size_t kInfoTextLength = 30;
constexpr size_t kInfoFileBytes = 30;
constexpr size_t kInfoMaskOffset = 20;
constexpr size_t kComponentHeaderBytes = 68;
constexpr size_t kShortComponentHeader = 60;
constexpr char kRefusedWriter[] = "KODAK_PIW  ";
constexpr uint16_t kFirstAcceptedWriterVersion = 0x0311;
constexpr size_t kDataFileEntryBytes = 16;
constexpr size_t kDataFileNameBytes = 12;
constexpr const char* kLevelFolders[] = {"",       "BASE16",  "BASE4",   "BASE",    "4BASE",
                                         "16BASE", "64BASE", "256BASE", "1024BASE"};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// Bounds-checked big-endian reads from a file held in memory.
struct Bytes {
  const std::vector<uint8_t>& data;
  const uint8_t* At(uint64_t offset, uint64_t size) const {
    if (offset > data.size() || size > data.size() - offset) PcdFail(kPcdShortRead);
    return data.data() + offset;
  }
  uint16_t U16(uint64_t offset) const { return LoadBE16(At(offset, 2)); }
  uint32_t U32(uint64_t offset) const { return LoadBE32(At(offset, 4)); }
};

std::vector<uint8_t> ReadWhole(FILE* file) {
  const int32_t length = KimOlderFileLength(file);
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max(length, 0)));
  PcdReadAt(file, 0, bytes.data(), bytes.size());
  return bytes;
}

void CheckWriter(const Bytes& bytes) {
  const uint8_t* writer = bytes.At(0, 11);
  if (std::memcmp(writer, kRefusedWriter, 11) == 0 && bytes.U16(40) < kFirstAcceptedWriterVersion) {
    PcdFail(kPcdDamaged);
  }
}

PcdComponent ParseComponent(const Bytes& bytes, uint64_t body, uint32_t body_size, uint32_t* attributes) {
  PcdComponent c;
  const uint8_t* b = bytes.At(body, std::max<uint32_t>(body_size, 20));
  c.plane = b[0] & 0x7F;
  c.coding = b[1];
  c.width = LoadBE16(b + 2);
  c.height = LoadBE16(b + 4);
  c.column = LoadBE16(b + 6);
  c.row = LoadBE16(b + 8);
  c.tileWidth = LoadBE16(b + 10);
  c.tileTable = LoadBE32(b + 12);
  c.huffmanTable = LoadBE32(b + 16);
  *attributes = body_size > 25 ? bytes.U32(body + 20) : 0;
  return c;
}

// Walks a component's attribute list: kinds 2 and 3 are known; the list must lie in the
// attribute area from `area` to the end.
void CheckAttributes(const Bytes& bytes, uint32_t area, uint32_t list) {
  if (list < area || list > bytes.data.size()) PcdFail(kPcdDamaged);
  for (uint64_t entry = uint64_t{list} + 2;; entry += 6) {
    const uint16_t kind = bytes.U16(entry);
    if (kind == 0) return;
    if (kind != 2 && kind != 3) PcdFail(kPcdBadAttribute);
    bytes.U32(entry + 2);
  }
}

}  // namespace

int64_t PcdBaseImageOffset(int level) {
  switch (level) {
    case 1: return 8192;
    case 2: return 47104;
    default: return 196608;
  }
}

int64_t PcdBaseImageEnd(int level) {
  const int stored = std::max(level, 1);
  return PcdBaseImageOffset(stored) + int64_t{PcdLevelWidth(stored)} * PcdLevelHeight(stored) * 3 / 2;
}

void PcdReadAt(FILE* file, int64_t offset, void* buffer, size_t size) {
  if (offset < 0 || fseeko(file, offset, SEEK_SET) != 0) PcdFail(kPcdSeekFailed);
  if (std::fread(buffer, 1, size, file) != size) PcdFail(kPcdShortRead);
}

PcdPackHeader PcdReadPackHeader(FILE* file) {
  PcdPackHeader header;
  header.sector.resize(kPcdSector);
  PcdReadAt(file, kInfoSectorOffset, header.sector.data(), header.sector.size());
  const uint8_t* s = header.sector.data();
  if (std::memcmp(s, kSignature, 7) != 0) PcdFail(kPcdDamaged);
  header.version = LoadBE16(s + 7);
  if (header.version < kLowestVersion) PcdFail(kPcdUnsupported);
  const uint8_t* attributes = s + kAttributesInSector;
  const int resolution = attributes[2] >> 2 & 3;
  if (resolution == 3) PcdFail(kPcdUnsupported);
  header.storedOrientation = kOrientationOfRotation[attributes[2] & 3];
  header.highestLevel = 3 + resolution;
  header.attributeBits = attributes[2] >> 5 & 3;
  header.sixteenBaseSector = LoadBE16(attributes + 3);
  header.sixteenBaseStored = LoadBE16(attributes + 5);
  header.interleaveImage = attributes[9] & 0x0F;
  header.interleaveOther = attributes[9] >> 4;
  return header;
}

// A pack that names no image sectors per group cannot be interleaved; it reads as plain.
int64_t PcdDataToPhysical(int64_t sector, int image, int other) {
  if (other == 0 || image == 0) return sector;
  return sector % image + static_cast<int64_t>(image + other) * (sector / image);
}

int64_t PcdPhysicalToData(int64_t sector, int image, int other) {
  if (other == 0 || image == 0) return sector;
  return sector % (image + other) + static_cast<int64_t>(image) * (sector / (image + other));
}

PcdPackInfo PcdMakePackInfo(const PcdPackHeader& header) {
  PcdPackInfo info{};
  const uint8_t* s = header.sector.data();
  info.version = LoadBE16(s + 7);
  info.field9 = LoadBE16(s + 9);
  info.field11 = LoadBE16(s + 11);
  info.field13 = LoadBE32(s + 13);
  info.field17 = LoadBE32(s + 17);
  std::memcpy(info.copied, s + 21, sizeof info.copied);
  uint8_t* text = info.copied + kInfoTextInRecord;
  size_t length = kInfoTextLength;
  while (length > 1 && (text[length - 1] == ' ' || text[length - 1] == 0)) --length;
  for (size_t i = 0; i < kInfoTextLength; ++i) {
    text[i] = i < length ? static_cast<uint8_t>(std::tolower(text[i])) : 0;
  }
  return info;
}

PcdHuffman PcdParseHuffman(const uint8_t* bytes, size_t size, int lookup_bits, size_t* used) {
  if (size < 1) PcdFail(kPcdDamaged);
  const size_t entries = size_t{bytes[0]} + 1;
  if (size < 1 + 4 * entries) PcdFail(kPcdDamaged);
  int longest = 1;
  for (size_t i = 0; i < entries; ++i) longest = std::max(longest, bytes[1 + 4 * i] + 1);
  if (longest > 16) PcdFail(kPcdDamaged);
  PcdHuffman table;
  table.bits = lookup_bits ? lookup_bits : longest;
  table.values.assign(size_t{1} << table.bits, 0);
  table.lengths.assign(size_t{1} << table.bits, 0);
  for (size_t i = 0; i < entries; ++i) {
    const uint8_t* entry = bytes + 1 + 4 * i;
    const int length = entry[0] + 1;
    const uint32_t prefix = LoadBE16(entry + 1) >> (16 - length);
    const int spare = table.bits - length;
    const size_t first = static_cast<size_t>(prefix) << spare;
    for (size_t index = first; index < first + (size_t{1} << spare); ++index) {
      table.values[index] = static_cast<int8_t>(entry[3]);
      table.lengths[index] = static_cast<uint8_t>(length);
    }
  }
  if (used) *used = 1 + 4 * entries;
  return table;
}

// ---- Image pack extension -------------------------------------------------------------------

fs::path PcdLocateExtension(const fs::path& path) {
  const std::string file = path.filename().string();
  const bool upper = !file.empty() && std::isupper(static_cast<unsigned char>(file[0]));
  const std::string text = path.string();
  const std::string suffix = text.size() >= 2 && text.compare(text.size() - 2, 2, ";1") == 0 ? ";1" : "";
  const auto cased = [&](const std::string& name) { return (upper ? name : Lower(name)) + suffix; };
  const fs::path folder = path.parent_path();
  std::string stem = path.stem().string();
  fs::path found;
  if (Exists(folder / (stem + (upper ? ".IPE" : ".ipe") + suffix))) {
    const fs::path beside = folder / ".." / (upper ? "IPE" : "ipe") / stem;
    if (Exists(folder / cased("INFO.IPE"))) found = folder;
    else if (Exists(beside / cased("INFO.IPE"))) found = beside;
    else if (Exists(beside.lexically_normal() / cased("INFO.IPE"))) found = beside.lexically_normal();
  } else if (Exists(folder / stem / cased("INFO.IPE"))) {
    found = folder / stem;
  }
  if (found.empty() || access(found.c_str(), R_OK | X_OK) != 0) return {};
  return found;
}

std::string PcdExtensionName(const PcdExtension& extension, std::string upper) {
  return extension.upperCase ? upper : Lower(upper);
}

KimOwnedFile PcdOpenExtensionFile(const fs::path& folder, const std::string& name) {
  KimOwnedFile file(KimFOpen((folder / name).c_str(), "rb"));
  if (!file) file.reset(KimFOpen((folder / (name + ";1")).c_str(), "rb"));
  return file;
}

std::unique_ptr<PcdExtension> PcdReadExtension(const fs::path& folder) {
  auto extension = std::make_unique<PcdExtension>();
  extension->folder = folder;
  const std::string last = folder.filename().string();
  extension->upperCase = last.empty() || std::isupper(static_cast<unsigned char>(last[0]));
  const KimOwnedFile info = PcdOpenExtensionFile(folder, PcdExtensionName(*extension, "INFO.IPE"));
  if (!info) PcdFail(kPcdCannotOpen);
  uint8_t bytes[kInfoFileBytes] = {};
  if (std::fread(bytes, 1, sizeof bytes, info.get()) <= kInfoMaskOffset) PcdFail(kPcdShortRead);
  extension->levelMask = bytes[kInfoMaskOffset];
  return extension;
}

const PcdExtensionLevel& PcdExtensionLevelOf(PcdExtension& extension, int level) {
  if (level < 1 || level > 8) PcdFail(kPcdBadArgument);
  if (extension.levels[level]) return *extension.levels[level];
  auto read = std::make_unique<PcdExtensionLevel>();
  read->folder = extension.folder / PcdExtensionName(extension, kLevelFolders[level]);
  const KimOwnedFile file = PcdOpenExtensionFile(read->folder, PcdExtensionName(extension, "INFO.IC"));
  if (!file) PcdFail(kPcdCannotOpen);
  read->file = ReadWhole(file.get());
  const Bytes bytes{read->file};
  if (read->file.size() < kShortComponentHeader) PcdFail(kPcdShortRead);
  CheckWriter(bytes);
  const uint32_t area = read->file.size() >= kComponentHeaderBytes ? bytes.U32(60) : 0;
  const uint32_t list = bytes.U32(44);
  const uint16_t count = bytes.U16(list);
  uint64_t record = uint64_t{list} + 2;
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t length = bytes.U16(record);
    if (length < 22) PcdFail(kPcdDamaged);
    uint32_t attributes = 0;
    read->components.push_back(ParseComponent(bytes, record + 2, length - 2U, &attributes));
    if (area != 0 && attributes != 0) CheckAttributes(bytes, area, attributes);
    record += length;
  }
  const uint32_t table = bytes.U32(48);
  const uint16_t files = bytes.U16(table);
  for (uint16_t i = 0; i < files; ++i) {
    const auto* name = reinterpret_cast<const char*>(bytes.At(table + 2 + uint64_t{i} * kDataFileEntryBytes,
                                                              kDataFileEntryBytes));
    read->dataFiles.push_back(Lower(std::string(name, strnlen(name, kDataFileNameBytes))));
  }
  extension.levels[level] = std::move(read);
  return *extension.levels[level];
}
