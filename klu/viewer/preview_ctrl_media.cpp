// SPDX-License-Identifier: GPL-3.0-or-later
// Animations, sound and video in the preview control: until their players exist, such a record
// is refused (SetImage answers 0) and its area shows the background.
#include "klu/viewer/preview_ctrl.h"

BOOL CKluPreviewCtrl::StartAnimation() { return FALSE; }

BOOL CKluPreviewCtrl::StartFlic() { return FALSE; }

BOOL CKluPreviewCtrl::PrepareSound() { return FALSE; }

BOOL CKluPreviewCtrl::PrepareVideo() { return FALSE; }

void CKluPreviewCtrl::StopVideo() {}

void CKluPreviewCtrl::PlaceVideoWindow() {}

void CKluPreviewCtrl::OnMediaTimer(UINT_PTR) {}

void CKluPreviewCtrl::Play() {}

void CKluPreviewCtrl::Stop() {}

void CKluPreviewCtrl::PaintMedia(HDC dc, const RECT& client) { PaintPicture(dc, client, Background(), 0, FALSE); }
