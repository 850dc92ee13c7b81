// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/dialog/src/dialog_template.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <string_view>

#include "platform/win/resource.h"
#include "platform/win/src/resource_template.h"
#include "platform/win/text.h"

namespace kp::ui {

namespace {

constexpr WORD kExtendedVersion = 1;
constexpr WORD kExtendedSignature = 0xFFFF;

using resfile::NameOrOrdinal;
using resfile::TemplateReader;
using resfile::TemplateWriter;

void ReadGeometry(TemplateReader& reader, SHORT& x, SHORT& y, SHORT& cx, SHORT& cy) {
  for (SHORT* value : {&x, &y, &cx, &cy}) *value = static_cast<SHORT>(reader.Word());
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
  dialog.face = Utf16ToWide(reader.String());
}

// Creation data follows the title (on a word boundary: every field before it is made of
// words). In the classic layout its first word counts itself and the control receives a
// pointer to that word; in the extended layout the word counts only the bytes after it, and
// the control receives those.
std::vector<std::byte> ReadCreationData(TemplateReader& reader, bool extended) {
  const WORD size = reader.Word();
  if (size == 0 || !reader.ok()) return {};
  std::vector<std::byte> data;
  if (!extended) resfile::AppendU16(data, size);
  const resfile::Bytes rest = reader.Raw(extended ? size : std::max<size_t>(size, 2) - 2);
  if (!reader.ok()) return {};
  data.insert(data.end(), rest.begin(), rest.end());
  return data;
}

DialogItemSpec ReadItem(TemplateReader& reader, bool extended) {
  reader.AlignToDword();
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
  item.class_name = class_name.ordinal ? PredefinedClassName(*class_name.ordinal) : Utf16ToWide(class_name.text);
  const NameOrOrdinal title = reader.Name();
  item.title = Utf16ToWide(title.text);
  item.title_ordinal = title.ordinal.value_or(0);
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

void WriteGeometry(TemplateWriter& writer, SHORT x, SHORT y, SHORT cx, SHORT cy) {
  for (SHORT value : {x, y, cx, cy}) writer.Word(static_cast<WORD>(value));
}

// An item's title: the ordinal when it has one, else its text.
NameOrOrdinal TitleOf(const DialogItemSpec& item) {
  if (item.title_ordinal != 0) return {item.title_ordinal, {}};
  return {std::nullopt, WideToUtf16(item.title)};
}

void WriteItem(TemplateWriter& writer, const DialogItemSpec& item) {
  writer.AlignToDword();
  writer.Dword(item.help_id);
  writer.Dword(item.ex_style);
  writer.Dword(item.style);
  WriteGeometry(writer, item.x, item.y, item.cx, item.cy);
  writer.Dword(item.id);
  writer.String(WideToUtf16(item.class_name));
  writer.Name(TitleOf(item));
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
  TemplateReader reader({data, size});
  DialogSpec dialog;
  bool extended = false;
  const WORD item_count = ReadHeader(reader, dialog, extended);
  ReadGeometry(reader, dialog.x, dialog.y, dialog.cx, dialog.cy);
  reader.Name();  // the menu
  const NameOrOrdinal class_name = reader.Name();
  dialog.class_name = Utf16ToWide(class_name.text);
  dialog.title = Utf16ToWide(reader.String());
  if (dialog.style & DS_SETFONT) ReadFont(reader, extended, dialog);
  for (WORD i = 0; i < item_count && reader.ok(); ++i) dialog.items.push_back(ReadItem(reader, extended));
  if (!reader.ok()) return std::nullopt;
  return dialog;
}

DialogItemSpec DialogItem(const wchar_t* class_name, const std::wstring& title, DWORD id, DWORD style, SHORT x,
                          SHORT y, SHORT cx, SHORT cy, DWORD ex_style) {
  DialogItemSpec item;
  item.class_name = class_name;
  item.title = title;
  item.id = id;
  item.style = WS_CHILD | WS_VISIBLE | style;
  item.ex_style = ex_style;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  return item;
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
  writer.String(WideToUtf16(spec.class_name));
  writer.String(WideToUtf16(spec.title));
  if (spec.style & DS_SETFONT) {
    writer.Word(spec.point_size);
    writer.Word(spec.weight);
    writer.Byte(spec.italic);
    writer.Byte(spec.charset);
    writer.String(WideToUtf16(spec.face));
  }
  for (const DialogItemSpec& item : spec.items) WriteItem(writer, item);
  return writer.Take();
} catch (const std::bad_alloc&) {
  return {};
}

// A template given only by its address is read until its own fields say it ends.
constexpr size_t kUnknownTemplateSize = SIZE_MAX;

std::optional<DialogSpec> ReadDialogTemplate(HINSTANCE instance, LPCWSTR name) {
  if (!IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return std::nullopt;
  }
  const auto data = kp::FindResourceData(instance, RT_DIALOG, LOWORD(reinterpret_cast<uintptr_t>(name)));
  if (!data) return std::nullopt;
  return ParseDialogTemplate(data->data(), data->size());
}

std::optional<DialogSpec> ReadDialogTemplate(LPCDLGTEMPLATEW dialog_template) {
  if (dialog_template == nullptr) return std::nullopt;
  return ParseDialogTemplate(reinterpret_cast<const std::byte*>(dialog_template), kUnknownTemplateSize);
}

}  // namespace kp::ui
