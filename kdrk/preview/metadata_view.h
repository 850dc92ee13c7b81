// SPDX-License-Identifier: GPL-3.0-or-later
// The shooting data of the current photo in the converter's main window: exposure time,
// aperture, ISO speed and focal length on one line, the date and the camera model on a second,
// centred in the dialog's font over the dialog's own background.
#pragma once

#include <string>

#include "kba/kim.h"
#include "platform/ui/afx/afxwnd.h"

namespace kdrk {

// The text the view fills for a photo (the line feed is part of it).
inline constexpr wchar_t kMetadataTemplate[] =
    L"{ET#S}{F#P:\"F\"#S}{ISO#P:\"ISO \"#S}{FL#S}\n{TC#S}{CAM_CAMHWMODEL}";

class CMetadataView : public CWnd {
 public:
  CMetadataView() = default;
  CMetadataView(const CMetadataView&) = delete;
  CMetadataView& operator=(const CMetadataView&) = delete;

  // Puts the view in place of the parent's control `controlId` (which is destroyed), with the
  // same id; FALSE when there is no such control or no window could be made.
  static BOOL CreateFromPlaceholder(CMetadataView& view, CWnd* parent, UINT controlId);
  // The hidden view over `rect` of the parent's client area.
  static BOOL Create(CMetadataView& view, CWnd* parent, const RECT& rect, UINT id);
  // The data of `image` (with its metadata) taken as the photo at `path`; image 0 empties it.
  void SetImage(HIMAGE image, const wchar_t* path);
  const std::wstring& GetText() const { return text_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);

  std::wstring text_;
};

}  // namespace kdrk
