// SPDX-License-Identifier: GPL-3.0-or-later
// The edit in which the user renames a file, a folder or an item of the offline media archive,
// in place or inside the rename dialog. It shows the name as the desktop shows it (known
// extensions hidden when the user hides them, ".lnk" always hidden) and hands the complete
// name to whoever reads its text. A balloon warns about names that cannot work; a name with
// "/" or NUL never enters the edit, however it comes (typed, pasted, from an input method),
// and "." or ".." reads back as no name, so no host renames to them. With quick hints on it
// learns from the names the host accepted and completes the next one typed.
#pragma once

#include <string>
#include <vector>

#include "klu/controls/themed/theme_edit.h"
#include "platform/ui/afx/afxctl.h"

struct IKdaItem;

// The balloon texts.
constexpr UINT IDS_RENAME_NAME_EXISTS = 31337;
constexpr UINT IDS_RENAME_EXTENSION_CHANGES = 31338;
constexpr UINT IDS_RENAME_BAD_CHARACTER = 31339;
constexpr UINT IDS_RENAME_QUICK_HINT = 31340;
constexpr UINT IDS_RENAME_NOT_WEB_SAFE = 31341;

// The failure of BeginRename for an empty name or a path that is neither file nor folder.
constexpr HRESULT E_RENAME_NO_ITEM = static_cast<HRESULT>(0xE0000487);

class CRenameFileEdit : public CThemeEdit {
 public:
  enum Kind { kNone = 0, kFile = 1, kFolder = 2, kArchiveItem = 3 };

  CRenameFileEdit();
  ~CRenameFileEdit() override;

  // A child edit (the thumbnail control's: its style plus WS_CHILD | WS_VISIBLE | WS_BORDER,
  // id 1028); or SubclassWindow on an existing edit.
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

  HRESULT BeginRename(IKdaItem* item);
  void SetEndOnReturn(BOOL on) { endOnReturn = on; }
  BOOL IsCancelled() const { return cancelled; }
  void MarkAccepted() { accepted = TRUE; }
  // Kinds 1 and 2: the folder part of the path followed by the complete edited name, cut to
  // the buffer; 1. 0 for a null or empty buffer, no kind, a path without folder or a name
  // that is refused ("." or ".."); E_FAIL for archive items.
  HRESULT GetNewPath(wchar_t* buffer, int size);
  void DestroyBalloon();

  BOOL PreTranslateMessage(MSG* pMsg) override;

  Kind kind() const { return static_cast<Kind>(kindValue); }
  // The text the balloon shows now (empty: hidden).
  const std::wstring& balloonText() const { return shownBalloon; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateBalloon();
  void ShowBalloon(const std::wstring& text);
  void ShowBalloonString(UINT id);
  void HideBalloon();
  void LoadHistory();
  void CommitHistory();
  void Autocomplete(const std::wstring& text);
  void ShowOneTimeHint();
  void ResetFields();
  HRESULT ReadArchiveItem(IKdaItem* item);
  HRESULT ReadFileItem(IKdaItem* item);
  static bool InWebSiteAlbum(const std::wstring& folder);
  void SetVisibleText(const std::wstring& text);
  std::wstring VisibleText();
  std::wstring CompleteText();
  void SelectBaseName();
  void ValidateName(const std::wstring& text);
  bool HasSameExtension(const std::wstring& a, const std::wstring& b) const;
  LRESULT GuardedChange(UINT message, WPARAM wParam, LPARAM lParam, bool typed);
  LRESULT OnChar(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnGetText(WPARAM size, wchar_t* buffer);

  CToolTipCtrl balloon;
  int endOnReturn = 0;
  int showExtensions = 1;
  std::wstring fullPath;
  std::wstring oldName;
  std::wstring hiddenExtension;
  std::wstring hiddenShortcut;
  int noExtensionSplit = 0;
  int extensionAlwaysShown = 0;
  int kindValue = kNone;
  int htmlSiteAlbum = 0;
  int cancelled = 0;
  int accepted = 0;
  int quickHints = 1;
  std::vector<std::wstring> history;
  std::wstring lastText;
  int completionState = 0;  // 0 idle, 1 completing, 2 suspended
  std::wstring shownBalloon;
};
