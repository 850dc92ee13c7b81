// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/dialog/src/dialog_template.h"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>

#include "platform/win/text.h"

namespace kp::ui {

namespace {

constexpr WORD kOrdinalMark = 0xFFFF;
constexpr WORD kExtendedVersion = 1;
constexpr WORD kExtendedSignature = 0xFFFF;

// A field that is absent, a 16-bit ordinal (after 0xFFFF) or a string.
struct NameOrOrdinal {
  std::wstring text;
  WORD ordinal = 0;
  bool has_ordinal = false;
};

// Reads little-endian fields forward and remembers when it ran past the end.
class TemplateReader {
 public:
  TemplateReader(const std::byte* data, size_t size) : data_(data), size_(size) {}

  bool Failed() const { return failed_; }
  const std::byte* Here() const { return data_ + offset_; }

  WORD Word() { return static_cast<WORD>(Bytes(2)); }
  DWORD Dword() { return static_cast<DWORD>(Bytes(4)); }
  BYTE Byte() { return static_cast<BYTE>(Bytes(1)); }
  SHORT Short() { return static_cast<SHORT>(Word()); }

  bool Skip(size_t count) {
    if (count > size_ - offset_) {
      failed_ = true;
      offset_ = size_;
      return false;
    }
    offset_ += count;
    return true;
  }

  void AlignTo(size_t alignment) { Skip((alignment - offset_ % alignment) % alignment); }

  // A terminated UTF-16 string whose first unit has been read already.
  std::wstring StringFrom(WORD first) {
    std::u16string units;
    for (WORD unit = first; unit != 0 && !failed_; unit = Word()) units.push_back(static_cast<char16_t>(unit));
    return kp::Utf16ToWide(units);
  }

  std::wstring String() { return StringFrom(Word()); }

  NameOrOrdinal Name() {
    NameOrOrdinal name;
    const WORD first = Word();
    if (first == kOrdinalMark) {
      name.ordinal = Word();
      name.has_ordinal = true;
    } else {
      name.text = StringFrom(first);
    }
    return name;
  }

 private:
  uint32_t Bytes(size_t count) {
    const std::byte* start = Here();
    if (!Skip(count)) return 0;
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= static_cast<uint32_t>(start[i]) << (8 * i);
    return value;
  }

  const std::byte* data_;
  size_t size_;
  size_t offset_ = 0;
  bool failed_ = false;
};

void ReadGeometry(TemplateReader& reader, SHORT& x, SHORT& y, SHORT& cx, SHORT& cy) {
  x = reader.Short();
  y = reader.Short();
  cx = reader.Short();
  cy = reader.Short();
}

void ReadFont(TemplateReader& reader, bool extended, DialogSpec& dialog) {
  dialog.point_size = reader.Word();
  dialog.weight = FW_NORMAL;
  dialog.italic = 0;
  dialog.charset = DEFAULT_CHARSET;
  if (extended) {
    dialog.weight = reader.Word();
    dialog.italic = reader.Byte();
    dialog.charset = reader.Byte();
  }
  dialog.face = reader.String();
}

// Creation data follows the title on a word boundary. In the classic layout its first word
// counts itself and the control receives a pointer to that word; in the extended layout the
// word counts only the bytes after it, and the control receives those.
std::vector<std::byte> ReadCreationData(TemplateReader& reader, bool extended) {
  reader.AlignTo(2);
  const std::byte* size_word = reader.Here();
  const WORD size = reader.Word();
  if (size == 0 || reader.Failed()) return {};
  const std::byte* first = extended ? reader.Here() : size_word;
  const size_t length = extended ? size : std::max<size_t>(size, 2);
  if (!reader.Skip(length - (reader.Here() - first))) return {};
  return std::vector<std::byte>(first, first + length);
}

DialogItemSpec ReadItem(TemplateReader& reader, bool extended) {
  reader.AlignTo(4);
  DialogItemSpec item;
  if (extended) {
    item.help_id = reader.Dword();
    item.ex_style = reader.Dword();
    item.style = reader.Dword();
  } else {
    item.style = reader.Dword();
    item.ex_style = reader.Dword();
  }
  ReadGeometry(reader, item.x, item.y, item.cx, item.cy);
  item.id = extended ? reader.Dword() : reader.Word();
  const NameOrOrdinal class_name = reader.Name();
  item.class_name = class_name.has_ordinal ? PredefinedClassName(class_name.ordinal) : class_name.text;
  const NameOrOrdinal title = reader.Name();
  item.title = title.text;
  item.title_ordinal = title.ordinal;
  item.creation_data = ReadCreationData(reader, extended);
  return item;
}

// The header up to the item count; answers the item count.
WORD ReadHeader(TemplateReader& reader, DialogSpec& dialog, bool& extended) {
  const WORD version = reader.Word();
  const WORD signature = reader.Word();
  extended = signature == kExtendedSignature && version == kExtendedVersion;
  if (extended) {
    dialog.help_id = reader.Dword();
    dialog.ex_style = reader.Dword();
    dialog.style = reader.Dword();
  } else {
    dialog.style = static_cast<DWORD>(version) | static_cast<DWORD>(signature) << 16;
    dialog.ex_style = reader.Dword();
  }
  return reader.Word();
}

// Writes the extended layout.
class TemplateWriter {
 public:
  void Word(WORD value) { Bytes(value, 2); }
  void Dword(DWORD value) { Bytes(value, 4); }
  void Byte(BYTE value) { Bytes(value, 1); }
  void Short(SHORT value) { Word(static_cast<WORD>(value)); }

