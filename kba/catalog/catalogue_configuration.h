// SPDX-License-Identifier: GPL-3.0-or-later
// Editing the catalogue's configuration: a detached copy of the folder rules and the tokenizer
// that the preferences read and change, written back in one transaction by Commit.
#pragma once

#include <string>

#include "kba/catalog/catalogue_database.h"
#include "kba/runtime/components/orv_unknown.h"
#include "platform/com/unknown.h"

inline constexpr IID IID_IKluIndexConfig = {0xCE263B69, 0x82D7, 0x4A7E, {0xB7, 0x9F, 0x41, 0xE4, 0xBE, 0xD6, 0xA6, 0x2F}};

// Folder lists are paths each ended by a zero, with one more zero at the end; null for none.
struct IKluIndexConfig : IUnknown {
  // S_FALSE when nothing changed, S_OK after writing, E_FAIL when the file refused the change
  // (nothing of it is kept).
  virtual HRESULT Commit() = 0;
  virtual const wchar_t* GetExcludedFolders() = 0;
  virtual const wchar_t* GetIncludedFolders() = 0;
  // A copy of a list with at least one path; an empty or null list removes it. S_FALSE when
  // there was nothing to remove and nothing to set.
  virtual HRESULT SetExcludedFolders(const wchar_t* list) = 0;
  virtual HRESULT SetIncludedFolders(const wchar_t* list) = 0;
  virtual const char* GetTokenizer() = 0;
  // Keeps the caller's text, which must stay valid until Commit; S_FALSE for the current name.
  virtual HRESULT SetTokenizer(const char* name) = 0;

 protected:
  ~IKluIndexConfig() = default;
};

class CKluIndexConfig final : public COrvUnknown<IKluIndexConfig, IID_IKluIndexConfig> {
 public:
  // A copy of the index's configuration; holds a reference to the index.
  static HRESULT Create(CKluIndex& index, IKluIndexConfig** out);

  HRESULT Commit() override;
  const wchar_t* GetExcludedFolders() override { return ListOrNull(excluded_); }
  const wchar_t* GetIncludedFolders() override { return ListOrNull(included_); }
  HRESULT SetExcludedFolders(const wchar_t* list) override { return SetList(excluded_, list, excluded_changed_); }
  HRESULT SetIncludedFolders(const wchar_t* list) override { return SetList(included_, list, included_changed_); }
  const char* GetTokenizer() override { return state_.tokenizer; }
  HRESULT SetTokenizer(const char* name) override;

 private:
  explicit CKluIndexConfig(CKluIndex& index) : index_(&index) {}
  static const wchar_t* ListOrNull(const std::wstring& list) { return list.empty() ? nullptr : list.c_str(); }
  static HRESULT SetList(std::wstring& list, const wchar_t* given, bool& changed);
  void BuildLists();
  // Keeps a copy of the tokenizer name that the state points at.
  void OwnTokenizer();

  kp::ComPtr<IKluIndex> index_;
  KluIndexConfigState state_;
  std::string tokenizer_;  // the name the state points at, unless the caller set one
  std::wstring excluded_;  // double-zero list, empty for none
  std::wstring included_;
  bool excluded_changed_ = false;
  bool included_changed_ = false;
  bool tokenizer_changed_ = false;
};
