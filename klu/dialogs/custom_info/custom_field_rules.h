// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the custom information editor that do not need its window: the type codes of
// its combo box and the names the file holds, the property name made from a label, the choices
// box's lines as a ";" list, the duplicate test, the checks before saving, and the folder the
// file is offered when it would be saved beside the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <kba/custom_info_file.h>

// The editor's type codes, in the order of its combo box.
enum CustomFieldType {
  kFieldText,
  kFieldTextChoices,
  kFieldDate,
  kFieldLangAlt,
  kFieldTextSeq,
  kFieldBool,
  kFieldInteger,
  kFieldReal,
  kFieldTypeCount
};

// The code of a type name (any case); unknown names are text. A text with choices is the
// choices type only where the caller knows the choices (see CodeOfRow).
CustomFieldType TypeCodeFromName(const std::wstring& name);
// The code a row shows: a text whose choices are not empty is the choices type.
CustomFieldType CodeOfRow(const KimCustomInfoRow& row);
// The name the file holds for the code.
std::wstring TypeNameFromCode(CustomFieldType code);
// The label's ASCII letters and digits.
std::wstring PropertyNameFromLabel(const std::wstring& label);
// The choices box's lines joined by ";", runs of ";" made one.
std::wstring ChoicesFromEditText(const std::wstring& text);
// The ";" list shown one choice a line.
std::wstring EditTextFromChoices(const std::wstring& choices);
// The first row other than `skip` with the same property name and namespace (any case).
std::optional<size_t> FindDuplicateField(const std::vector<KimCustomInfoRow>& rows, const std::wstring& property,
                                         const std::wstring& namespaceUri, std::optional<size_t> skip);
bool IsAsciiName(const std::wstring& name);

// What the check before saving found wrong, with the text its message is formatted with.
struct CustomFieldFault {
  enum Kind { kNamespace, kName } kind;
  std::wstring value;
};
// The first fault of the rows, in row order: a namespace that does not end in "/" or "#", a
// property name or prefix with anything but ASCII letters and digits.
std::optional<CustomFieldFault> FindRowFault(const std::vector<KimCustomInfoRow>& rows);

// Whether the path lies in the folder (which ends in a separator), compared without regard to case.
bool IsInFolder(const std::wstring& path, const std::wstring& folder);
// The file's place among the user's data: <data>/kelvo/KLU 13/custominfo.xml,
// its folders made when missing; empty when they cannot be made.
std::wstring UserDataCustomInfoPath(const std::wstring& dataFolder);
