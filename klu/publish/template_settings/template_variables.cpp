// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/template_settings/template_variables.h"

#include <wchar.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

#include "klu/publish/html/publish_file_utils.h"
#include "klu/utils/ini_registry.h"

namespace {

// Carries a template's settings between the settings file, the fields and the script text. A
// variable gets its name and default first, then Add reads the file over it and appends it to the
// list, so SetStore has to come before the Add calls. Saving and script rendering walk that same
// list: texts are escaped and quoted, while booleans and numbers are written afresh from their
// value.
constexpr wchar_t kStringPrefix[] = L"!STRING:";
// The length of kStringPrefix without its closing zero; LoadValue compares and cuts by it, so the
// two change together.
constexpr size_t kStringPrefixLength = 8;
constexpr DWORD kValueBuffer = 16384;

using Replacements = std::vector<std::pair<std::wstring, std::wstring>>;

// Each pair over the whole text in turn.
std::wstring ReplaceEach(std::wstring text, const Replacements& pairs) {
  for (const auto& [from, to] : pairs) text = ReplaceAllOf(std::move(text), from, to);
  return text;
}

const Replacements& FileEscapes() {
  // The backslash goes first because the later pairs put in backslashes of their own. The two
  // characters \n become \/n, which cannot be taken for an escaped line feed.
  static const Replacements pairs{{L"\\", L"\\/"}, {L"\"", L"\\\""}, {L"\t", L"\\t"}, {L"\r", L"\\r"}, {L"\n", L"\\n"}};
  return pairs;
}

const Replacements& FileUnescapes() {
  // Undoes the file escapes with the backslash last: were \/ undone first, a stored \/n would turn
  // into \n and then into a line feed.
  static const Replacements pairs{{L"\\n", L"\n"}, {L"\\r", L"\r"}, {L"\\t", L"\t"}, {L"\\\"", L"\""}, {L"\\/", L"\\"}};
  return pairs;
}

// A carriage return and line feed pair is one line break; a carriage return alone is written
// as "\r", since a raw one would end the script's string.
const Replacements& ScriptEscapes() {
  // The backslash comes first here too, and \r\n before its halves, or the pair would reach the
  // script as two escapes.
  static const Replacements pairs{{L"\\", L"\\\\"}, {L"\"", L"\\\""}, {L"\t", L"\\t"},
                                  {L"\r\n", L"\\n"}, {L"\n", L"\\n"},  {L"\r", L"\\r"}};
  return pairs;
}

int DecimalValue(const std::wstring& text) {
  // Reads the leading number and stops at the first other character: 12abc gives 12, a text
  // without digits 0.
  const long long value = wcstoll(text.c_str(), nullptr, 10);
  return static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

int TruncatedValue(double x) {
  // NaN fails both comparisons below and has no defined conversion to int, so it is caught first.
  if (std::isnan(x)) return 0;
  if (x <= INT_MIN) return INT_MIN;
  if (x >= INT_MAX) return INT_MAX;
  return static_cast<int>(x);
}

std::wstring RealText(double x) {
  // The longest %f text of a double has 317 characters: sign, 309 digits, point and six decimals.
  wchar_t text[400] = {};
  std::swprintf(text, std::size(text), L"%f", x);
  std::wstring result = text;
  for (wchar_t& c : result) {
    // The locale may make the decimal separator a comma, which neither the script nor the reading
    // back would take.
    if (c == L',') c = L'.';
  }
  return result;
}

// A boolean, integer or real in the form the settings file and the script take, made from
// the value rather than from a stored text, which could hold anything.
std::wstring NumberText(const CVariable& variable) {
  switch (variable.GetKind()) {
    case CVariable::kBool:
      return variable.GetBool() ? L"true" : L"false";
    case CVariable::kInt:
      return std::to_wstring(variable.GetInt());
    default:
      break;
  }
  const double x = variable.GetDouble();
  if (std::isnan(x)) return L"NaN";
  if (std::isinf(x)) return x > 0 ? L"Infinity" : L"-Infinity";
  return RealText(x);
}

}  // namespace

std::wstring ReplaceAllOf(std::wstring text, const std::wstring& from, const std::wstring& to) {
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::wstring StoredTextValue(const std::wstring& text) {
  return L"\"" + std::wstring(kStringPrefix) + ReplaceEach(text, FileEscapes()) + L"\"";
}

std::wstring ScriptStringLiteral(const std::wstring& text) { return L"\"" + ReplaceEach(text, ScriptEscapes()) + L"\""; }

void CVariable::SetBool(int b) {
  m_kind = kBool;
  // Kept as given while the other forms are reduced: 5 stays 5 here but gives 1, 1.0 and "true".
  m_bool = b;
  m_int = b != 0 ? 1 : 0;
  m_real = b != 0 ? 1.0 : 0.0;
  m_text = b != 0 ? L"true" : L"false";
}

void CVariable::SetInt(int n) {
  m_kind = kInt;
  m_int = n;
  m_bool = n != 0;
  m_real = n;
  m_text = std::to_wstring(n);
}

void CVariable::SetDouble(double x) {
  m_kind = kReal;
  m_bool = x != 0 || std::isnan(x);
  m_int = TruncatedValue(x);
  m_real = x;
  m_text = RealText(x);
}

void CVariable::SetString(const std::wstring& t) {
  m_kind = kText;
  // Only the word counts, so the text "1" has the integer 1 but is false.
  m_bool = wcscasecmp(t.c_str(), L"true") == 0;
  m_int = DecimalValue(t);
  m_real = ParseRealValue(t);
  m_text = t;
}

void CVariables::SetStore(const std::wstring& file, const std::wstring& section, UINT codePage) {
  m_file = file;
  m_section = section;
  m_codePage = codePage;
}

CVariable* CVariables::Add(std::unique_ptr<CVariable> variable) {
  // The list owns the variable through a pointer, so the address returned stays good while the
  // list grows, until RemoveAll.
  LoadValue(*variable);
  m_list.push_back(std::move(variable));
  return m_list.back().get();
}

CVariable* CVariables::AddBool(const std::wstring& name, int defaultValue) {
  auto variable = std::make_unique<CVariable>();
  // The name is the key LoadValue looks up and the default's text its fallback, so both are set
  // before Add.
  variable->m_name = name;
  variable->SetBool(defaultValue);
  return Add(std::move(variable));
}

CVariable* CVariables::AddInt(const std::wstring& name, int defaultValue) {
  auto variable = std::make_unique<CVariable>();
  variable->m_name = name;
  variable->SetInt(defaultValue);
  return Add(std::move(variable));
}

CVariable* CVariables::AddDouble(const std::wstring& name, double defaultValue) {
  auto variable = std::make_unique<CVariable>();
  variable->m_name = name;
  variable->SetDouble(defaultValue);
  return Add(std::move(variable));
}

CVariable* CVariables::AddString(const std::wstring& name, const std::wstring& defaultValue) {
  auto variable = std::make_unique<CVariable>();
  variable->m_name = name;
  variable->SetString(defaultValue);
  return Add(std::move(variable));
}

bool CVariables::LoadValue(CVariable& variable) const {
  std::vector<wchar_t> buffer(kValueBuffer, L'\0');
  const DWORD count = IniGetString(m_section.c_str(), variable.m_name.c_str(), variable.m_text.c_str(), buffer.data(),
                                   kValueBuffer, m_file.c_str(), m_codePage);
  // An empty stored text still counts as read, since its prefix makes it 8 characters long.
  if (count == 0) return false;
  std::wstring text(buffer.data());
  if (text.compare(0, kStringPrefixLength, kStringPrefix) == 0) text.erase(0, kStringPrefixLength);
  const int kind = variable.m_kind;
  if (kind == CVariable::kText) text = ReplaceEach(text, FileUnescapes());
  variable.SetString(text);
  // SetString has made the variable a text; its own kind is put back so that it is saved and
  // rendered as before.
  variable.m_kind = kind;
  return true;
}

bool CVariables::SaveAll() const {
  bool written = true;
  for (const auto& variable : m_list) {
    if (variable->m_name.empty()) continue;
    const std::wstring value =
        variable->m_kind == CVariable::kText ? StoredTextValue(variable->m_text) : NumberText(*variable);
    if (!IniWriteString(m_section.c_str(), variable->m_name.c_str(), value.c_str(), m_file.c_str(), m_codePage)) {
      // A failed write only marks the result; the remaining variables are still written.
      written = false;
    }
  }
  return written;
}

std::wstring CVariables::GetScriptText() const {
  std::wstring script;
  for (const auto& variable : m_list) {
    if (variable->m_name.empty()) continue;
    const std::wstring value =
        variable->m_kind == CVariable::kText ? ScriptStringLiteral(variable->m_text) : NumberText(*variable);
    // A name used twice gives two statements, so the script ends up with the later value while
    // GetValue returns the first.
    script += L"var " + variable->m_name + L" = " + value + L";\n";
  }
  return script;
}

std::wstring CVariables::GetValue(const std::wstring& name) const {
  for (const auto& variable : m_list) {
    if (variable->m_name == name) return variable->m_text;
  }
  return std::wstring();
}
