// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/main_wizard.h"

#include "kba/media_events.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "kmo/engine/menu_templates.h"
#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/button.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kCaptionText = 31841;
constexpr UINT kCloseText = 31754;
constexpr UINT kQuestionCaption = 31843;
constexpr UINT kNewText = 31862, kOpenText = 31861, kSaveText = 31883;
constexpr UINT kSaveQuestion = 31884;
constexpr UINT kStatusFormat = 31887;
constexpr UINT kWindowIcon = 100;
constexpr UINT kRecentBitmap = 4046;
constexpr COLORREF kRecentBitmapMask = RGB(192, 192, 192);
constexpr int kHeaderIcon = 163, kNewIcon = 170, kOpenIcon = 16, kSaveIcon = 17;
// Header band, sizeable frame kept under the registry name, minimise box; wizard mode.
constexpr UINT kWizardOptions = kExtWizardHeader | kExtWizardResizable | kExtWizardMinimizeBox;
constexpr UINT kEventPeriod = 100;
constexpr DWORD kEventBudget = 1;
constexpr int kRecentButtonWidth = 14;

// GetKeyState's high bit is set while the key is down, as of the message being handled rather than
// of this instant.
bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

}  // namespace

// The order of this list is the order of the wizard's steps. The pages are members, so the
// pointers handed to AddPage stay valid as long as the wizard does.
CKmoMainWizard::CKmoMainWizard() : CExtWizard(kCaptionText, nullptr, 0, L"MainWizard", kWizardOptions) {
  // CreateButtonRow measures the Help button to place its own row and makes no row at all when
  // there is none, so this flag is more than a matter of looks.
  m_psh.dwFlags |= PSH_HASHELP;
  for (CKmoWizardPage* page : std::initializer_list<CKmoWizardPage*>{&m_projectPage, &m_imagesPage, &m_soundsPage,
                                                                      &m_finishPage}) {
    // Set before the page is added, so that a page can reach the shared project record by the time
    // its window exists.
    page->wizard = this;
    AddPage(page);
  }
}

CKmoMainWizard::~CKmoMainWizard() = default;

// Runs once the window handle is there but before the dialog is set up: the system menu gives the
// caption its close box, the extended style gives the window a taskbar button.
void CKmoMainWizard::PreSubclassWindow() {
  ModifyStyle(0, WS_SYSMENU);
  ModifyStyleEx(0, WS_EX_APPWINDOW);
  if (HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kWindowIcon))) {
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  }
  CExtWizard::PreSubclassWindow();
}

LRESULT CKmoMainWizard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_THEMECHANGED:
      // Swallowed here, so the message reaches neither the base class nor the default handling.
      return 0;
    case WM_TIMER:
      // Timers with another id go on to the base class.
      if (wParam != kEventTimer) break;
      KdaCheckForEvents(kEventBudget);
      return 0;
    case WM_SIZE: {
      // The base class handles the new size first; only then are the added buttons and the status
      // line moved.
      const LRESULT result = CExtWizard::WindowProc(message, wParam, lParam);
      m_rowLayout.Resize(this);
      return result;
    }
    default:
      break;
  }
  return CExtWizard::WindowProc(message, wParam, lParam);
}

BOOL CKmoMainWizard::OnInitDialog() {
  // The base call has to come first, because the steps below work on the dialog's own controls.
  // CreateButtonRow in turn comes before UpdateStatusText, which does nothing until the status
  // line has a window.
  CExtWizard::OnInitDialog();
  SetHeaderState(kHeaderIcon);
  // The first page became active before the header existed: told again, it shows its texts.
  if (CPropertyPage* page = GetActivePage(); page && page->m_hWnd) page->OnSetActive();
  ::SetTimer(m_hWnd, kEventTimer, kEventPeriod, nullptr);
  SetDlgItemTextFromResource(this, IDCANCEL, kCloseText);
  CreateButtonRow();
  UpdateStatusText();
  return TRUE;
}

