// SPDX-License-Identifier: GPL-3.0-or-later
// Editing the catalogue's configuration: a detached copy of the folder rules and the tokenizer
// that the preferences read and change, written back in one transaction by Commit.
#pragma once

#include <string>

#include "kba/catalog/catalogue_database.h"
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
