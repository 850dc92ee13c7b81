// SPDX-License-Identifier: GPL-3.0-or-later
// The setting page of the text element: the text template with its token button, font, size,
// style and alignment toggles, colours picked from the preview, opacity, rotation, line height
// and the position with an offset in pixels or in percent of the image. Switching the unit
// converts the size and offsets for the current image; typing commits 100 ms after the last
// keystroke.
#pragma once

#include <array>
#include <string>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/fonts/font_combo.h"
#include "klu/filters/pages/picking_buttons_page.h"

// A table page whose corner pickers edit stored position codes (0 centre, 1 to 3 the top row,
// 4 to 6 the bottom row, 7 left, 8 right): the fields hold the picker's cell, the element the code.
// The table gives the rows' starting values as codes. Nothing is committed while the page is
// busy creating its controls.
class CPositionPage : public CPickingButtonsPage {
 public:
  explicit CPositionPage(const SimplePageTable& table);
  void CommitToElement(int immediate) override;

 protected:
  void AdaptAfterLoad(CFilterQueue* queue, int position, int defaults, int fit) override;
  int StoredInt(size_t row) const override;

  BOOL busy_ = FALSE;

 private:
  bool IsPicker(size_t row) const;
};

class CTextFilterPage : public CPositionPage {
 public:
  static constexpr UINT kTemplate = 3060;
  static constexpr int kTextId = 20451, kTokenId = 20441, kFontId = 20444, kUnitId = 20445, kSizeId = 20452,
                       kOffsetXId = 20448, kOffsetYId = 20449, kBoldId = 20437, kItalicId = 20439,
                       kUnderlineId = 20442, kLeftId = 20434, kCentreId = 20433, kRightId = 20435;
  static constexpr UINT kTypingTimer = 13;
  static constexpr UINT kTypingDelay = 100;
  static constexpr size_t kFaceLength = 31;

  CTextFilterPage();
  ~CTextFilterPage() override;

  BOOL OnInitDialog() override;
  void OnSourceImage(HIMAGE source, HIMAGE, HIMAGE, const wchar_t* path) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void AdaptAfterLoad(CFilterQueue* queue, int position, int defaults, int fit) override;
  void OnOwnCommand(UINT id, int code) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The size and offset spin edits' ranges, steps and formats for the current unit.
  void ApplyUnitSpins();
  void OnUnitChange();
  void ConvertForUnit(int percent);
  void RestartTypingTimer();
  void StopTypingTimer();
  void OnTypingPaused();
  void OnToggle(const wchar_t* key);
  void OnAlign(int alignment);
  void OnToken();
  void ExchangeFont(CDataExchange* pDX);
  // The list entry equal to the face name, or -1.
  int FontEntryOf(const CString& face) const;
  void ExchangeToggles(CDataExchange* pDX);

  CFontCombo fontCombo_;
  CKBitmapButton tokenButton_;
  std::array<CKBitmapButton, 6> toggles_;
  std::wstring sourcePath_;
  int imageWidth_ = 0, imageHeight_ = 0;
  UINT_PTR typingTimer_ = 0;
};

CFilterPage2* CreateTextFilterPage();
