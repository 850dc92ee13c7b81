// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog in which the user composes a token template: the text being edited, a tree of
// the template engine's tokens grouped in categories (with the tokens only the caller's
// setting knows), and the text filled for a sample photo, kept up to date while the text
// changes. A chosen token replaces the text's selection. OK hands the text back to the caller.
#pragma once

#include <array>
#include <deque>
#include <string>

#include "kba/folder_items.h"
#include "kba/text_templates.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxtree.h"
#include "platform/win/clock.h"

class CExifReplaceDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3086;
  static constexpr int kInsertId = 20740, kClearId = 20742, kTextId = 20745, kTreeId = 20746, kPreviewId = 20747;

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
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  enum Category { kGeneral, kDetails, kBasicExif, kExtExif, kGps, kText, kCustom, kCategoryCount };

  void FillTree();
  void AddToken(Category category, const std::wstring& caption, const std::wstring& name);
  void AddExtraTokens();
  void InsertToken();
  void OnClear();
  void OnTextChange();
  void UpdatePreview();
  void RestoreSelection();

  CTreeCtrl tree;
  std::wstring text;
  std::wstring preview;
  kp::ComPtr<IKdaItem> previewPhoto;
  int kind;
  int singleLine;
  int selection;
  const wchar_t* definitions;
  // The values the caller's tokens show in the preview, and the texts they point to.
  std::array<Kda::ReplaceKeywordTable, 6> sampleTable{};
  std::array<std::wstring, 5> samplePrompts;
  SYSTEMTIME previewTime{};
  // The token names the tree's items carry (item data: index + 1; categories carry 0).
  std::deque<std::wstring> tokenNames;
  std::array<HTREEITEM, kCategoryCount> roots{};
};
