// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's binding to the viewer, its settings, what it does when the cache changes
// the shown entry, and its keyboard and mouse.
#include "klu/viewer/slide_show_wnd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/shell/options/options_record.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/path_helpers.h"
#include "klu/viewer/preview_tools.h"
#include "klu/viewer/slide_show_captions.h"
#include "klu/viewer/slide_show_transition.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/gdi/dc.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

constexpr int kContextMenu = 2034;
// Menu items the viewer face leaves out, the one the slide show face leaves out, and the run
// and pause commands (a playing show offers no run, a paused one no pause).
constexpr UINT kLeftOutByViewer[] = {10647, 10625, 10628};
// One menu resource serves both faces, and ShowContextMenu deletes the items that do not fit the
// current one.
constexpr UINT kLeftOutBySlideShow = 10646;
constexpr UINT kRunCommand = 10645;
constexpr UINT kPauseCommand = 10640;
// ApplySettings turns the transition effects off below this depth: an 8-bit screen loses them,
// while one of exactly 16 bits keeps them.
constexpr int kShallowScreenBits = 16;

// The high bit of GetKeyState means down. The state belongs to the message being handled, not to
// the moment of the call, so a modifier released since the key press still counts.
bool Held(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// The macros sign-extend each half, which matters because a captured mouse can report points left
// of or above the client area: a low word of 0xFFFF becomes -1, where LOWORD would give 65535.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

bool AnyEffect(const SlideShowSettings& settings) {
  for (BOOL on : settings.Effect) {
    if (on) return true;
  }
  return false;
}

// Measures the whole screen's device context, not that of this window, so it works before any
// window exists.
int ScreenBitsPerPixel() {
  HDC screen = ::GetDC(nullptr);
  const int bits = ::GetDeviceCaps(screen, BITSPIXEL);
  ::ReleaseDC(nullptr, screen);
  return bits;
}

// The files of a double-zero list that exist, as a double-zero list (empty when none).
std::wstring ExistingFiles(const wchar_t* list) {
  std::wstring kept;
  // Each step skips one name and its terminator, and the empty name that closes the list ends the
  // loop. From "a\0b\0\0" with b missing, the result is "a\0\0". A null list gives an empty
  // string.
  for (const wchar_t* file = list; file && *file; file += wcslen(file) + 1) {
    if (FileExists(file)) kept.append(file).push_back(L'\0');
  }
  if (!kept.empty()) kept.push_back(L'\0');
  return kept;
}

}  // namespace

CKluSlideShow::CKluSlideShow(BOOL slideShow) : slideShowFace(slideShow) {
  previewCtrl.SetFitQuality(1);
  // Each face has its own key, so that what the control keeps there for the slide show does not
  // mix with the viewer's.
  previewCtrl.SetRegistryKey(slideShowFace ? L"Histogram\\Slideshow" : L"Histogram\\Viewer");
  previewCtrl.EnableZoom(TRUE);
}

// The window goes while the whole show still exists, so that its own WM_DESTROY runs.
CKluSlideShow::~CKluSlideShow() {
  if (m_hWnd) DestroyWindow();
  // OnDestroy has already deleted the transition and set the pointer to null if the window was
  // torn down, which makes this a no-op. It matters for an object whose window did not go through
  // OnDestroy.
  delete transition;
}

BOOL CKluSlideShow::Create(CWnd* parent, const RECT& rect, UINT id) {
  return CKluPreviewRenderingBase::Create(kClassName, WS_CHILD, rect, parent, id);
}

// Only the picture is needed: a bar or a panel that cannot be made is left out.
BOOL CKluSlideShow::OnCreate() {
  // Failure of the base is the one failure that stops creation; the results of the calls below are
  // ignored, which is why later code tests the m_hWnd of a bar or panel before using it.
  if (!CKluPreviewRenderingBase::OnCreate()) return FALSE;
  const RECT empty{};
  footerBar.SetMode(TRUE);
  headerBar.Create(nullptr, nullptr, WS_CHILD, empty, this, 0);
  footerBar.Create(nullptr, nullptr, WS_CHILD, empty, this, 0);
  infoPanel.CreatePanel(this);
  previewCtrl.SetMouseTarget(m_hWnd);
  previewCtrl.SetRepaintOnClear(FALSE);
  previewCtrl.SetKeepHistogram(TRUE);
  return TRUE;
}

