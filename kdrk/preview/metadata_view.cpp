// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/preview/metadata_view.h"

#include <vector>

#include "kba/direct_items.h"
#include "kba/text_templates.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/user.h"

namespace kdrk {

namespace {

// Shows a photo's shooting data as text. SetImage expands the template once and keeps just the
// resulting string, so painting needs neither the image nor its path. Paint puts the parent's
// background and the text together in a memory bitmap and copies it over in one go; together with
// the unanswered erase this avoids flicker.
constexpr wchar_t kClassName[] = L"Kdrk_WND_METADATAVIEW";
constexpr size_t kTextCapacity = 1024;

}  // namespace

BOOL CMetadataView::CreateFromPlaceholder(CMetadataView& view, CWnd* parent, UINT controlId) {
  RECT rect{};
  if (!parent || !TakePlaceholder(parent->m_hWnd, controlId, &rect)) return FALSE;
  return Create(view, parent, rect, controlId);
}

BOOL CMetadataView::Create(CMetadataView& view, CWnd* parent, const RECT& rect, UINT id) {
  return CreateControlWindow(view, kClassName, CS_SAVEBITS, WS_CHILD, rect, parent, id);
}

void CMetadataView::SetImage(HIMAGE image, const wchar_t* path) {
  // Cleared first, so that without an image, or when no item can be made, the old photo's data
  // does not stay on view.
  text_.clear();
  if (image) {
    if (IKdaItem* item = KdaCreateDirectKdaItem(image, path)) {
      // Filled with zeros, so the buffer reads as an empty string if nothing is written to it.
      std::vector<wchar_t> output(kTextCapacity, L'\0');
      const wchar_t* sources[] = {kMetadataTemplate};
      wchar_t* outputs[] = {output.data()};
      const size_t capacities[] = {kTextCapacity};
      Kda::ReplaceExifInStringsW(item, 1, sources, outputs, capacities, 0, nullptr, 0, 1, nullptr);
      text_ = output.data();
      item->Release();
    }
  }
  // Before the window exists the text is just kept, and the first paint shows it.
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CMetadataView::Paint(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const HDC memory = CreateCompatibleDC(dc);
  // Made from `dc`, not from `memory`: a new memory DC holds a monochrome bitmap, and a bitmap
  // compatible with it would have no colours.
  const HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  const HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  PaintParentBackground(m_hWnd, memory);
  if (!text_.empty()) {
    RECT inner{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
    const HGDIOBJ oldFont = SelectObject(memory, theThemeManager.GetDialogFont());
    // Without DT_SINGLELINE the template's line feed starts a second line, and each line is
    // centred by itself.
    DrawTextW(memory, text_.c_str(), static_cast<int>(text_.size()), &inner, DT_CENTER);
    SelectObject(memory, oldFont);
  }
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

LRESULT CMetadataView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  if (message == WM_ERASEBKGND) return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace kdrk
