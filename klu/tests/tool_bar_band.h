// SPDX-License-Identifier: GPL-3.0-or-later
// The window tests' rebar band: a tool bar as the one band of a rebar, as wide as the rebar,
// with its first item group as the least width.
#pragma once

#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/bars/stored_rebar.h"

inline BOOL InsertToolBarBand(CKReBarCtrl& rebar, CExtToolBarCtrl& tools, int width, int height) {
  REBARBANDINFOW band{};
  band.cbSize = sizeof(band);
  band.fMask = RBBIM_ID | RBBIM_SIZE | RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE;
  band.fStyle = RBBS_GRIPPERALWAYS;
  band.wID = 1;
  band.hwndChild = tools.m_hWnd;
  band.cxMinChild = tools.CalcGroupWidth(1);
  band.cyMinChild = static_cast<UINT>(height);
  band.cx = static_cast<UINT>(width);
  return rebar.InsertBand(static_cast<UINT>(-1), &band);
}
