// SPDX-License-Identifier: GPL-3.0-or-later
// The wizard pages' decorative picture: a static that shows an image of an image pack, an
// item of a picture archive or one square cell of a strip that someone else owns, centred,
// optionally framed, and optionally a link that opens a web address when clicked.
#pragma once

#include "kba/kim.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxstr.h"

class CExtImageStatic : public CStatic {
 public:
  CExtImageStatic();
  ~CExtImageStatic() override;

  // Image `index` of the pack "<name>.dat" in the program's folder (".dat" always added).
  BOOL SetImageFromPack(int index, const wchar_t* name);
  // The named item of the archive of that name in the program's folder.
  BOOL SetImageFromZip(const wchar_t* item, const wchar_t* archive);
  // Shows cell `cell` of a strip of square cells that the caller keeps alive; no frame and
  // no white background.
  void SetStripCell(HIMAGE strip, int cell);
  void SetMode(BOOL frame) { frameOn = frame; }
  // The link target from the string table; the control is a link when it loads.
  BOOL SetLinkFromResource(UINT id);

  HIMAGE GetImage() const { return image; }
  BOOL IsLink() const { return link; }
  const CString& GetLinkTarget() const { return target; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void TakeImage(HIMAGE loaded);
  void Paint(HDC target);
  void OpenLink();

  HIMAGE image = 0;
  BOOL frameOn = FALSE;
  BOOL whiteBackground = TRUE;
  BOOL link = FALSE;
  BOOL borrowed = FALSE;
  int cellIndex = 0;
  HCURSOR handCursor = nullptr;
  CString target;
};
