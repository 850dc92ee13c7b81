// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/bars/stored_rebar.h"

#include <cwchar>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/draw.h"
#include "platform/ui/user.h"
#include "platform/win/registry.h"

namespace {

// Only the loading side passes these limits; SaveBands writes the count and the values as the
// control reports them.
constexpr int kMaxStoredBands = 50;
constexpr int kMaxStoredValue = 65535;

// One band as stored. Its place in the vector is its place in the rebar, and the id is what ties
// it to a live band.
struct BandLayout {
  int id = 0;
  int cx = 0;
  BOOL lineBreak = FALSE;
  BOOL hidden = FALSE;
};

// "ID_0", "cx_3" and so on: the value name of one band's field.
std::wstring BandValueName(const wchar_t* field, int position) {
  // Sixteen characters hold any int: the underscore, at most ten digits with a sign, and the
  // terminator make 13.
  wchar_t suffix[16];
  std::swprintf(suffix, 16, L"_%i", position);
  return std::wstring(field) + suffix;
}

// The stored bands in their order, read in one batch; empty when none are stored.
std::vector<BandLayout> LoadBandLayouts(const wchar_t* key) {
  // The batch has to stay a named local: it spans every read below and ends when the function
  // returns.
  const kp::RegistryBatch batch(HKEY_CURRENT_USER, kp::RegistryBatch::Kind::kRead);
  const int count = KbaLoadRegIntW(key, L"BandCount", 0, 0, kMaxStoredBands, 0);
  std::vector<BandLayout> bands(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    BandLayout& band = bands[static_cast<size_t>(i)];
    band.id = KbaLoadRegIntW(key, BandValueName(L"ID", i).c_str(), 0, 0, kMaxStoredValue, 0);
    band.cx = KbaLoadRegIntW(key, BandValueName(L"cx", i).c_str(), 0, 0, kMaxStoredValue, 0);
    band.lineBreak = KbaLoadRegBOOLW(key, BandValueName(L"BreakLine", i).c_str(), FALSE, 0);
    band.hidden = KbaLoadRegBOOLW(key, BandValueName(L"Hidden", i).c_str(), FALSE, 0);
  }
  return bands;
}

// Saving and restoring share this mask. RBBIM_STYLE brings the break and hidden flags, RBBIM_SIZE
// the width cx, and RBBIM_ID the wID.
REBARBANDINFOW LayoutInfo() { return CKReBarCtrl::BandInfo(RBBIM_STYLE | RBBIM_SIZE | RBBIM_ID); }

}  // namespace

// The control tells the structure's version by cbSize, so it must be set before any band message.
// The other fields start at zero.
REBARBANDINFOW CKReBarCtrl::BandInfo(UINT mask) {
  REBARBANDINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = mask;
  return info;
}

int CKReBarCtrl::BandIndex(UINT bandId) const {
  if (m_hWnd == nullptr) return -1;
  return static_cast<int>(::SendMessageW(m_hWnd, RB_IDTOINDEX, bandId, 0));
}

// Takes the result of BandIndex unchecked, so an unknown id ends here as not shown. A failed query
// counts as not shown too.
bool CKReBarCtrl::IsBandShownAt(int index) const {
  if (index < 0) return false;
  REBARBANDINFOW info = BandInfo(RBBIM_STYLE);
  if (!GetBandInfo(static_cast<UINT>(index), &info)) return false;
  return (info.fStyle & RBBS_HIDDEN) == 0;
}