void CKluSlideShow::OnDestroy() {
  // Cleared first, so that code reached during the teardown below finds no current list node.
  current = nullptr;
  if (settings) {
    if (playImageSound) ReleaseMediaPlayer(&imageSoundPlayer);
    if (playMusic) ReleaseMediaPlayer(&musicPlayer);
  }
  previewCtrl.SetMouseTarget(nullptr);
  if (infoPanel.m_hWnd) infoPanel.DestroyWindow();
  if (headerBar.m_hWnd) headerBar.DestroyWindow();
  if (footerBar.m_hWnd) footerBar.DestroyWindow();
  DestroyThumbStrip();
  // The control lets go of the transition before it is destroyed and deleted; in the other order
  // the control would hold a dangling pointer.
  if (transition) {
    previewCtrl.SetTransition(nullptr);
    transition->Destroy();
    delete std::exchange(transition, nullptr);
  }
  SetCursorShown(TRUE);
  if (settings) {
    if (!settings->ManualMode11) ::KillTimer(m_hWnd, kPlayTimer);
    KeepScreenSaverOff(FALSE);
    // The panel and histogram states go back into the caller's settings object, so that object has
    // to outlive this window. The histogram state is read before the base tears the rest down.
    settings->InformationInputPanel = infoPanelShown;
    settings->ShowHistogram = previewCtrl.IsHistogramVisible();
  }
  // The list belongs to the caller: the pointer is dropped and nothing is freed.
  imageList = nullptr;
  CKluPreviewBase::OnDestroy();
}

void CKluSlideShow::Attach(ViewerImageList* list, SlideShowSettings* newSettings, CKluViewer* owner) {
  imageList = list;
  const int count = list ? list->GetCount() : 0;
  // Shuffling changes the caller's own list, not a copy. The test for more than one entry also
  // keeps draw() from looping forever: with a single entry at start index 0, no other index could
  // ever come up.
  if (slideShowFace && newSettings && newSettings->RandomOrder && count > 1) {
    // The entry at the start index keeps its place; every other one may move.
    const int start = newSettings->StartIndex;
    std::srand(Tick());
    auto draw = [&] {
      int j;
      do j = std::rand() % count;
      while (j == start);
      return j;
    };
    // Makes as many swap attempts as there are entries, and an attempt that draws the same node
    // twice does nothing. With two entries and start index 0, both draws give 1, so the order
    // stays as it was.
    for (int i = 0; i < count; ++i) {
      ViewerImageNode* a = list->GetAt(draw());
      ViewerImageNode* b = list->GetAt(draw());
      if (a && b && a != b) list->Swap(a, b);
    }
  }
  viewer = owner;
  // Without a list or settings the viewer is still recorded, but no strip is made and nothing is
  // shown.
  if (!list || !newSettings) return;
  // No refresh is asked for, because the strip and the current entry are set up only further down.
  ApplySettings(newSettings, FALSE);
  // Turns kept in the list from an earlier show are forgotten, so StoredAngle starts from 0 for
  // each file.
  for (ViewerImageNode* node = list->first; node; node = node->next) node->entry.rotation = 0;
  current = previous = nullptr;
  currentIndex = 0;
  imageCount = count;
  CreateThumbStrip();
  // Attached after the shuffle, so the strip sees the list in the order in which the show walks
  // it.
  thumbStrip.Attach(mediaContext, list);
  if (settings->ShowPreviewPane) {
    thumbStrip.Fill();
    ShowBarOnTop(thumbStrip);
  } else {
    ::ShowWindow(thumbStrip.m_hWnd, SW_HIDE);
  }
  if (settings->StartIndex > 0) {
    GoTo(settings->StartIndex, TRUE);
  } else {
    DoAction(kFirst);
  }
  // Relies on ApplySettings having filled musicFiles and having cleared playMusic if no listed
  // file exists.
  StartMusic();
}

void CKluSlideShow::ApplyImageQuality() {
  const int quality = coordinator ? coordinator->GetImageQuality() : 0;
  // Resizing and zooming take different scales: 0 and 1 pass unchanged to both, while a quality of
  // 2 sets resizing to 3 and zooming to 2. Without a coordinator both get 0.
  SetResizeQuality(quality >= 2 ? 3 : quality);
  previewCtrl.SetZoomQuality(quality);
}

