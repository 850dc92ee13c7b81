// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/tool_bar_band.h"

#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/bars/stored_rebar.h"
#include "klu/shell/toolbars/toolbar_layouts.h"

// Gives a rebar band the width its tool bar needs. RefitToolBarBand lays the bar out again and
// only then measures it, because the refit can change what there is to measure, and it hands the
// result to SetBandWidth.
void SetBandWidth(CKReBarCtrl& rebar, int bandIndex, int width) {
  if (bandIndex < 0) return;
  REBARBANDINFOW info = CKReBarCtrl::BandInfo(RBBIM_CHILDSIZE | RBBIM_SIZE);
  // The child size record also holds the height, which the band keeps.
  rebar.GetBandInfo(static_cast<UINT>(bandIndex), &info);
  info.cxMinChild = static_cast<UINT>(width);
  info.cx = info.cxMinChild;
  rebar.SetBandInfo(static_cast<UINT>(bandIndex), &info);
}

void RefitToolBarBand(CKReBarCtrl& rebar, CExtToolBarCtrl& toolBar, int bandIndex) {
  if (bandIndex < 0 || toolBar.GetSafeHwnd() == nullptr) return;
  theToolBarLayouts.RefitBar(&toolBar);
  SetBandWidth(rebar, bandIndex, toolBar.CalcGroupWidth(-1));
}
