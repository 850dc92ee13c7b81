// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/custom_info_file.h"

#include <expat.h>

#include <cstring>
#include <memory>
#include <optional>

#include "kba/metadata/file_bytes.h"
#include "platform/win/text.h"

namespace {

constexpr size_t kMaxChoiceLength = 63;
constexpr char kLineEnd[] = "\r\n";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The element being read and the rows made so far.
struct RowsState {
  std::vector<KimCustomInfoRow> rows;
  std::vector<std::string> open;  // names of the open elements
  std::optional<KimCustomInfoRow> row;
  bool choices_from_attribute = false;
  std::optional<std::string> choice_text;  // the text of a `choice` without a `value`
};

std::string Attribute(const XML_Char** attributes, const char* name) {
  for (int i = 0; attributes[i]; i += 2)
    if (std::strcmp(attributes[i], name) == 0) return attributes[i + 1];
  return {};
}

// The attribute, or when it is absent or empty the one of the older name.
std::wstring AttributeOr(const XML_Char** attributes, const char* name, const char* older) {
  std::string value = Attribute(attributes, name);
  if (value.empty()) value = Attribute(attributes, older);
  return kp::Utf8ToWide(value);
}

void AppendChoice(KimCustomInfoRow& row, std::string_view choice) {
  if (choice.empty()) return;
  if (!row.choices.empty()) row.choices += L';';
  row.choices += kp::Utf8ToWide(choice);
}

void StartRow(RowsState& state, const XML_Char** attributes) {
  KimCustomInfoRow row;
  row.label = kp::Utf8ToWide(Attribute(attributes, "label"));
  row.type = kp::Utf8ToWide(Attribute(attributes, "type"));
  row.choices = kp::Utf8ToWide(Attribute(attributes, "choices"));
  row.property = AttributeOr(attributes, "xmp_path", "name");
  row.prefix = AttributeOr(attributes, "xmp_ns_prefix", "prefix");
  row.namespace_uri = AttributeOr(attributes, "xmp_namespace", "namespace");
  row.mandatory = kp::Utf8ToWide(Attribute(attributes, "mandatory"));
  state.choices_from_attribute = !row.choices.empty();
  state.row = std::move(row);
}

bool Inside(const RowsState& state, const char* name) { return !state.open.empty() && state.open.back() == name; }

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& state = *static_cast<RowsState*>(data);
  const bool in_panel = Inside(state, "custompanel");
  const bool in_element = state.row && Inside(state, "element");
  state.open.emplace_back(name);
  if (in_panel && std::strcmp(name, "element") == 0) StartRow(state, attributes);
  if (!in_element || std::strcmp(name, "choice") != 0 || state.choices_from_attribute) return;
  bool has_value = false;
  for (int i = 0; attributes[i]; i += 2) has_value |= std::strcmp(attributes[i], "value") == 0;
  if (has_value) {
    AppendChoice(*state.row, Attribute(attributes, "value"));
  } else {
    state.choice_text.emplace();
  }
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
  auto& state = *static_cast<RowsState*>(data);
  state.open.pop_back();
  if (!state.row) return;
  if (std::strcmp(name, "choice") == 0 && state.choice_text) {
    AppendChoice(*state.row, *state.choice_text);
    state.choice_text.reset();
  } else if (std::strcmp(name, "element") == 0 && Inside(state, "custompanel")) {
    state.rows.push_back(std::move(*state.row));
    state.row.reset();
  }
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
  auto& state = *static_cast<RowsState*>(data);
  if (state.choice_text) state.choice_text->append(text, static_cast<size_t>(length));
}

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

std::string Escaped(const std::wstring& value) {
  std::string escaped;
  for (const char c : kp::WideToUtf8(value)) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

void AddAttribute(std::string& text, const char* name, const std::wstring& value) {
  text += ' ';
  text += name;
  text += "=\"" + Escaped(value) + '"';
}

// The choices that are written: the pieces between ";", each cut to its length, empty ones left out.
std::vector<std::wstring> WrittenChoices(const std::wstring& choices) {
  std::vector<std::wstring> pieces;
  size_t start = 0;
  while (start <= choices.size()) {
    const size_t end = std::min(choices.find(L';', start), choices.size());
    std::wstring piece = choices.substr(start, std::min(end - start, kMaxChoiceLength));
    if (!piece.empty()) pieces.push_back(std::move(piece));
    start = end + 1;
  }
  return pieces;
}

void AddRow(std::string& text, const KimCustomInfoRow& row) {
  text += "<element";
  AddAttribute(text, "type", row.type);
  AddAttribute(text, "label", row.label);
  AddAttribute(text, "xmp_path", row.property);
  AddAttribute(text, "xmp_ns_prefix", row.prefix);
  AddAttribute(text, "xmp_namespace", row.namespace_uri);
  if (!row.mandatory.empty()) AddAttribute(text, "mandatory", row.mandatory);
  const std::vector<std::wstring> choices = WrittenChoices(row.choices);
  if (choices.empty()) {
    text += std::string(" />") + kLineEnd;
    return;
  }
  text += std::string(">") + kLineEnd;
  for (const std::wstring& choice : choices) {
    text += "<choice";
    AddAttribute(text, "value", choice);
    text += std::string(" />") + kLineEnd;
  }
  text += std::string("</element>") + kLineEnd;
}

}  // namespace

std::vector<KimCustomInfoRow> KimParseCustomInfoRows(std::string_view xml) try {
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
  if (!parser) return {};
  RowsState state;
  XML_SetUserData(parser.get(), &state);
  XML_SetElementHandler(parser.get(), OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser.get(), OnText);
  if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK) return {};
  return std::move(state.rows);
} catch (...) {
  return {};
}

BOOL KimReadCustomInfoFile(const wchar_t* path, std::vector<KimCustomInfoRow>& rows) try {
  std::vector<BYTE> bytes;
  if (!path || !ReadWholeFile(path, bytes)) return FALSE;
  rows = KimParseCustomInfoRows(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return TRUE;
} catch (...) {
  return FALSE;
}

std::string KimCustomInfoFileText(const std::vector<KimCustomInfoRow>& rows) try {
  std::string text = std::string(kByteOrderMark) + "<custompanel>" + kLineEnd;
  for (const KimCustomInfoRow& row : rows) AddRow(text, row);
  return text + "</custompanel>" + kLineEnd;
} catch (...) {
  return {};
}

BOOL KimWriteCustomInfoFile(const wchar_t* path, const std::vector<KimCustomInfoRow>& rows) try {
  if (!path) return FALSE;
  const std::string text = KimCustomInfoFileText(rows);
  if (text.empty()) return FALSE;
  return ReplaceWholeFile(path, std::vector<BYTE>(text.begin(), text.end())) ? TRUE : FALSE;
} catch (...) {
  return FALSE;
}