// The user's screen-saver state is read only when the show switches the screen saver off, never
// while it already has: settings applied again during the show would otherwise take the show's
// own "off" for the user's and leave the screen saver off for good.
void CKluSlideShow::KeepScreenSaverOff(BOOL off) {
  if (off == screenSaverOff) return;
  if (off) ::SystemParametersInfoW(SPI_GETSCREENSAVEACTIVE, 0, &savedScreenSaverActive, 0);
  ::SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, off ? FALSE : savedScreenSaverActive, nullptr, 0);
  screenSaverOff = off;
}

// Runs when a show is attached and again when settings change during it. The settings object is
// kept by pointer, not copied, and some of its fields are overwritten here.
void CKluSlideShow::ApplySettings(SlideShowSettings* newSettings, BOOL refresh) {
  settings = newSettings;
  // The coordinator's auto-rotate choice replaces whatever the settings held; OnImageReady passes
  // the result to RotateTo.
  if (coordinator) settings->RotateByFlag = coordinator->GetAutoRotate();
  playImageSound = settings->PlayImageAudio;
  playMusic = settings->PlayMusic;
  infoPanelShown = settings->InformationInputPanel;
  previewCtrl.ShowHistogram(settings->ShowHistogram);
  previewCtrl.SetBarsHidden(settings->DoNotShowMediaBar);
  // Written into the settings themselves, so the later tests of UseEffects elsewhere need not
  // repeat the check for a chosen effect or the screen depth.
  if (!AnyEffect(*settings) || ScreenBitsPerPixel() < kShallowScreenBits) settings->UseEffects = FALSE;
  requestKind = 3;
  SetRequestKind(requestKind);
  ApplyImageQuality();
  musicFiles = ExistingFiles(settings->MusicFiles.get());
  // Only the working flag is cleared; the PlayMusic setting keeps the user's choice even if its
  // files are missing at the moment.
  if (musicFiles.empty()) playMusic = FALSE;
  KeepScreenSaverOff(settings->NoScreenSaver);
  auto style = [](CKluSlideShowBar& bar, uint16_t textAlign, uint16_t windowAlign, const LOGFONTW& font,
                  COLORREF back, COLORREF fore) {
    bar.textAlign = textAlign;
    bar.windowAlign = windowAlign;
    bar.font = font;
    bar.backColor = back;
    bar.textColor = fore;
    bar.transparent = FALSE;
  };
  style(headerBar, settings->HeaderTxtAlign, settings->HeaderWndAlign, settings->HeaderFont, settings->HeaderBgColor,
        settings->HeaderFgColor);
  style(footerBar, settings->FooterTxtAlign, settings->FooterWndAlign, settings->FooterFont, settings->FooterBgColor,
        settings->FooterFgColor);
  UpdateCaptionWindows();
  barsToggleAction = kToggleCaptions;
  if (settings->Header && !settings->Footer) barsToggleAction = kToggleHeader;
  if (settings->Footer && !settings->Header) barsToggleAction = kToggleFooter;
  SetWindowTransparency(headerBar.m_hWnd, TRUE, kCaptionAlpha);
  SetWindowTransparency(footerBar.m_hWnd, TRUE, kCaptionAlpha);
  if (settings->MouseZoom) previewCtrl.SelectTool(1);
  ::GetCursorPos(&lastCursorPos);
  // The idle-cursor state starts afresh from the position just read, with the cursor counted as
  // visible.
  lastCursorMoveTick = 0;
  cursorVisible = 1;
  if (refresh) {
    UpdateCaptions();
    if (thumbStrip.m_hWnd) {
      // The selection is sent after the strip is filled, and as currentIndex - 1: at index 5 the
      // strip receives 4.
      if (settings->ShowPreviewPane) {
        thumbStrip.Fill();
        ::SendMessageW(thumbStrip.m_hWnd, CKluSlideShowThumbList::kSelectMessage, currentIndex - 1, 0);
        ShowBarOnTop(thumbStrip);
      } else {
        ::ShowWindow(thumbStrip.m_hWnd, SW_HIDE);
      }
    }
  }
  // Comes last because the layout depends on the bars, strip and panel state set above.
  RecalcLayout(TRUE);
}

CKluSlideShow::Entry* CKluSlideShow::UpdateCaptions() {
  Entry* entry = GetCurrentEntry();
  // Callers get null both when no entry is displayed and before settings are attached; the bars
  // then keep their old text.
  if (!entry || !settings) return nullptr;
  FillSlideShowCaptions(entry->item.Get(), *settings, currentIndex, imageCount, headerBar, footerBar);
  PositionCaptionBars();
  return entry;
}

