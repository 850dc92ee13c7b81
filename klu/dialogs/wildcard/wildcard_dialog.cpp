// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/wildcard/wildcard_dialog.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "kba/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"

namespace {

// Runs a modal form whose state lives in the members: the caller and the registry fill them,
// UpdateData moves them to and from the controls, and OnOK stores them and builds what the getters
// return. Controls that replace a placeholder are created in OnInitDialog, so DoDataExchange tests
// their windows first. Handlers that change a member follow one order: UpdateData(TRUE), the
// change, UpdateData(FALSE). Without the first step the last one would overwrite the user's input
// with older values.
constexpr wchar_t kKey[] = L"Dialogs\\Select";
constexpr wchar_t kDefaultPattern[] = L"*.*";
// The shared icon strips hold no pictures for the modes: each button shows a sign instead.
constexpr const wchar_t* kModeSigns[4] = {L"*", L"=", L"\u2264", L"\u2265"};
constexpr UINT kTipDelayMs = 300;

}  // namespace

CWildcardDialog::CWildcardDialog(int action, CWnd* parent) : CDialog(kTemplate, parent), m_nAction(action) {}

CWildcardDialog::~CWildcardDialog() { delete[] m_pLabels; }

BOOL CWildcardDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tips.Create(this, TTS_ALWAYSTIP);
  m_tips.SetDelayTime(kTipDelayMs);
  m_pattern.SubclassDlgItem(kPatternId, this);
  m_pattern.LoadHistory(L"Wildcard", kDefaultPattern);
  m_labels.multipleChoice = 1;
  m_labels.CreateFromPlaceholder(this, kLabelsId, L"", TRUE);
  const int stored = KbaLoadRegIntW(kKey, L"Labels", 0, INT_MIN, INT_MAX, 0);
  // Ten flags share one integer, label 0 in bit 9 and label 9 in bit 0. A stored 513 is binary
  // 1000000001, so it checks the first and the last label. OnOK packs them with the same shift.
  for (int label = 0; label < kLabelCount; ++label) m_labelChecks[label] = (stored >> (9 - label)) & 1;
  m_rating.CreateFromPlaceholder(this, kRatingId, 0, TRUE, FALSE);
  m_nRatingMode = KbaLoadRegIntW(kKey, L"RatingMode", 0, 0, 3, 0);
  m_nRating = KbaLoadRegIntW(kKey, L"Rating", 0, INT_MIN, INT_MAX, 0);
  CreateModeButtons();
  m_pattern.SetFocus();
  // This exchange has to follow the creation of the controls, because DoDataExchange skips a
  // control without a window.
  UpdateData(FALSE);
  // FALSE tells the dialog manager to leave the focus on the pattern box.
  return FALSE;
}

// Each mode button takes the place of its placeholder, shows its sign and tells its meaning
// (the placeholder's text) as a tooltip.
void CWildcardDialog::CreateModeButtons() {
  for (int mode = 0; mode < 4; ++mode) {
    const HWND placeholder = ::GetDlgItem(m_hWnd, kModeIds[mode]);
    // Without its placeholder a mode gets no button, and the exchange then passes over it.
    if (!placeholder) continue;
    CRect place;
    ::GetWindowRect(placeholder, &place);
    ScreenToClient(&place);
    // The text has to be read before the placeholder is destroyed; at most 127 characters of it
    // are kept.
    wchar_t text[128] = {};
    ::GetWindowTextW(placeholder, text, 128);
    ::DestroyWindow(placeholder);
    m_modes[mode].Create(this, place, kModeIds[mode]);
    m_modes[mode].ShowWindow(SW_SHOW);
    m_modes[mode].SetWindowText(kModeSigns[mode]);
    m_tips.AddTool(&m_modes[mode], text);
  }
}

void CWildcardDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Radio(pDX, kActionGroup, m_nAction);
  if (m_labels.m_hWnd) DDX_ColorLabelChecks(pDX, m_labels, m_labelChecks, kLabelCount);
  if (m_rating.m_hWnd) DDX_ExtRatingCtrl(pDX, m_rating, m_nRating);
  if (!pDX->m_bSaveAndValidate) {
    for (int mode = 0; mode < 4; ++mode) {
      if (m_modes[mode].m_hWnd) m_modes[mode].SetCheck(mode == m_nRatingMode);
    }
  } else {
    // The mode stays -1 when no button is down.
    m_nRatingMode = -1;
    for (int mode = 0; mode < 4; ++mode) {
      if (m_modes[mode].m_hWnd && m_modes[mode].GetCheck()) m_nRatingMode = mode;
    }
  }
}

BOOL CWildcardDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int* mode = std::find(std::begin(kModeIds), std::end(kModeIds), id);
  if (mode != std::end(kModeIds)) {
    // Reads the other controls first. The mode found here is then replaced by the clicked button's
    // index in kModeIds: id 22798 gives 2, at most.
    UpdateData(TRUE);
    m_nRatingMode = static_cast<int>(mode - std::begin(kModeIds));
    UpdateData(FALSE);
    return TRUE;
  }
  if (id == kResetId && HIWORD(wParam) == BN_CLICKED) {
    Reset();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Labels, rating and pattern go back to their defaults; the action and the mode stay.
void CWildcardDialog::Reset() {
  UpdateData(TRUE);
  std::fill(std::begin(m_labelChecks), std::end(m_labelChecks), 0);
  m_nRating = 0;
  m_pattern.SetWindowText(kDefaultPattern);
  UpdateData(FALSE);
  Invalidate();
}

LRESULT CWildcardDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_EXT_RATINGPICKED) {
    // A star picked while any rating counts asks for exactly that rating.
    UpdateData(TRUE);
    // Modes 1 to 3 are kept, so picking a star under at least changes only the rating.
    if (m_nRatingMode == 0) m_nRatingMode = 1;
    UpdateData(FALSE);
    return 0;
  }
  const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
  if (message == WM_DESTROY && m_tips.m_hWnd) m_tips.DestroyWindow();
  return result;
}

BOOL CWildcardDialog::PreTranslateMessage(MSG* pMsg) {
  if (m_tips.m_hWnd &&
      (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONUP)) {
    m_tips.RelayEvent(pMsg);
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CWildcardDialog::OnOK() {
  UpdateData(TRUE);
  KbaSaveRegIntW(kKey, L"SelectType", m_nAction, 0);
  KbaSaveRegIntW(kKey, L"RatingMode", m_nRatingMode, 0);
  KbaSaveRegIntW(kKey, L"Rating", m_nRating, 0);
  m_pattern.GetWindowText(m_strPattern);
  m_pattern.SaveHistory();
  if (m_strPattern.IsEmpty()) m_strPattern = L"*";
  const wchar_t* names[kLabelCount] = {};
  const int count = m_labels.m_hWnd ? m_labels.GetCheckedLabels(names, kLabelCount) : 0;
  delete[] m_pLabels;
  m_pLabels = nullptr;
  if (count > 0) {
    // Each name needs its own terminator and the list one more: Red and Blue take 1 + 4 + 5 = 10
    // characters. The empty parentheses after new zero the buffer, which supplies the final
    // terminator behind the last name.
    size_t length = 1;
    for (int i = 0; i < count; ++i) length += std::wcslen(names[i]) + 1;
    m_pLabels = new wchar_t[length]();
    wchar_t* next = m_pLabels;
    for (int i = 0; i < count; ++i) next = std::wcscpy(next, names[i]) + std::wcslen(names[i]) + 1;
  }
  int stored = 0;
  for (int label = 0; label < kLabelCount; ++label) stored |= (m_labelChecks[label] ? 1 : 0) << (9 - label);
  KbaSaveRegIntW(kKey, L"Labels", stored, 0);
  EndDialog(IDOK);
}