// New, Open, the recent arrow and Save left of the wizard's buttons, as far from the left edge
// as Help is from the right, square with Help's height and three pixels, then the status line.
void CKmoMainWizard::CreateButtonRow() {
  const HWND help = ::GetDlgItem(m_hWnd, IDHELP);
  if (!help) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  RECT helpRect{};
  ::GetWindowRect(help, &helpRect);
  ScreenToClient(&helpRect);
  // A Help button from 300 to 323 is 23 high, so the side is 26 and the top 297: the lower edges
  // line up and the extra three pixels stand out above.
  const int side = helpRect.bottom - helpRect.top + 3;
  const int top = helpRect.bottom - side;
  // Listed from left to right, the gap being the space after the button. The arrow touches Open
  // because Open's gap is 0. From x = 10 with a side of 26, New starts at 10, Open at 40, the
  // arrow at 66, Save at 84 and the status line at 125.
  const struct {
    CKBitmapButton* button;
    UINT command;
    UINT text;
    int width;
    int gap;
  } row[] = {{&m_newButton, kNewCommand, kNewText, side, 4},
             {&m_openButton, kOpenCommand, kOpenText, side, 0},
             {&m_recentButton, kRecentCommand, kOpenText, kRecentButtonWidth, 4},
             {&m_saveButton, kSaveCommand, kSaveText, side, 15}};
  m_newButton.SetStockIcon(kNewIcon, TRUE);
  m_openButton.SetStockIcon(kOpenIcon, TRUE);
  m_recentButton.SetBitmaps(kRecentBitmap, kRecentBitmapMask, TRUE, FALSE);
  m_saveButton.SetStockIcon(kSaveIcon, TRUE);
  int x = client.right - helpRect.right;
  for (const auto& entry : row) {
    entry.button->Create(LoadText(entry.text).c_str(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                         RECT{x, top, x + entry.width, top + side}, this, entry.command);
    // Both horizontal edges are tied to the left side, so the buttons keep their width; the status
    // line below has its right edge tied to the right side and stretches with the window.
    m_rowLayout.AddWindow(entry.button, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
    x += entry.width + entry.gap;
  }
  const int helpWidth = helpRect.right - helpRect.left;
  // The right edge leaves three Help widths and 25 pixels free for the wizard's own buttons: with
  // Help 75 wide at 500, the text ends at 250.
  m_statusText.Create(L"", WS_CHILD | WS_VISIBLE, RECT{x, top, helpRect.left - 3 * helpWidth - 25, top + side + 4},
                      this, kStatusText);
  m_statusText.SetFont(CFont::FromHandle(theThemeManager.GetDialogFont()), FALSE);
  m_rowLayout.AddWindow(&m_statusText, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
}

BOOL CKmoMainWizard::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kNewCommand:
      OnNew();
      return TRUE;
    case kOpenCommand:
      OnOpen();
      return TRUE;
    case kRecentCommand:
      OnRecent();
      return TRUE;
    case kSaveCommand:
      OnSave();
      return TRUE;
    default:
      return CExtWizard::OnCommand(wParam, lParam);
  }
}

void CKmoMainWizard::OnProjectChanged() {
  m_project.SetModified();
  UpdateStatusText();
}

void CKmoMainWizard::UpdateStatusText() {
  // Without the button row there is no window to fill, and the call is harmless.
  if (!m_statusText.GetSafeHwnd()) return;
  const SKmoSlideshow& slideshow = m_project.slideshows[m_project.iCurrentSlideshow];
  double pictures = 0, sounds = 0;
  // A picture counts with its transition: two pictures of length 5 with transitions of 2 add up to
  // 14.
  for (const SKmoImageFile& image : slideshow.images) pictures += image.dLength + image.TransitionLength();
  for (const SKmoSoundFile& sound : slideshow.sounds) sounds += sound.dEffectiveLength;
  const std::wstring format = KmoLoadText(kStatusFormat);
  // The arguments must stay in the order and of the types the format text expects: count, length,
  // count, length. A missing text empties the status line.
  const std::wstring text =
      format.empty() ? std::wstring()
                     : FormatString(format.c_str(), static_cast<int>(slideshow.images.size()),
                                    FormatLength(pictures).c_str(), static_cast<int>(slideshow.sounds.size()),
                                    FormatLength(sounds).c_str());
  m_statusText.SetWindowText(text.c_str());
}

BOOL CKmoMainWizard::QuerySaveChanges() {
  if (!m_project.bModified) return TRUE;
  switch (AppMessageBoxId(m_hWnd, kSaveQuestion, MB_YESNOCANCEL | MB_ICONQUESTION, static_cast<int>(kQuestionCaption))) {
    case IDYES:
      // Going on depends on the save itself: cancelling the file dialog gives E_FAIL and so keeps
      // the caller from discarding anything.
      return SUCCEEDED(SaveWithDialog());
    case IDNO:
      // The modified mark stays set. If the user then cancels the open dialog, the edits are still
      // there and are asked about again next time.
      return TRUE;
    default:
      return FALSE;
  }
}

void CKmoMainWizard::OnNew() {
  // Read before the question is shown, since the user will have let go of Ctrl, Alt and Shift by
  // the time the box is answered.
  const bool comparison = KeyDown(VK_CONTROL) && KeyDown(VK_MENU) && KeyDown(VK_SHIFT);
  if (!QuerySaveChanges()) return;
  if (comparison) {
    m_project.bComparisonMode = 1;
    SelectMenuTemplate(m_project, 0);
  } else {
    m_project.ResetToDefaults();
  }
  SetActivePage(&m_projectPage);
  // Called directly so that the page shows the changed record even when it was the active page
  // already.
  m_projectPage.OnSetActive();
  UpdateStatusText();
}
