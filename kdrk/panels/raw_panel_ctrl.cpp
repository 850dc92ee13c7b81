// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/panels/raw_panel_ctrl.h"

#include <memory>

#include "kdrk/panels/base_panel_group.h"
#include "kdrk/panels/colour_shift_panel.h"
#include "kdrk/panels/detail_panels.h"
#include "kdrk/panels/exposure_panels.h"
#include "kdrk/panels/output_panels.h"
#include "kdrk/panels/tone_panels.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_slider.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace kdrk {
namespace {

constexpr wchar_t kClassName[] = L"KDA_WND_EXTPANELCTRL";

// Gives each panel class a plain function of the same type, which a table row can hold as a
// pointer. The caller owns the new panel.
template <typename Panel>
CBasePanelGroup* Make() {
  return new Panel();
}

// One class serves both the highlights and the shadows panel. Its constructor needs an argument,
// which Make cannot pass, hence these two functions.
CBasePanelGroup* MakeHighlights() { return new CHDRPanelGroup(TRUE); }
CBasePanelGroup* MakeShadows() { return new CHDRPanelGroup(FALSE); }

// The panels in the column's order: registry sub-key under "SidePanel\Kdrk", title, whether the
// header shows the group check box and the reset button, and the class.
struct PanelRow {
  const wchar_t* key;
  UINT title;
  BOOL has_check, has_reset;
  // Called by CreatePanels for a slot that is still empty.
  CBasePanelGroup* (*make)();
};

// The row number is also the index into panels_, so moving a row moves the panel. The array size
// is fixed by kPanelCount: one row too many does not compile, but a missing row would leave a null
// make that CreatePanels calls. A new panel therefore needs both changes.
constexpr PanelRow kPanels[kPanelCount] = {
    {L"\\Exposure", 31240, TRUE, TRUE, Make<CExposurePanelGroup>},
    {L"\\WB", 31252, TRUE, TRUE, Make<CWhiteBalancePanelGroup>},
    {L"\\Sharpness", 31248, TRUE, TRUE, Make<CSharpnessPanelGroup>},
    {L"\\ToneCurve", 31249, TRUE, TRUE, Make<CToneCurvePanelGroup>},
    {L"\\Color", 31236, TRUE, TRUE, Make<CColorPanelGroup>},
    {L"\\NoiseReduction", 31245, TRUE, TRUE, Make<CNoisePanelGroup>},
    {L"\\Transform", 31250, FALSE, TRUE, Make<CTransformPanelGroup>},
    {L"\\Vignetting", 31251, TRUE, TRUE, Make<CVignettingCorrectionPanelGroup>},
    {L"\\HDRLights", 31243, TRUE, TRUE, MakeHighlights},
    {L"\\HDRShadows", 31244, TRUE, TRUE, MakeShadows},
    {L"\\ColorShift", 31237, TRUE, TRUE, Make<CColorShiftPanelGroup>},
    {L"\\Grayscale", 31242, TRUE, TRUE, Make<CGrayScalePanelGroup>},
    {L"\\Conversion", 31238, FALSE, TRUE, Make<CConversionPanelGroup>},
    {L"\\Profile", 31239, TRUE, TRUE, Make<CDCPPanelGroup>},
    {L"\\GSInfo", 31330, FALSE, FALSE, Make<CGlobalSettingsInfoPanelGroup>},
    {L"\\Resize", 31246, FALSE, TRUE, Make<CResizePanelGroup>},
    {L"\\FileOp", 31241, FALSE, TRUE, Make<CFileopPanelGroup>},
};

constexpr wchar_t kPanelKey[] = L"SidePanel\\Kdrk";

}  // namespace

// One pixel on each side, the room for the line that PaintFrame draws.
CRawPanelCtrl::CRawPanelCtrl() { rcNcMargin = RECT{1, 1, 1, 1}; }

BOOL CRawPanelCtrl::Create(CWnd* parent, const RECT& rect, UINT id) { return CExtPanelCtrl::Create(parent, rect, id); }

// May be called again: panels that exist are skipped, and those whose creation failed get another
// try. Existing panels are not created anew with the settings passed, though later refreshes hand
// them the new record.
void CRawPanelCtrl::CreatePanels(CParamLib* settings) {
  settings_ = settings;
  for (int i = 0; i < kPanelCount; ++i) {
    const PanelRow& row = kPanels[i];
    if (panels_[static_cast<size_t>(i)]) continue;
    std::unique_ptr<CBasePanelGroup> panel(row.make());
    // The row's key brings its own backslash, so the second panel gets "SidePanel\Kdrk\WB".
    const std::wstring key = std::wstring(kPanelKey) + row.key;
    // On failure the unique_ptr deletes the panel and its slot stays null, which is why the loops
    // below test each pointer.
    if (!panel->Create(this, settings, row.title, key.c_str(), row.has_check, row.has_reset)) continue;
    // The list deletes the panels it holds.
    panels_[static_cast<size_t>(i)] = panel.release();
  }
  LayoutPanels();
}

