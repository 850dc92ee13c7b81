// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/custom_fields.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>

#include "kba/media/util.h"
#include "kba/metadata/xmp_packet.h"
#include "kba/runtime/program_folder.h"
#include "platform/win/text.h"

namespace {

constexpr wchar_t kCustomFieldsFileName[] = L"custominfo.xml";

struct KindName {
  const char* name;
  int kind;
};
constexpr std::array<KindName, 8> kKinds = {{{"text", kCustomFieldText},
                                             {"date", kCustomFieldDate},
                                             {"datetime", kCustomFieldDateTime},
                                             {"langalt", kCustomFieldLangAlt},
                                             {"textseq", kCustomFieldTextSeq},
                                             {"bool", kCustomFieldBool},
                                             {"int", kCustomFieldInteger},
                                             {"real", kCustomFieldReal}}};

std::optional<int> KindOf(std::string_view name) {
  for (const KindName& known : kKinds)
    if (name == known.name) return known.kind;
  return std::nullopt;
}

// The element being read and the fields made so far.
struct ParseState {
  std::vector<CustomField> fields;
  std::vector<std::string> open;  // names of the open elements
  std::optional<CustomField> field;
  bool field_valid = false;
  std::string choice_text;
};

std::string Attribute(const XML_Char** attributes, const char* name) {
  for (int i = 0; attributes[i]; i += 2)
    if (std::strcmp(attributes[i], name) == 0) return attributes[i + 1];
  return {};
}

bool IsMandatory(const std::string& value) { return !(value.empty() || value == "no" || value == "0"); }

void AppendChoice(CustomField& field, std::string_view choice) {
  if (choice.empty()) return;
  if (!field.choices.empty()) field.choices += L';';
  field.choices += kp::Utf8ToWide(choice);
}

void StartField(ParseState& state, const XML_Char** attributes) {
  CustomField field;
  field.label = kp::Utf8ToWide(Attribute(attributes, "label"));
  field.prefix = Attribute(attributes, "prefix");
  field.namespace_uri = Attribute(attributes, "namespace");
  field.property = Attribute(attributes, "name");
  field.choices = kp::Utf8ToWide(Attribute(attributes, "choices"));
  field.mandatory = IsMandatory(Attribute(attributes, "mandatory"));
  const std::optional<int> kind = KindOf(Attribute(attributes, "type"));
  state.field_valid = kind && !field.prefix.empty() && !field.namespace_uri.empty() && !field.property.empty();
  field.kind = kind.value_or(kCustomFieldText);
  state.field = std::move(field);
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& state = *static_cast<ParseState*>(data);
  const bool in_panel = !state.open.empty() && state.open.back() == "custompanel";
  state.open.emplace_back(name);
  if (in_panel && std::strcmp(name, "element") == 0) StartField(state, attributes);
  if (std::strcmp(name, "choice") == 0) state.choice_text.clear();
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
  auto& state = *static_cast<ParseState*>(data);
  state.open.pop_back();
  if (!state.field) return;
  if (std::strcmp(name, "choice") == 0) {
    AppendChoice(*state.field, state.choice_text);
    return;
  }
  if (std::strcmp(name, "element") != 0 || state.open.empty() || state.open.back() != "custompanel") return;
  if (state.field_valid && state.fields.size() < static_cast<size_t>(kInfoMaxCustomFields))
    state.fields.push_back(std::move(*state.field));
  state.field.reset();
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
  auto& state = *static_cast<ParseState*>(data);
  if (state.field && !state.open.empty() && state.open.back() == "choice")
    state.choice_text.append(text, static_cast<size_t>(length));
}

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// The file in use and its fields; replaced as a whole on each read.
struct FieldsState {
  std::mutex lock;
  std::wstring path;
  bool path_set = false;
  bool loaded = false;
  std::shared_ptr<const std::vector<CustomField>> fields = std::make_shared<std::vector<CustomField>>();
};

FieldsState& Fields() {
  static FieldsState state;
  return state;
}

std::wstring DefaultPath() {
  const std::wstring folder = KbaProgramFolder();
  std::array<wchar_t, 4096> resources = {};
  KdaUtilGetResourcesFolder(resources.data(), static_cast<int>(resources.size()), FALSE, FALSE, TRUE);
  return CustomFieldsDefaultPath(resources.data(), folder);
}

std::vector<CustomField> ReadFieldsFile(const std::wstring& path) {
  std::ifstream file(kp::WideToUtf8(path), std::ios::binary);
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  std::optional<std::vector<CustomField>> fields = ParseCustomFields(text.str());
  if (!fields) return {};
  for (const CustomField& field : *fields) KimXMPRegisterNamespace(field.namespace_uri, field.prefix);
  return std::move(*fields);
}

template <size_t N>
void CopyText(wchar_t (&target)[N], const std::wstring& text) {
  const size_t count = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), count, target);
  target[count] = L'\0';
}

template <size_t N>
void CopyText(char (&target)[N], const std::string& text) {
  const size_t count = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), count, target);
  target[count] = '\0';
}

}  // namespace

std::optional<std::vector<CustomField>> ParseCustomFields(std::string_view xml) {
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
  if (!parser) return std::nullopt;
  ParseState state;
  XML_SetUserData(parser.get(), &state);
  XML_SetElementHandler(parser.get(), OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser.get(), OnText);
  if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK) return std::nullopt;
  return std::move(state.fields);
}

std::wstring CustomFieldsDefaultPath(const std::wstring& resources_folder, const std::wstring& program_folder) {
  const std::wstring localised = resources_folder + kCustomFieldsFileName;
  if (!resources_folder.empty() && KdaUtilFileExistsW(localised.c_str())) return localised;
  return program_folder + kCustomFieldsFileName;
}

std::optional<CustomField> CustomFieldDefinition(uint32_t id) {
  if (id < kInfoFirstCustomField || id > kInfoLastCustomField) return std::nullopt;
  std::shared_ptr<const std::vector<CustomField>> fields;
  {
    std::lock_guard guard(Fields().lock);
    fields = Fields().fields;
  }
  const size_t slot = id - kInfoFirstCustomField;
  if (slot >= fields->size()) return std::nullopt;
  return (*fields)[slot];
}

void KimSetCustomInfoXMLPath(const wchar_t* path, int reload) try {
  FieldsState& state = Fields();
  std::lock_guard guard(state.lock);
  const std::wstring wanted = path ? std::wstring(path) : DefaultPath();
  const bool changed = !state.path_set || wanted != state.path;
  state.path = wanted;
  state.path_set = true;
  if (!reload && !changed && state.loaded) return;
  state.fields = std::make_shared<std::vector<CustomField>>(ReadFieldsFile(state.path));
  state.loaded = true;
} catch (...) {
}

const wchar_t* KimGetCustomInfoXMLPath() {
  FieldsState& state = Fields();
  std::lock_guard guard(state.lock);
  return state.path_set ? state.path.c_str() : nullptr;
}

int KimInfoGetXMPCustomFieldsInfo(uint32_t id, sXMPCustomFieldsInfo& info) try {
  info = {};
  const std::optional<CustomField> field = CustomFieldDefinition(id);
  if (!field) return 0;
  CopyText(info.label, field->label);
  CopyText(info.prefix, field->prefix);
  CopyText(info.namespace_uri, field->namespace_uri);
  CopyText(info.property, field->property);
  CopyText(info.choices, field->choices);
  info.type = field->kind;
  info.flags = field->mandatory ? kCustomFieldMandatory : 0;
  return 1;
} catch (...) {
  return 0;
}
