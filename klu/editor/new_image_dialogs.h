// SPDX-License-Identifier: GPL-3.0-or-later
// The small dialogs the editor asks before a command runs: the size, depth and colour of a new
// image (or a new image from the clipboard's picture), the grid of a new morphing mesh, and how a
// selection loaded from a picture file is combined and placed. Each opens with its stored values
// and stores them on OK only.
#pragma once

#include "klu/controls/color_buttons.h"
#include "klu/controls/corner_control.h"
#include "klu/controls/themed/theme_spin.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"

class CEditorNewDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3079;
  static constexpr int kWidthSpin = 20659;
  static constexpr int kHeightSpin = 20655;
  static constexpr int kDepthGroup = 20656;
  static constexpr int kDeepRadio = 20657;
  static constexpr int kColourButton = 20652;
  static constexpr int kSizeText = 20658;
  static constexpr int kClipboardSize = 20653;
  // Also the dialog's answer: make the new image from the clipboard.
  static constexpr int kFromClipboard = 20654;
  static constexpr int kMaxSide = 32000;

  explicit CEditorNewDlg(CWnd* parent);

  BOOL OnInitDialog() override;
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  // 0: 8 bits per channel, 1: 16 bits per channel.
  int GetColorDepth() const { return m_nColorDepth; }
  COLORREF GetColor() const { return m_color; }
  // The bytes the new image takes: three or six a pixel.
  static long long ImageBytes(int width, int height, int colorDepth);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  void ReadClipboard();
  void RefreshSizeText();

  int m_nWidth, m_nHeight, m_nColorDepth;
  COLORREF m_color;
  CThemeSpin m_widthSpin, m_heightSpin;
  CButtonColor m_colourButton;
  CString m_sizeTemplate;
  int m_nClipboardWidth = 0, m_nClipboardHeight = 0;
  bool m_bClipboardPicture = false;
  bool m_bInitialised = false;
};

class CMeshToolNewDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3228;
  static constexpr int kColumnsSpin = 3229;
  static constexpr int kRowsSpin = 3230;
  static constexpr int kMaxCount = 15;

  explicit CMeshToolNewDlg(CWnd* parent);

  BOOL OnInitDialog() override;
  int GetXCount() const { return m_nXCount; }
  int GetYCount() const { return m_nYCount; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

 private:
  int m_nXCount, m_nYCount;
  CThemeSpin m_xSpin, m_ySpin;
};

class CDlgSelectionLoad : public CDialog {
 public:
  static constexpr UINT kTemplate = 3303;
  static constexpr int kModeGroup = 22254;
  static constexpr int kInvertCheck = 22251;
  static constexpr int kAdjustCombo = 22250;
  static constexpr int kPlacementPicker = 22257;

  explicit CDlgSelectionLoad(CWnd* parent);

  BOOL OnInitDialog() override;
  // The choices after OK; a mode outside 0..3 leaves the caller's mode as it was.
  void GetValues(int* mode, bool* invert, int* adjust, int* placement) const;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

 private:
  int m_nMode, m_nAdjust, m_nPlacement;
  BOOL m_bInvert;
  CComboBox m_adjust;
  CCornerControl m_placement;
};