void CKReBarCtrl::Redraw() {
  if (m_hWnd == nullptr) return;
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

BOOL CKReBarCtrl::Create(const RECT& rect, CWnd* parent, UINT id) {
  return CReBarCtrl::Create(kStoredRebarStyle, rect, parent, id);
}

// Writes the bands in their present order, numbered from 0. When there are fewer than last time,
// say 2 after 4, the values ending in _2 and _3 stay in the key, but LoadBandLayouts reads only
// below BandCount.
void CKReBarCtrl::SaveBands() {
  const int count = static_cast<int>(GetBandCount());
  const wchar_t* key = registryKey.GetString();
  KbaSaveRegIntW(key, L"BandCount", count, 0);
  for (int i = 0; i < count; ++i) {
    REBARBANDINFOW info = LayoutInfo();
    GetBandInfo(static_cast<UINT>(i), &info);
    KbaSaveRegIntW(key, BandValueName(L"ID", i).c_str(), static_cast<int>(info.wID), 0);
    KbaSaveRegIntW(key, BandValueName(L"cx", i).c_str(), static_cast<int>(info.cx), 0);
    KbaSaveRegBOOLW(key, BandValueName(L"BreakLine", i).c_str(), (info.fStyle & RBBS_BREAK) != 0, 0);
    KbaSaveRegBOOLW(key, BandValueName(L"Hidden", i).c_str(), (info.fStyle & RBBS_HIDDEN) != 0, 0);
  }
}

// Moves each stored band in turn to the next free place from the front. With live bands 1, 2, 3
// and stored ids 3, 9, 1, band 3 goes to place 0, 9 is skipped, 1 goes to place 1, and band 2,
// which was not stored, is left behind them.
void CKReBarCtrl::RestoreBands(int requiredId) {
  const std::vector<BandLayout> bands = LoadBandLayouts(registryKey.GetString());
  if (bands.empty()) return;
  if (requiredId != -1) {
    bool found = false;
    for (const BandLayout& band : bands) found = found || band.id == requiredId;
    if (!found) return;  // saved before that band existed
  }
  // A stored id this rebar does not have (a band that no longer exists, or one of another rebar
  // that shares the key) is skipped: its width and break go to no band of this one.
  UINT position = 0;
  for (const BandLayout& band : bands) {
    // Looked up anew on each turn, because every MoveBand shifts the indexes of other bands.
    const int index = IDToIndex(static_cast<UINT>(band.id));
    if (index < 0) continue;
    MoveBand(static_cast<UINT>(index), position);
    // Read at position, not at index: the band has just moved there. The style is read first so
    // that only its break bit changes.
    REBARBANDINFOW info = LayoutInfo();
    if (!GetBandInfo(position, &info)) continue;
    info.cx = static_cast<UINT>(band.cx);
    info.fStyle = band.lineBreak ? info.fStyle | RBBS_BREAK : info.fStyle & ~RBBS_BREAK;
    SetBandInfo(position, &info);
    ++position;
  }
}

// WM_PAINT and WM_ERASEBKGND both decide by this and must agree. Otherwise the control would paint
// over the drawn face, or its own painting would be dropped with nothing in its place.
bool CKReBarCtrl::DrawsOwnFace() const {
  return theThemeManager.GetScheme(useScheme) != 0 || theThemeManager.GetToolBarBackground() != 0;
}

void CKReBarCtrl::EraseBackground(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(useScheme);
  // The background covers the whole client area, so it must come before the frames and grippers of
  // the bands.
  theThemeManager.DrawRebarBackground(dc, m_hWnd, client, useScheme);
  const int count = static_cast<int>(GetBandCount());
  for (int i = 0; i < count; ++i) {
    if (!IsBandShownAt(i)) continue;
    RECT band{}, borders{};
    GetRect(static_cast<UINT>(i), &band);
    GetBandBorders(static_cast<UINT>(i), &borders);
    // Widens the band's rectangle to the edges to be framed. A band from 2 to 100 is framed from 0
    // to 103, one starting at 104 from 103.
    band.top -= borders.top;
    band.bottom += borders.bottom;
    band.right += 3;
    band.left = band.left == 2 ? 0 : band.left - 1;
    Draw3DFrame(dc, band, scheme.clrHighlight, scheme.clrShadow);
    const RECT gripper{band.left + 2, band.top, band.left + 2 + theThemeManager.GetRebarGripperWidth(dc, m_hWnd, useScheme),
                       band.bottom};
    theThemeManager.DrawRebarGripper(dc, m_hWnd, gripper, useScheme);
  }
}

LRESULT CKReBarCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Saved before the base class handles the message, while the control still has its bands to
    // report.
    case WM_DESTROY:
      SaveBands();
      break;
    case WM_PAINT: {
      if (!DrawsOwnFace()) break;
      // The face is drawn by the erase; painting only ends the update, frame included, so
      // that no further WM_PAINT comes.
      PAINTSTRUCT paint{};
      ::BeginPaint(m_hWnd, &paint);
      ::EndPaint(m_hWnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      if (DrawsOwnFace()) {
        EraseBackground(dc);
      } else {
        // The face the control paints, also for the bars in its bands that draw their parent's
        // background through this erase.
        FillSolidRect(dc, client, ::GetSysColor(COLOR_BTNFACE));
      }
      // Drawn last, over either face, so that the outer edge stays visible. Returning 1 reports
      // the background as erased.
      const ColorScheme& scheme = *theThemeManager.GetColorScheme(useScheme);
      Draw3DFrame(dc, client, scheme.clrHighlight, scheme.clrShadow);
      return 1;
    }
    default:
      break;
  }
  return CReBarCtrl::WindowProc(message, wParam, lParam);
}
