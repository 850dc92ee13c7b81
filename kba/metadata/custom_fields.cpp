// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/custom_fields.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>

#include "kba/custom_info_file.h"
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

bool IsMandatory(const std::wstring& value) { return !(value.empty() || value == L"no" || value == L"0"); }

// The field of a row, or nothing when the row lacks a known type, a prefix, a namespace or a name.
std::optional<CustomField> FieldOf(const KimCustomInfoRow& row) {
  const std::optional<int> kind = KindOf(kp::WideToUtf8(row.type));
  if (!kind || row.prefix.empty() || row.namespace_uri.empty() || row.property.empty()) return std::nullopt;
  CustomField field;
  field.label = row.label;
  field.prefix = kp::WideToUtf8(row.prefix);
  field.namespace_uri = kp::WideToUtf8(row.namespace_uri);
  field.property = kp::WideToUtf8(row.property);
  field.choices = row.choices;
  field.kind = *kind;
  field.mandatory = IsMandatory(row.mandatory);
  return field;
}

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
  std::vector<CustomField> fields = ParseCustomFields(text.str());
  for (const CustomField& field : fields) KimXMPRegisterNamespace(field.namespace_uri, field.prefix);
  return fields;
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

std::vector<CustomField> ParseCustomFields(std::string_view xml) {
  std::vector<CustomField> fields;
  for (const KimCustomInfoRow& row : KimParseCustomInfoRows(xml)) {
    if (fields.size() == static_cast<size_t>(kInfoMaxCustomFields)) break;
    if (std::optional<CustomField> field = FieldOf(row)) fields.push_back(std::move(*field));
  }
  return fields;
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