  void String(std::wstring_view text) {
    for (const char16_t unit : kp::WideToUtf16(text)) Word(unit);
    Word(0);
  }

  void Ordinal(WORD value) {
    Word(kOrdinalMark);
    Word(value);
  }

  void AlignTo(size_t alignment) {
    while (bytes_.size() % alignment != 0) bytes_.push_back(std::byte{0});
  }

  void Append(const std::vector<std::byte>& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

  std::vector<std::byte> Take() { return std::move(bytes_); }

 private:
  void Bytes(uint32_t value, size_t count) {
    for (size_t i = 0; i < count; ++i) bytes_.push_back(static_cast<std::byte>(value >> (8 * i)));
  }

  std::vector<std::byte> bytes_;
};

void WriteGeometry(TemplateWriter& writer, SHORT x, SHORT y, SHORT cx, SHORT cy) {
  writer.Short(x);
  writer.Short(y);
  writer.Short(cx);
  writer.Short(cy);
}

void WriteItem(TemplateWriter& writer, const DialogItemSpec& item) {
  writer.AlignTo(4);
  writer.Dword(item.help_id);
  writer.Dword(item.ex_style);
  writer.Dword(item.style);
  WriteGeometry(writer, item.x, item.y, item.cx, item.cy);
  writer.Dword(item.id);
  writer.String(item.class_name);
  if (item.title_ordinal != 0) {
    writer.Ordinal(item.title_ordinal);
  } else {
    writer.String(item.title);
  }
  writer.Word(static_cast<WORD>(item.creation_data.size()));
  writer.Append(item.creation_data);
}

}  // namespace

std::wstring PredefinedClassName(WORD ordinal) {
  static constexpr std::array<std::wstring_view, 6> kNames = {L"Button", L"Edit", L"Static",
                                                               L"ListBox", L"ScrollBar", L"ComboBox"};
  constexpr WORD kFirst = 0x0080;
  if (ordinal < kFirst || ordinal >= kFirst + kNames.size()) return {};
  return std::wstring(kNames[ordinal - kFirst]);
}

std::optional<DialogSpec> ParseDialogTemplate(const std::byte* data, size_t size) {
  if (data == nullptr) return std::nullopt;
  TemplateReader reader(data, size);
  DialogSpec dialog;
  bool extended = false;
  const WORD item_count = ReadHeader(reader, dialog, extended);
  ReadGeometry(reader, dialog.x, dialog.y, dialog.cx, dialog.cy);
  reader.Name();  // the menu
  const NameOrOrdinal class_name = reader.Name();
  dialog.class_name = class_name.text;
  dialog.title = reader.String();
  if (dialog.style & DS_SETFONT) ReadFont(reader, extended, dialog);
  for (WORD i = 0; i < item_count && !reader.Failed(); ++i) dialog.items.push_back(ReadItem(reader, extended));
  if (reader.Failed()) return std::nullopt;
  return dialog;
}

std::vector<std::byte> DialogTemplateBytes(const DialogSpec& spec) try {
  TemplateWriter writer;
  writer.Word(kExtendedVersion);
  writer.Word(kExtendedSignature);
  writer.Dword(spec.help_id);
  writer.Dword(spec.ex_style);
  writer.Dword(spec.style);
  writer.Word(static_cast<WORD>(spec.items.size()));
  WriteGeometry(writer, spec.x, spec.y, spec.cx, spec.cy);
  writer.Word(0);  // no menu
  writer.String(spec.class_name);
  writer.String(spec.title);
  if (spec.style & DS_SETFONT) {
    writer.Word(spec.point_size);
    writer.Word(spec.weight);
    writer.Byte(spec.italic);
    writer.Byte(spec.charset);
    writer.String(spec.face);
  }
  for (const DialogItemSpec& item : spec.items) WriteItem(writer, item);
  return writer.Take();
} catch (const std::bad_alloc&) {
  return {};
}

}  // namespace kp::ui
