// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of a gallery template as the template's script sees them: each variable holds a
// name and its value as boolean, integer, real and text at once; the list loads each value
// from a section of the template's settings file when the variable is made, writes them all
// back, and renders them as the "var" statements the script host runs before the template.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"

class CVariable {
 public:
  enum Kind { kBool = 0, kInt = 1, kReal = 2, kText = 3 };

  CVariable() = default;
  virtual ~CVariable() = default;

  void SetBool(int b);
  void SetInt(int n);
  // The text by "%f" with a point as decimal separator.
  void SetDouble(double x);
  // The other values read from the text; "true" (any letter case) is the boolean true.
  void SetString(const std::wstring& t);

  int GetBool() const { return m_bool; }
  int GetInt() const { return m_int; }
  double GetDouble() const { return m_real; }
  const std::wstring& GetString() const { return m_text; }
  int GetKind() const { return m_kind; }
  const std::wstring& GetName() const { return m_name; }

 private:
  friend class CVariables;

  int m_kind = kBool;
  std::wstring m_name;
  int m_bool = 0;
  int m_int = 0;
  double m_real = 0;
  std::wstring m_text = L"false";
};

class CVariables {
 public:
  CVariables() = default;
  virtual ~CVariables() = default;
  CVariables(const CVariables&) = delete;
  CVariables& operator=(const CVariables&) = delete;

  // Where values are loaded from and saved to; the texts of the file are in the code page.
  void SetStore(const std::wstring& file, const std::wstring& section, UINT codePage);
  const std::wstring& GetStoreFile() const { return m_file; }
  const std::wstring& GetStoreSection() const { return m_section; }
  UINT GetStoreCodePage() const { return m_codePage; }

  // A new variable with the default, replaced by the stored value when there is one, appended
  // to the list. Names need not be unique.
  CVariable* AddBool(const std::wstring& name, int defaultValue);
  CVariable* AddInt(const std::wstring& name, int defaultValue);
  CVariable* AddDouble(const std::wstring& name, double defaultValue);
  CVariable* AddString(const std::wstring& name, const std::wstring& defaultValue);

  // Reads the variable's stored text (its current text as default) into it, keeping its kind;
  // false when nothing was read.
  bool LoadValue(CVariable& variable) const;
  // Writes every named variable into the store's section; false when a write failed.
  bool SaveAll() const;
  // One "var name = value;" line for each named variable, in list order.
  std::wstring GetScriptText() const;
  // The text of the first variable of exactly that name; empty when none.
  std::wstring GetValue(const std::wstring& name) const;
  void RemoveAll() { m_list.clear(); }

  const std::vector<std::unique_ptr<CVariable>>& GetList() const { return m_list; }

 private:
  CVariable* Add(std::unique_ptr<CVariable> variable);

  std::vector<std::unique_ptr<CVariable>> m_list;
  std::wstring m_file;
  std::wstring m_section;
  UINT m_codePage = 0;
};

// Every occurrence replaced, left to right, the search going on behind what was put in.
std::wstring ReplaceAllOf(std::wstring text, const std::wstring& from, const std::wstring& to);
// The text as the settings file stores it: quoted, "!STRING:" and the escaped text.
std::wstring StoredTextValue(const std::wstring& text);
// The text as a double-quoted script string.
std::wstring ScriptStringLiteral(const std::wstring& text);
