// SPDX-License-Identifier: GPL-3.0-or-later
// The editor and vector editor module windows as the shell needs them until the editors are
// built: each records the paths it is asked to load and keeps the document facts the shell asks
// about (its file name, whether it is modified or busy, the format it saves in).
#pragma once

#include <string>

#include "klu/utils/recording_window.h"

class CKluBrowser;

// The format id under which a document is saved when it came from the RAW converter.
constexpr UINT kDevelopedImageSaveFormat = 150;

// Whether the path names a page document of the vector editor.
bool IsVectorDocument(const wchar_t* path);

class CKluEditor : public CRecordingWindow {
 public:
  CKluEditor();

  // Whether the editor loads files of the path's type.
  static bool CanLoad(const wchar_t* path);

  // Loads the path in place of the document shown, as asked by the browser `source` (or none);
  // nonzero on success.
  BOOL LoadPath(const wchar_t* path, CKluBrowser* source = nullptr);

  // Idle and without unsaved changes: the document may be replaced by another.
  BOOL IsReusable() const { return !m_bBusy && !m_bModified; }
  // Busy with an operation on its document.
  BOOL IsBusy() const { return m_bBusy; }
  void SetBusy(BOOL busy) { m_bBusy = busy; }
  BOOL IsModified() const { return m_bModified; }
  void SetModified(BOOL modified) { m_bModified = modified; }

  // The document's file name; empty for a document without one.
  const std::wstring& GetFileName() const { return m_strFileName; }
  // Names the document's file (null or empty: none); the next and previous file follow it.
  void SetFileName(const wchar_t* path) { m_strFileName = path != nullptr ? path : L""; }
  UINT GetSaveFormat() const { return m_nSaveFormat; }
  void SetSaveFormat(UINT format) { m_nSaveFormat = format; }

 private:
  std::wstring m_strFileName;
  BOOL m_bBusy = FALSE;
  BOOL m_bModified = FALSE;
  UINT m_nSaveFormat = 0;
};

class CKluVectorEditor : public CRecordingWindow {
 public:
  CKluVectorEditor();

  BOOL LoadPath(const wchar_t* path) {
    Record(path);
    m_strFileName = path != nullptr ? path : L"";
    return TRUE;
  }
  const std::wstring& GetFileName() const { return m_strFileName; }

 private:
  std::wstring m_strFileName;
};
