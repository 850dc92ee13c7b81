// SPDX-License-Identifier: GPL-3.0-or-later
// The custom information file ("custominfo.xml") as its editor sees it: one row of seven texts
// per definition, in file order, every definition kept whatever it holds.
//
// The file is UTF-8 with a byte-order mark and CR LF line ends: a `custompanel` element
// holding one `element` per definition with the attributes `type`, `label`, `xmp_path`,
// `xmp_ns_prefix`, `xmp_namespace` and (when not empty) `mandatory`; its choices are either
// a `choices` attribute (values joined by ";") or `choice` children with a `value` attribute.
// The support library reads the same file through the same parser into its information items.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kba/export.h"
#include "platform/win/types.h"

// The prefix and namespace of the suite's own user data: one value for the whole system.
constexpr wchar_t kKimUserDataPrefix[] = L"klv";
constexpr wchar_t kKimUserDataNamespace[] = L"http://ns.kelvo.org/xmp/userdata/1.0/";

struct KimCustomInfoRow {
  std::wstring label;
  std::wstring type;  // as read: "text", "date", "datetime", ... or any other name
  std::wstring choices;  // joined by ";"
  std::wstring property;
  std::wstring prefix;
  std::wstring namespace_uri;
  std::wstring mandatory;

  bool operator==(const KimCustomInfoRow&) const = default;
};

// The rows of a file's text: every `element` of `custompanel`, without limit. Malformed XML or
// a text without `custompanel` gives no rows.
KBA_API std::vector<KimCustomInfoRow> KimParseCustomInfoRows(std::string_view xml);

// Reads the file's rows; FALSE (rows untouched) when the file cannot be opened or read.
KBA_API BOOL KimReadCustomInfoFile(const wchar_t* path, std::vector<KimCustomInfoRow>& rows);

// The file's text for the rows: each choice cut to 63 characters, empty choices left out.
KBA_API std::string KimCustomInfoFileText(const std::vector<KimCustomInfoRow>& rows);

// Writes the rows into the file through a temporary file renamed over it, so that a failed
// write leaves the old file whole; FALSE when the file cannot be written.
KBA_API BOOL KimWriteCustomInfoFile(const wchar_t* path, const std::vector<KimCustomInfoRow>& rows);