// Raises the panel's suppress count while the call updates it, which marks the changes as coming
// from the settings and not from the user. Being a count, it stays above zero until the outermost
// of several nested refreshes ends.
template <typename Call>
void CRawPanelCtrl::Refresh(Call call) {
  for (CBasePanelGroup* panel : panels_) {
    if (!panel) continue;
    ++panel->suppress;
    call(*panel);
    --panel->suppress;
  }
}

void CRawPanelCtrl::OnParamChanged(UINT id) {
  // settings_ is null until CreatePanels has run; notifications that arrive earlier are dropped,
  // here and in the methods below.
  if (!settings_) return;
  Refresh([&](CBasePanelGroup& panel) { panel.OnSettingChanged(settings_, id); });
}

// Goes to the panels directly and not through Refresh, so suppress is not raised while they handle
// it.
void CRawPanelCtrl::OnToolState(UINT code, int value) {
  if (!settings_) return;
  for (CBasePanelGroup* panel : panels_) {
    if (panel) panel->OnToolState(settings_, code, value);
  }
}

void CRawPanelCtrl::Reload(int flags) {
  if (!settings_) return;
  Refresh([&](CBasePanelGroup& panel) { panel.LoadFromSettings(settings_, flags); });
}

void CRawPanelCtrl::OnImageDeveloped(HIMAGE image) {
  if (!settings_) return;
  Refresh([&](CBasePanelGroup& panel) { panel.OnImageDeveloped(image); });
}

void CRawPanelCtrl::FlushPendingChanges() {
  // The qualifier is needed: inside this method the unqualified name finds the member, which takes
  // no argument and hides the free function.
  for (CBasePanelGroup* panel : panels_) kdrk::FlushPendingChanges(panel);
}

void CRawPanelCtrl::SetSliderDelay(UINT milliseconds) {
  for (CBasePanelGroup* panel : panels_) {
    if (!panel) continue;
    for (int i = 0; i < panel->GetItemCount(); ++i) {
      // The cast gives null for other controls and for items without one, so these are passed
      // over. Sliders created after this call are not affected.
      if (auto* slider = dynamic_cast<CThemeSlider*>(panel->GetItem(i)->pControl)) slider->delay = milliseconds;
    }
  }
}

// The scroll position is reset before the layout, since an offset from a longer list could leave a
// shorter one out of view. The filter may be set before the window exists; the redraw is then left
// out.
void CRawPanelCtrl::SetTabFilter(int filter) {
  nGroupFilter = filter;
  nScrollPos = 0;
  LayoutPanels();
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Repaints the header only, and nothing if the panel is not shown at the moment.
void CRawPanelCtrl::RedrawPanel(int panel) {
  if (IsPanelShown(panel)) RedrawHeader(panel);
}

void CRawPanelCtrl::PaintFrame() {
  const HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return;
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  // A window DC has its origin at the window's corner and not the screen's, so only the size is
  // taken over: a window from 300 to 560 gives a frame from 0 to 260.
  const RECT frame{0, 0, window.right - window.left, window.bottom - window.top};
  const COLORREF dark = theThemeManager.GetColorScheme(bUseScheme)->clrDarkShadow;
  // The same colour for both edges makes a flat line instead of a raised or sunken one.
  Draw3DFrame(dc, frame, dark, dark);
  ::ReleaseDC(m_hWnd, dc);
}

LRESULT CRawPanelCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The message ends here, so default processing does not draw its own border over the frame.
  if (message == WM_NCPAINT) {
    PaintFrame();
    return 0;
  }
  return CExtPanelCtrl::WindowProc(message, wParam, lParam);
}

CRawPanelMaster::CRawPanelMaster() {
  // The window class must be registered before Create uses its name, and the constructor makes
  // sure of that.
  RegisterControlClass(kClassName, CS_BYTEALIGNWINDOW | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

// The tabs come first, the panels fill the rest below, and the two are linked once both exist. On
// failure the windows made up to that point are left standing, so a FALSE result does not mean
// that m_hWnd is null.
BOOL CRawPanelMaster::Create(CWnd* parent, const RECT& rect, UINT id) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (!CreateEx(0, kClassName, L"CRawPanelMaster", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left, rect.top, width,
                height, parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)))) {
    return FALSE;
  }
  if (!tabs_.Create(this, RECT{0, 0, width, kTabStripHeight})) return FALSE;
  // A RECT takes the bottom edge, hence the full height here, while MoveWindow in Place takes a
  // size and needs the strip's height subtracted.
  if (!panels_.Create(this, RECT{0, kTabStripHeight, width, height}, 1)) return FALSE;
  tabs_.SetPanelList(&panels_);
  return TRUE;
}

void CRawPanelMaster::Place(int width, int height) {
  // Creating the master window already sends WM_SIZE, before either child exists, so both handles
  // are tested.
  if (tabs_.m_hWnd) tabs_.MoveWindow(0, 0, width, kTabStripHeight, TRUE);
  // In a window lower than the tab strip the difference would be negative; the panel list then
  // gets height 0.
  if (panels_.m_hWnd) panels_.MoveWindow(0, kTabStripHeight, width, std::max(0, height - kTabStripHeight), TRUE);
}

LRESULT CRawPanelMaster::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_SIZE carries the client width in the low word and the height in the high word.
  if (message == WM_SIZE) Place(LOWORD(lParam), HIWORD(lParam));
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace kdrk
