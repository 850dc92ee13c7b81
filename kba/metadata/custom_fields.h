// SPDX-License-Identifier: GPL-3.0-or-later
// The custom information fields: up to 64 user-defined XMP properties, read from the custom
// fields file (custominfo.xml) and numbered as items 109 upward in file order.
//
// The file is read by the parser of its editor (kba/custom_info_file.h). A definition needs a
// known type ("text", "date", "datetime", "langalt", "textseq", "bool", "int" or "real"), a
// prefix, a namespace and a property name, else it is skipped; a field is mandatory unless
// `mandatory` is empty, "no" or "0".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kba/kim_info.h"

struct CustomField {
  std::wstring label;
  std::string prefix;
  std::string namespace_uri;
  std::string property;
  std::wstring choices;
  int kind = kCustomFieldText;
  bool mandatory = false;
};

// The fields of a custom fields file's text, in file order (at most 64); none when the text is
// not well-formed XML.
std::vector<CustomField> ParseCustomFields(std::string_view xml);
// The definition of a field id (109 to 172) of the file read last, or nothing.
std::optional<CustomField> CustomFieldDefinition(uint32_t id);
// Where the fields file is by default: in the resources folder of the user-interface language
// (`resources_folder`, ending in a separator) when it is there, else in the program's folder.
std::wstring CustomFieldsDefaultPath(const std::wstring& resources_folder, const std::wstring& program_folder);
