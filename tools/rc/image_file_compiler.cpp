// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/rc/image_file_compiler.h"

#include <fstream>
#include <iterator>
#include <string>

#include "platform/win/src/resource_template.h"

namespace rc {

namespace {

using kp::resfile::TemplateWriter;

constexpr uint16_t kTypeCursor = 1;
constexpr uint16_t kTypeBitmap = 2;
constexpr uint16_t kTypeIcon = 3;
constexpr uint16_t kTypeGroupCursor = 12;
constexpr uint16_t kTypeGroupIcon = 14;

constexpr size_t kDirectoryHeaderSize = 6;
constexpr size_t kDirectoryEntrySize = 16;
constexpr size_t kBitmapFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

class FileBytes {
 public:
  FileBytes(const std::filesystem::path& file, const SourcePlace& place) : place_(place), name_(file.string()) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SourceError(place, "cannot open '" + name_ + "'");
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  size_t Size() const { return bytes_.size(); }

  uint32_t Read(size_t offset, size_t width) const {
    Need(offset, width);
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[offset + i])) << (8 * i);
    return value;
  }
  uint16_t Word(size_t offset) const { return static_cast<uint16_t>(Read(offset, 2)); }
  uint32_t Dword(size_t offset) const { return Read(offset, 4); }

  std::vector<std::byte> Slice(size_t offset, size_t size) const {
    Need(offset, size);
    std::vector<std::byte> out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<std::byte>(bytes_[offset + i]);
    return out;
  }

  [[noreturn]] void Fail(const std::string& what) const { throw SourceError(place_, "'" + name_ + "' " + what); }

 private:
  void Need(size_t offset, size_t size) const {
    if (offset > bytes_.size() || size > bytes_.size() - offset) Fail("is truncated");
  }

  SourcePlace place_;
  std::string name_;
  std::string bytes_;
};

// An image of an .ico or .cur file as its directory entry describes it.
struct DirectoryEntry {
  uint8_t width, height, colours;
  uint16_t planes_or_hot_x, bits_or_hot_y;
  uint32_t size, offset;
};

DirectoryEntry ReadEntry(const FileBytes& file, size_t at) {
  return {static_cast<uint8_t>(file.Read(at, 1)), static_cast<uint8_t>(file.Read(at + 1, 1)),
          static_cast<uint8_t>(file.Read(at + 2, 1)), file.Word(at + 4), file.Word(at + 6),
          file.Dword(at + 8), file.Dword(at + 12)};
}

// A group entry of an icon: the directory entry's first 12 bytes and the image's id.
void AppendIconGroupEntry(TemplateWriter& group, const DirectoryEntry& entry, uint16_t id) {
  group.Byte(entry.width);
  group.Byte(entry.height);
  group.Byte(entry.colours);
  group.Byte(0);
  group.Word(entry.planes_or_hot_x);
  group.Word(entry.bits_or_hot_y);
  group.Dword(entry.size);
  group.Word(id);
}

// A group entry of a cursor: width and doubled height as WORDs, planes and bit count from
// the image's own header, the resource's size (hot spot included) and the image's id.
void AppendCursorGroupEntry(TemplateWriter& group, const FileBytes& file, const DirectoryEntry& entry, uint16_t id) {
  group.Word(entry.width);
  group.Word(static_cast<uint16_t>(entry.height * 2));
  group.Word(file.Word(entry.offset + 12));
  group.Word(file.Word(entry.offset + 14));
  group.Dword(entry.size + 4);
  group.Word(id);
}

std::vector<CompiledResource> CompileGroup(bool cursor, uint16_t name, uint16_t language, const FileBytes& file,
                                           uint16_t& next_image_id) {
  const uint16_t type = cursor ? 2 : 1;
  if (file.Word(0) != 0 || file.Word(2) != type) file.Fail(cursor ? "is not a cursor file" : "is not an icon file");
  const uint16_t count = file.Word(4);
  if (count == 0) file.Fail("holds no images");
  std::vector<CompiledResource> resources;
  TemplateWriter group;
  group.Word(0);
  group.Word(type);
  group.Word(count);
  for (uint16_t i = 0; i < count; ++i) {
    const DirectoryEntry entry = ReadEntry(file, kDirectoryHeaderSize + i * kDirectoryEntrySize);
    if (next_image_id == 0) file.Fail("has more images than a module can number");
    const uint16_t id = next_image_id++;
    TemplateWriter image;
    if (cursor) {
      image.Word(entry.planes_or_hot_x);
      image.Word(entry.bits_or_hot_y);
      AppendCursorGroupEntry(group, file, entry, id);
    } else {
      AppendIconGroupEntry(group, entry, id);
    }
    image.Append(file.Slice(entry.offset, entry.size));
    resources.push_back({cursor ? kTypeCursor : kTypeIcon, id, language, image.Take()});
  }
  resources.push_back({cursor ? kTypeGroupCursor : kTypeGroupIcon, name, language, group.Take()});
  return resources;
}

std::vector<CompiledResource> CompileBitmap(uint16_t name, uint16_t language, const FileBytes& file) {
  if (file.Word(0) != 0x4D42) file.Fail("is not a bitmap file");
  if (file.Dword(kBitmapFileHeaderSize) < kInfoHeaderSize) file.Fail("has an unsupported header");
  return {{kTypeBitmap, name, language, file.Slice(kBitmapFileHeaderSize, file.Size() - kBitmapFileHeaderSize)}};
}

}  // namespace

std::vector<CompiledResource> CompileImageFile(ImageFileKind kind, uint16_t name, uint16_t language,
                                               const std::filesystem::path& file, const SourcePlace& place,
                                               uint16_t& next_image_id) {
  const FileBytes bytes(file, place);
  if (kind == ImageFileKind::kBitmap) return CompileBitmap(name, language, bytes);
  return CompileGroup(kind == ImageFileKind::kCursor, name, language, bytes, next_image_id);
}

}  // namespace rc