BOOL CKluSlideShow::HasImage() {
  Entry* entry = GetCurrentEntry();
  return entry && entry->kind == KDA_LOADED_IMAGE;
}

void CKluSlideShow::RefreshDisplay() {
  if (!HasImage()) return;
  // The prepared picture is dropped before the redraw so that painting has to build it anew.
  // RDW_UPDATENOW makes the painting happen before this method returns.
  previewCtrl.DropDisplayImage();
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void CKluSlideShow::OnUpdateBlowOuts(CCmdUI* cmdUI) {
  cmdUI->Enable(HasImage());
  cmdUI->SetCheck(previewCtrl.IsExposureWarningShown() ? 1 : 0);
}

void CKluSlideShow::OnUpdateHistogram(CCmdUI* cmdUI) {
  cmdUI->Enable(HasImage());
  cmdUI->SetCheck(previewCtrl.IsHistogramVisible() ? 1 : 0);
}

void CKluSlideShow::OnUpdateHasImageFile(CCmdUI* cmdUI) {
  cmdUI->Enable(imageList && current && current->entry.path[0]);
}

void CKluSlideShow::CloseFromStrip() {
  if (viewer) CloseViewer();
}

void CKluSlideShow::ShowInfoPanel(BOOL show) {
  infoPanelShown = show;
  if (settings) settings->InformationInputPanel = show;
  // ShowInPanel reads infoPanelShown, so the flag has to be set before this call. The layout
  // follows, since the panel takes room from the image.
  ShowInPanel(GetCurrentEntry());
  RecalcLayout(TRUE);
  // A hidden panel must not keep the keyboard focus, or the show's keys would stop reaching this
  // window.
  if (!show) ::SetFocus(m_hWnd);
}

void CKluSlideShow::ShowInPanel(Entry* entry) {
  if (!infoPanel.m_hWnd) return;
  // A displayed entry without an item clears the panel as well, so the panel does not go on
  // showing the previous file.
  if (infoPanelShown && entry && entry->item) {
    infoPanel.SetFile(entry->path.Get());
  } else {
    infoPanel.ClearFile(1);
  }
}

// Enter and Shift+Enter in the panel step the show; once the panel wrote the photo's values
// the shown still image takes an up-to-date item.
LRESULT CKluSlideShow::OnPanelNotify(const NMHDR& header) {
  // Any code is answered with 1, including those that match none of the three tests.
  if (header.code == CInformationInputPanel::kNextCode) DoAction(kNext);
  if (header.code == CInformationInputPanel::kPrevCode) DoAction(kPrevious);
  if (header.code == CInformationInputPanel::kWrittenCode) {
    if (Entry* entry = DisplayedStillImage()) entry->RebindItem();
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Entry events.

CKluSlideShow::Entry* CKluSlideShow::DisplayedStillImage() {
  Entry* entry = GetCurrentEntry();
  return entry && entry->kind == KDA_LOADED_IMAGE && entry->image ? entry : nullptr;
}

void CKluSlideShow::OnEntrySelected(Entry* entry) { ShowInPanel(entry); }

int CKluSlideShow::StoredAngle(const Entry* entry) const {
  const IKluPath* path = entry->path.Get();
  // Path objects are compared by address, not by text. The current node goes first because one
  // path object may stand in several nodes with different angles. The caller must make sure that
  // imageList is not null.
  if (current && current->entry.pathObject == path) return current->entry.rotation;
  for (ViewerImageNode* node = imageList->first; node; node = node->next) {
    if (node->entry.pathObject == path) return node->entry.rotation;
  }
  return 0;
}

void CKluSlideShow::OnImageReady(Entry* entry) {
  if (!m_hWnd || !entry) return;
  if (entry->kind == KDA_LOADED_IMAGE && imageList && settings) {
    // The turn is applied before the base class handles the ready image, so that it already works
    // with the turned one.
    entry->RotateTo(StoredAngle(entry), settings->RotateByFlag);
  }
  if (playImageSound) StartImageSound(entry);
  // A locked zoom carries over from image to image. At a locked zoom of 2 a reduced image would be
  // enlarged beyond its detail, so full resolution is requested at once; at 1 or less it is not.
  if (previewCtrl.IsZoomLocked() && entry->kind == KDA_LOADED_IMAGE && entry->image &&
      previewCtrl.GetLockedZoom() > 1) {
    entry->EnsureFullResolution(0, 1);
  }
  imageReadyTick = std::max<DWORD>(Tick(), 1);  // 0 means not ready
  CKluPreviewRenderingBase::OnImageReady(entry);
}

void CKluSlideShow::OnClear(BOOL redraw) {
  // The sound belongs to the image being cleared and would otherwise run on without it.
  if (playImageSound) ReleaseMediaPlayer(&imageSoundPlayer);
  CKluPreviewRenderingBase::OnClear(redraw);
}

COLORREF CKluSlideShow::GetBackgroundColor(int kind, BOOL /*themed*/) {
  // Before settings are attached the background is 0, which is black, as it is for kinds that are
  // neither image nor vector.
  if (kind == KDA_LOADED_IMAGE) return settings ? settings->BgColor : 0;
  if (kind == KDA_LOADED_VECTOR) return kDocumentBackground;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Context menu.

void CKluSlideShow::ShowContextMenu(int x, int y) {
  HMENU menu = CCommandTable::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCEW(kContextMenu), nullptr, nullptr,
                                       kContextViewer, 0);
  HMENU popup = menu ? ::GetSubMenu(menu, 0) : nullptr;
  if (!popup) {
    // The popup is a submenu of the loaded menu, so destroying the top menu frees both.
    if (menu) ::DestroyMenu(menu);
    return;
  }
  if (viewer) {
    if (slideShowFace) {
      ::DeleteMenu(popup, kLeftOutBySlideShow, MF_BYCOMMAND);
    } else {
      for (UINT item : kLeftOutByViewer) ::DeleteMenu(popup, item, MF_BYCOMMAND);
    }
  }
  // Read before the guard pauses the show, so that the choice between the run and pause commands
  // reflects the state the user saw.
  const BOOL wasPlaying = playing;
  {
    // The inner scope sets when the guard ends: after the menu has closed and been destroyed, the
    // timer and cursor go back to what they were.
    PauseGuard guard(*this);
    HWND owner = viewer ? viewer->m_hWnd : m_hWnd;
    UpdateMenuCommands(popup, owner);
    ::DeleteMenu(popup, wasPlaying ? kRunCommand : kPauseCommand, MF_BYCOMMAND);
    ExtTrackPopupMenu(popup, 0, x, y, 0, owner, nullptr, TRUE);
    ::DestroyMenu(menu);
    if (settings && settings->UseEffects && transition) transition->PresentOutput();
  }
  MSG pending;
  // Takes away the left press that may have closed the menu, which would otherwise count as a
  // click and step the show. PeekMessage can return WM_QUIT despite the message filter, so a quit
  // removed here is posted again.
  if (::PeekMessageW(&pending, m_hWnd, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE) && pending.message == WM_QUIT) {
    ::PostQuitMessage(static_cast<int>(pending.wParam));
  }
}

// ---------------------------------------------------------------------------------------------
// Keyboard and mouse.

void CKluSlideShow::OnKeyDown(UINT key) {
  const bool shift = Held(VK_SHIFT), control = Held(VK_CONTROL);
  // The arrow keys scroll while the picture is larger than its area and step through the list
  // otherwise.
  const BOOL zoomed = previewCtrl.IsScrollable();
  switch (key) {
    case VK_RIGHT:
      DoAction(zoomed ? kScrollRight : kNext);
      break;
    case VK_DOWN:
      DoAction(zoomed ? kScrollDown : kNext);
      break;
    case VK_LEFT:
      DoAction(zoomed ? kScrollLeft : kPrevious);
      break;
    case VK_UP:
      DoAction(zoomed ? kScrollUp : kPrevious);
      break;
    case VK_BACK:
      DoAction(kPrevious);
      break;
    case VK_TAB:
      if (control && !shift && !Held(VK_MENU) && infoPanelShown) ::SetFocus(infoPanel.m_hWnd);
      break;
    case VK_PAUSE:
      if (playing) {
        playing = 0;
        ::KillTimer(m_hWnd, kPlayTimer);
      } else {
        Play(FALSE);
      }
      break;
    case VK_SPACE:
      // Holding Space lends a tool until OnKeyUp: tool 2 pans, and Ctrl gives tool 1 instead
      // unless MouseZoom already makes that the resting tool. Capture keeps the mouse messages
      // coming if the pointer leaves the window.
      UseTool(control && settings && !settings->MouseZoom ? 1 : 2);
      ::SetCapture(m_hWnd);
      break;
    case 0x2A:
      DoAction(kRealSize);
      break;
    case 0x2B:
      DoAction(kZoomIn);
      break;
    case 0x2D:
      DoAction(kZoomOut);
      break;
    case '0':
      DoAction(kFit);
      break;
    case 'F':
      DoAction(kToggleFit);
      break;
    case 'I':
      if (shift) {
        if (control) DoAction(kToggleCaptions);
      } else if (!control) {
        DoAction(barsToggleAction);
      }
      break;
    case VK_APPS: {
      POINT cursor{};
      ::GetCursorPos(&cursor);
      ShowContextMenu(cursor.x, cursor.y);
      break;
    }
    default:
      break;
  }
}

void CKluSlideShow::OnKeyUp(UINT key) {
  if (key != VK_SPACE || !previewCtrl.GetActiveTool()) return;
  // Returns to the resting tool, which is 1 with MouseZoom and none without it. The middle
  // button's release does the same.
  UseTool(settings && settings->MouseZoom ? 1 : 0);
  ::ReleaseCapture();
}

void CKluSlideShow::ForwardToTool(UINT message, WPARAM flags, POINT point) {
  CKluPreviewTool* tool = previewCtrl.GetActiveTool();
  if (!tool || !previewCtrl.m_hWnd) return;
  ::MapWindowPoints(m_hWnd, previewCtrl.m_hWnd, &point, 1);
  tool->OnMouseMessage(message, static_cast<UINT>(flags), &point);
}

void CKluSlideShow::UseTool(int kind) {
  previewCtrl.SelectTool(kind);
  CKluPreviewTool* tool = previewCtrl.GetActiveTool();
  if (!tool || !tool->SetCursor()) ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

void CKluSlideShow::KeepFullResolution() {
  if (Entry* entry = DisplayedStillImage()) entry->EnsureFullResolution(0, 1);
}

void CKluSlideShow::OnLeftButtonDown(WPARAM flags, POINT point) {
  // The swallowed press leaves leftButtonDown unset, so the matching release is ignored too and
  // does not step the show.
  if (swallowNextClick) {
    swallowNextClick = FALSE;
    return;
  }
  leftButtonDown = 1;
  buttonDownPoint = point;
  RevealCursor();
  ForwardToTool(WM_LBUTTONDOWN, flags, point);
  ::SetCapture(m_hWnd);
}

static double Distance(POINT a, POINT b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }

// A left drag without a tool turns into panning: the pan tool takes over from the current point.
void CKluSlideShow::OnMouseMove(WPARAM flags, POINT point) {
  RevealCursor();
  // With a limit of 2, a move of (1,1) measures about 1.41 and stays a click, while (2,0) measures
  // 2 and starts panning. An active tool rules this out, as it handles the drag itself.
  if (!previewCtrl.GetActiveTool() && leftButtonDown && !panning && Distance(point, buttonDownPoint) >= kPanDistance) {
    panning = 1;
    UseTool(2);
    // The pan tool has not seen the real press, so it is given one here before the move below
    // reaches it.
    ForwardToTool(WM_LBUTTONDOWN, flags, point);
  }
  ForwardToTool(WM_MOUSEMOVE, flags, point);
}

void CKluSlideShow::OnLeftButtonUp(WPARAM flags, POINT point) {
  if (!leftButtonDown) return;
  RevealCursor();
  // A release ends in one of three ways: a pan drops its tool, a still click without a tool or
  // MouseZoom steps to the next image, and an active tool receives the release.
  if (panning) {
    panning = 0;
    previewCtrl.SelectTool(0);
  } else if (Distance(point, buttonDownPoint) < kPanDistance && settings && !settings->MouseZoom &&
             !previewCtrl.GetActiveTool()) {
    DoAction(kNext);
  } else if (previewCtrl.GetActiveTool()) {
    ForwardToTool(WM_LBUTTONUP, flags, point);
    // The tool may have zoomed in, so the displayed still image is asked for its full resolution.
    KeepFullResolution();
  }
  leftButtonDown = 0;
  ::ReleaseCapture();
}

void CKluSlideShow::OnRightButtonDown(WPARAM flags, POINT point) {
  if (!cursorVisible) SetCursorShown(TRUE);
  if (!settings) return;
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  // Ctrl keeps the menu reachable when the plain right button has another job, either with the
  // MouseZoom tool or as the step back.
  if ((flags & MK_CONTROL) && (settings->MouseZoom || settings->RightButton)) {
    ShowContextMenu(screen.x, screen.y);
    return;
  }
  if (!settings->MouseZoom) {
    if (settings->RightButton) {
      DoAction(kPrevious);
    } else {
      ShowContextMenu(screen.x, screen.y);
    }
  }
  ForwardToTool(WM_RBUTTONDOWN, flags, point);
}

void CKluSlideShow::OnMiddleButtonDown(WPARAM flags, LPARAM lParam) {
  // A playing show leaves the middle button to the base class; panning with it works only while
  // the show stands still.
  if (playing) {
    CKluPreviewRenderingBase::WindowProc(WM_MBUTTONDOWN, flags, lParam);
    return;
  }
  UseTool(2);
  ForwardToTool(WM_MBUTTONDOWN, flags, PointOf(lParam));
  ::SetCapture(m_hWnd);
}

void CKluSlideShow::OnMiddleButtonUp(WPARAM flags, LPARAM lParam) {
  ::ReleaseCapture();
  ForwardToTool(WM_MBUTTONUP, flags, PointOf(lParam));
  UseTool(settings && settings->MouseZoom ? 1 : 0);
  CKluPreviewRenderingBase::WindowProc(WM_MBUTTONUP, flags, lParam);
}

LRESULT CKluSlideShow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZING: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (settings && settings->UseEffects && transition) transition->Stop();
      return result;
    }
    case WM_SIZE:
      // A window without width or height, such as a minimised one, has nothing to lay out, so the
      // size change bypasses the preview classes.
      if (LOWORD(lParam) == 0 || HIWORD(lParam) == 0) return CWnd::WindowProc(message, wParam, lParam);
      break;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        // Returns straight after closing, without passing the key on or touching the show's state
        // again.
        CloseViewer();
        return 0;
      }
      OnKeyDown(static_cast<UINT>(wParam));
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_KEYUP:
      OnKeyUp(static_cast<UINT>(wParam));
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_TIMER:
      if (wParam == kPlayTimer) {
        OnPlayTimer();
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      OnLeftButtonDown(wParam, PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnLeftButtonUp(wParam, PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(wParam, PointOf(lParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      // A double click is replayed as a second press, so two quick clicks step two images instead
      // of one.
      return ::SendMessageW(m_hWnd, WM_LBUTTONDOWN, wParam, lParam);
    case WM_RBUTTONDBLCLK:
      return ::SendMessageW(m_hWnd, WM_RBUTTONDOWN, wParam, lParam);
    case WM_RBUTTONDOWN:
      OnRightButtonDown(wParam, PointOf(lParam));
      return 0;
    case WM_MBUTTONDOWN:
      OnMiddleButtonDown(wParam, lParam);
      return 0;
    case WM_MBUTTONUP:
      OnMiddleButtonUp(wParam, lParam);
      return 0;
    case WM_MOUSEWHEEL: {
      const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      if (Held(VK_SHIFT) && Held(VK_CONTROL)) {
        DoAction(delta > 0 ? kZoomIn : kZoomOut);
      } else {
        // A positive delta means the wheel turned away from the user, which goes back one image;
        // with Ctrl and Shift held it zooms in.
        DoAction(delta > 0 ? kPrevious : kNext);
      }
      return 1;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Notifications are recognised by the panel's control id; those from other children go on to
      // the base class.
      if (header && header->idFrom == CInformationInputPanel::kPanelId) return OnPanelNotify(*header);
      break;
    }
    case WM_SETCURSOR: {
      Entry* entry = GetCurrentEntry();
      // A pending entry takes precedence over any tool's cursor. Returning TRUE stops further
      // processing, which would otherwise set the cursor again.
      if (entry && entry->pending) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
        return TRUE;
      }
      CKluPreviewTool* tool = previewCtrl.GetActiveTool();
      if (LOWORD(lParam) == HTCLIENT && tool && tool->SetCursor()) return TRUE;
      break;
    }
    default:
      break;
  }
  return CKluIndependentPreview::WindowProc(message, wParam, lParam);
}
