// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog in which the user composes a token template: the text being edited, a tree of
// the template engine's tokens grouped in categories (with the tokens only the caller's
// setting knows), options that add modifiers to an inserted token (prompt, letter case,
// separator, date format, lower-case names) and the text filled for a sample photo, kept up
// to date while the text changes. A chosen token replaces the text's selection. OK hands the
// text back to the caller; the options and the open categories are kept for the next time.
#pragma once

#include <array>
#include <string>

#include "kba/folder_items.h"
#include "kba/text_templates.h"
#include "klu/dialogs/exif_replace/exif_tree.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/clock.h"

// What a token item of the tree carries; categories carry nothing.
struct TokenItemData {
  // The token's name in the ANSI code page.
  char name[128];
  // The token's value is a date or time, to which the format modifiers apply.
  int formatAllowed;
  // The prompt modifier applies.
  int promptAllowed;
};

class CExifReplaceDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3086;
  static constexpr int kInsertId = 20740, kCaseId = 20741, kClearId = 20742, kFormatId = 20743,
                       kFormatNumberId = 20744, kTextId = 20745, kTreeId = 20746, kPreviewId = 20747,
                       kPromptId = 20748, kSeparatorId = 20749, kSeparatorTextId = 20750, kLowerCaseId = 20751;
  static constexpr wchar_t kRegistryKey[] = L"Dialogs\\ExifReplace";

  // kind: the caller's setting, which adds its own tokens (0: the slide show's captions).
  // selection: start in the low and end in the high 16 bits; -1 (or 0) puts the caret at the
  // end. The item (one reference held; may be null) fills the preview; the definitions text
  // goes unchanged to the template engine.
  CExifReplaceDlg(CWnd* parent, int kind, int singleLine, const wchar_t* text, IKdaItem* item, int selection,
                  const wchar_t* definitions);

  BOOL OnInitDialog() override;
  // The template after OK.
  const std::wstring& GetText() const { return text; }
  // The template filled for the sample photo; empty without one or with an empty text.
  const std::wstring& GetPreview() const { return preview; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  enum Category { kGeneral, kDetails, kBasicExif, kExtExif, kGps, kText, kCustom, kCategoryCount };

  void LoadOptions();
  void SaveOptions() const;
  void SaveCategoryStates() const;
  void FillTree();
  void AddKeywords();
  void AddToken(Category category, const std::wstring& caption, const std::wstring& name, int formatAllowed,
                int promptAllowed);
  void AddExtraTokens();
  std::wstring TokenText(const TokenItemData& token) const;
  void InsertToken();
  void OnClear();
  void OnTextChange();
  void OnSeparatorClicked();
  void OnFormatClicked();
  BOOL OnTreeDblClk();
  void UpdatePreview();
  void RestoreSelection();
  void FreeTreeItems();

  CExifTree tree;
  std::wstring text;
  std::wstring preview;
  int prompt = 1;
  int caseIndex = 0;
  int separator = 0;
  std::wstring separatorText = L", ";
  int lowerCaseNames = 0;
  int format = 0;
  int formatNumber = 0;
  kp::ComPtr<IKdaItem> previewPhoto;
  int kind;
  int showLowerCase;
  int singleLine;
  int selection;
  const wchar_t* definitions;
  // The values the caller's tokens show in the preview, and the texts they point to.
  std::array<Kda::ReplaceKeywordTable, 6> sampleTable{};
  std::array<std::wstring, 5> samplePrompts;
  SYSTEMTIME previewTime{};
  std::array<HTREEITEM, kCategoryCount> roots{};
};
