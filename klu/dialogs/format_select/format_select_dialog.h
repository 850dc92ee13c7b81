// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog in which a task chooses its output file format and the format's options: the
// batch filter's output format page shown alone. The caller puts its current choice into the
// public fields before DoModal and reads them back after OK; Cancel leaves them as they were.
#pragma once

#include "kba/kim_formats.h"
#include "klu/controls/dialogs/modeless_property_sheet.h"
#include "klu/filters/pages/format_pages.h"
#include "platform/ui/afx/afxdlg.h"

class CFormatSelectDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3171;
  static constexpr int kPagePlace = 21236;

  explicit CFormatSelectDlg(CWnd* parent = nullptr);
  ~CFormatSelectDlg() override;

  // 0 fixes the format: only its options can be changed.
  void SetDefaultFormat(int flag) { formatListEnabled = flag; }

  BOOL OnInitDialog() override;
  void OnOK() override;

  CModelessPropertySheet sheet;
  CFormatFilterPage page;
  int formatListEnabled = 1;
  int formatId = 100;
  tagKbaFormatInfo formatInfo{};
  int colorMode = 24;
  int palette = 0;
  int dithering = 2;
  int profileIndex = 0;
};
