// SPDX-License-Identifier: GPL-3.0-or-later
// The fill tool, a paint bucket: a click takes the colour under the pointer, the magic wand
// marks the pixels within the tolerance of it (those joined to the click, or every one of the
// picture) and they take the fill colour, committed at once as one undo step. With the option
// bar's eyedropper, or while Ctrl is held, a click picks the fill colour from the picture.
#pragma once

#include "klu/editor/editor_tools.h"

class CKluEditorTool_Fill : public CKluEditorToolSelecting {
 public:
  // The option bar's controls of the tool.
  static constexpr int kContiguousBox = 10183, kColourButton = 10184, kToleranceSpin = 10185, kMatchModeList = 10186;

  ~CKluEditorTool_Fill() override;
  void Activate() override;
  int SetToolCursor() override;
  void OnMouseMove(unsigned flags, const POINT* point, float pressure) override;
  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;
  int OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
  void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
  void OnModuleShow() override;
  void GetRegistrySubkey(CString& key) override { key += L"\\Fill"; }
  void LoadSettings(CString key, int useDefaults, int isLastUsed) override;
  void SaveSettings(CString key, int isLastUsed) override;

  // The option bar's values as the view passes them on.
  void SetFillColor(COLORREF colour) { colour_ = colour; }
  void SetTolerance(int tolerance) { tolerance_ = tolerance; }
  void SetContiguous(int on) { contiguous_ = on; }
  void SetMatchMode(int mode) { matchMode_ = mode; }
  void SetPickMode(int on) { pickMode_ = on; }
  COLORREF FillColor() const { return colour_; }
  int Tolerance() const { return tolerance_; }
  int Contiguous() const { return contiguous_; }
  int MatchMode() const { return matchMode_; }
  int PickMode() const { return pickMode_; }

  // Fills the area about the client point as one undo step; nothing outside the picture, or
  // outside the selection while only the joined area is filled.
  void Fill(POINT client);
  // The background's colour under the client point becomes the fill colour; nothing outside.
  void PickColour(POINT client);

 private:
  // The fill colour as the document takes it: its grey on a one-channel document.
  COLORREF ColourForDocument() const;
  // The filled copy of the background, or null when it cannot be made.
  HIMAGE FilledCopy(POINT at) const;
  void ShowColourOnBar() const;

  HCURSOR cursor_ = nullptr;
  int pickMode_ = 0;
  int controlHeld_ = 0;
  COLORREF colour_ = 0;
  int tolerance_ = 0;
  int contiguous_ = 1;
  int matchMode_ = 0;
};
