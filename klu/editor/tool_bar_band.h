// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting a rebar band to the tool bar it holds after the bar's stored layout changed: one
// routine for every rebar whose bands hold tool bars of the stored layouts (the editor's, the
// browser's and the Manager's).
#pragma once

class CKReBarCtrl;
class CExtToolBarCtrl;

// The band at the index takes the width as its minimum width and its width; its height stays.
void SetBandWidth(CKReBarCtrl& rebar, int bandIndex, int width);
// The tool bar shows its stored layout again, its stretching item reaches the bar's right edge,
// and the band becomes as wide as the bar's shown items, at least and at once. Nothing happens
// for a band index below 0 or a bar without a window.
void RefitToolBarBand(CKReBarCtrl& rebar, CExtToolBarCtrl& toolBar, int bandIndex);
