// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/new_image_dialogs.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "kba/registry.h"
#include "kba/strings.h"
#include "platform/gdi/bitmap.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"

namespace {

// Carries each dialog's values from the registry to the controls and back. A constructor loads the
// values into members before a window exists, OnInitDialog makes the controls and fills them with
// UpdateData(FALSE), and OnOK reads them back, writes them to the registry and ends with IDOK.
// DoDataExchange serves both directions, so a new field needs a line there as well as in the
// constructor and OnOK. The new-image dialog also reads its controls while the user edits, to keep
// the size text current.
constexpr wchar_t kNewImageKey[] = L"Dialogs\\Editor\\New";
constexpr wchar_t kNewMeshKey[] = L"Dialogs\\Editor\\NewMesh";
constexpr wchar_t kSelectionLoadKey[] = L"Dialogs\\SelectionLoad";
constexpr wchar_t kSpinFormat[] = L"%5.0f";
constexpr int kSelectionModes = 4;
// The middle of the nine placements 0 to 8, given as the default when the stored placement is
// loaded.
constexpr int kCentre = 4;
// The size choices in the order of their numbers: kept, stretched, shrunk when larger.
constexpr UINT kAdjustChoices[] = {31621, 31622, 31630};

// A spin's value as a whole number inside the range.
int SpinInteger(CThemeSpin& spin, int minimum, int maximum) {
  // The fraction is dropped before the range is applied: for a side of 1 to 32000, 1023.9 gives
  // 1023, 0.4 gives 0 and then 1, and 40000 gives 32000.
  return std::clamp(static_cast<int>(std::trunc(spin.GetValueFromEdit())), minimum, maximum);
}

// Exchanges a whole number with a spin made in the dialog.
void ExchangeSpin(CDataExchange* pDX, CThemeSpin& spin, int& value, int minimum, int maximum) {
  // MFC's CDialog::OnInitDialog already runs an exchange, before the spins are created. Without
  // this test that exchange would reach a control that has no window; with it the loaded value
  // simply stays in the member.
  if (spin.m_hWnd == nullptr) return;
  if (pDX->m_bSaveAndValidate) value = SpinInteger(spin, minimum, maximum);
  else spin.SetValue(static_cast<float>(value), FALSE, TRUE);
}

// The width and height of the clipboard's device-independent bitmap; false when there is none
// or its header is incomplete. Any program may put the block there, so its size is checked
// before the header is read.
bool ClipboardPictureSize(HWND owner, int* width, int* height) {
  // The format is tested first, so the clipboard is not opened when it holds no such bitmap. Once
  // OpenClipboard succeeds, the code must run on to CloseClipboard, as other programs cannot open
  // the clipboard until then; hence no return in between.
  if (!::IsClipboardFormatAvailable(CF_DIB) || !::OpenClipboard(owner)) return false;
  bool found = false;
  // The handle stays the clipboard's property: it is locked, read and unlocked here, but must not
  // be freed.
  if (const HANDLE block = ::GetClipboardData(CF_DIB)) {
    const auto global = static_cast<HGLOBAL>(block);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(global));
    if (header != nullptr && ::GlobalSize(global) >= sizeof(BITMAPINFOHEADER)) {
      *width = header->biWidth;
      *height = header->biHeight;
      found = true;
    }
    // Unlocking depends on the lock alone, so a block too short for the header is unlocked too.
    if (header != nullptr) ::GlobalUnlock(global);
  }
  ::CloseClipboard();
  // The sides are looked at only when a header was read. A zero or negative side counts as no
  // picture, even though the outputs have been written by then.
  return found && *width > 0 && *height > 0;
}

}  // namespace

CEditorNewDlg::CEditorNewDlg(CWnd* parent)
    : CDialog(kTemplate, parent),
      m_nWidth(KbaLoadRegIntW(kNewImageKey, L"Width", 1024, 1, kMaxSide, 0)),
      m_nHeight(KbaLoadRegIntW(kNewImageKey, L"Height", 1024, 1, kMaxSide, 0)),
      m_nColorDepth(KbaLoadRegIntW(kNewImageKey, L"ColorDepth", 0, 0, 1, 0)),
      m_color(static_cast<COLORREF>(KbaLoadRegIntW(kNewImageKey, L"Color", 0xFFFFFF, 0, 0xFFFFFF, 0))) {}

// The depth is the radio index: 1 takes six bytes a pixel, any other value three. 1024 by 1024 at
// depth 0 gives 3,145,728 bytes.
long long CEditorNewDlg::ImageBytes(int width, int height, int colorDepth) {
  // The width is widened before multiplying, because the largest image, 32000 by 32000 at six
  // bytes, takes 6,144,000,000 bytes and would overflow an int.
  return static_cast<long long>(width) * height * (colorDepth == 1 ? 6 : 3);
}

// The order matters: controls first, then the label's text and the clipboard's size, then the
// values into the controls, and only then the flag that lets RefreshSizeText work.
BOOL CEditorNewDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_widthSpin.CreateFromPlaceholder(this, kWidthSpin, 1, kMaxSide, 1, kSpinFormat, FALSE);
  m_heightSpin.CreateFromPlaceholder(this, kHeightSpin, 1, kMaxSide, 1, kSpinFormat, FALSE);
  if (m_colourButton.SubclassDlgItem(kColourButton, this)) {
    m_colourButton.ModifyStyle(0, BS_OWNERDRAW);
    m_colourButton.SetColor(m_color);
  }
  wchar_t text[1024] = {};
  ::GetDlgItemTextW(m_hWnd, kSizeText, text, 1024);
  // The label's original text is kept because RefreshSizeText overwrites the label. Building on
  // the current text instead would add another size at each change.
  m_sizeTemplate = text;
  m_bClipboardPicture = ClipboardPictureSize(m_hWnd, &m_nClipboardWidth, &m_nClipboardHeight);
  UpdateData(FALSE);
  // Creating and filling the spins can send EN_CHANGE, which OnCommand passes to RefreshSizeText.
  // Before this point that would read half-filled controls back over the loaded values.
  m_bInitialised = true;
  RefreshSizeText();
  return TRUE;
}

void CEditorNewDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  ExchangeSpin(pDX, m_widthSpin, m_nWidth, 1, kMaxSide);
  ExchangeSpin(pDX, m_heightSpin, m_nHeight, 1, kMaxSide);
  DDX_Radio(pDX, kDepthGroup, m_nColorDepth);
  // This return ends the whole exchange when the button has no window, so a field added below it
  // would be skipped as well.
  if (m_colourButton.m_hWnd == nullptr) return;
  if (pDX->m_bSaveAndValidate) m_color = m_colourButton.GetColor();
  else m_colourButton.SetColor(m_color);
}

void CEditorNewDlg::RefreshSizeText() {
  if (!m_bInitialised) return;
  // The members follow the controls during editing, not just on OK. After a cancel they may
  // therefore hold values that were never confirmed, while the registry still has the old ones.
  UpdateData(TRUE);
  wchar_t size[1024] = {};
  Kba::GenerateFileSizeTextW(ImageBytes(m_nWidth, m_nHeight, m_nColorDepth), size, 1024, 1, Kba::FileSizeAutomatic, 0, nullptr);
  const CString text = m_sizeTemplate + L" " + size;
  ::SetDlgItemTextW(m_hWnd, kSizeText, text.GetString());
  ::EnableWindow(::GetDlgItem(m_hWnd, kClipboardSize), m_bClipboardPicture);
  ::EnableWindow(::GetDlgItem(m_hWnd, kFromClipboard), m_bClipboardPicture);
}

// Edits and depth clicks refresh the size and still go on to the base class; the two clipboard
// buttons are fully handled here and return TRUE.
BOOL CEditorNewDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if ((id == kWidthSpin || id == kHeightSpin) && code == EN_CHANGE) RefreshSizeText();
  if ((id == kDepthGroup || id == kDeepRadio) && code == BN_CLICKED) RefreshSizeText();
  if (id == kClipboardSize && code == BN_CLICKED && m_bClipboardPicture) {
    // A clipboard picture may be larger than an image made here: 50000 by 600 becomes 32000 by
    // 600, each side limited on its own, so the proportions can change.
    m_nWidth = std::clamp(m_nClipboardWidth, 1, kMaxSide);
    m_nHeight = std::clamp(m_nClipboardHeight, 1, kMaxSide);
    // The spins must be set along with the members, since RefreshSizeText reads the spins back and
    // would otherwise restore the old sides.
    m_widthSpin.SetValue(static_cast<float>(m_nWidth), FALSE, TRUE);
    m_heightSpin.SetValue(static_cast<float>(m_nHeight), FALSE, TRUE);
    RefreshSizeText();
    return TRUE;
  }
  if (id == kFromClipboard && code == BN_CLICKED) {
    // The clipboard's picture becomes the image as it is: nothing is stored.
    EndDialog(kFromClipboard);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CEditorNewDlg::OnOK() {
  // When the exchange fails the dialog stays open and nothing is written.
  if (!UpdateData(TRUE)) return;
  KbaSaveRegIntW(kNewImageKey, L"Width", m_nWidth, 0);
  KbaSaveRegIntW(kNewImageKey, L"Height", m_nHeight, 0);
  KbaSaveRegIntW(kNewImageKey, L"ColorDepth", m_nColorDepth, 0);
  // The mask keeps the three colour bytes, so the number stays within the 0 to 0xFFFFFF range that
  // the constructor passes when loading.
  KbaSaveRegIntW(kNewImageKey, L"Color", static_cast<int>(m_color & 0xFFFFFF), 0);
  EndDialog(IDOK);
}

CMeshToolNewDlg::CMeshToolNewDlg(CWnd* parent)
    : CDialog(kTemplate, parent),
      m_nXCount(KbaLoadRegIntW(kNewMeshKey, L"xCount", 5, 1, kMaxCount, 0)),
      m_nYCount(KbaLoadRegIntW(kNewMeshKey, L"yCount", 5, 1, kMaxCount, 0)) {}

// Both spins are made before UpdateData(FALSE), because ExchangeSpin passes over a spin without a
// window and it would never show its loaded count.
BOOL CMeshToolNewDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_xSpin.CreateFromPlaceholder(this, kColumnsSpin, 1, kMaxCount, 1, kSpinFormat, FALSE);
  m_ySpin.CreateFromPlaceholder(this, kRowsSpin, 1, kMaxCount, 1, kSpinFormat, FALSE);
  UpdateData(FALSE);
  return TRUE;
}

void CMeshToolNewDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // Counts read from the spins are held to 1 to 15, so 20 typed as a column count comes back as
  // 15.
  ExchangeSpin(pDX, m_xSpin, m_nXCount, 1, kMaxCount);
  ExchangeSpin(pDX, m_ySpin, m_nYCount, 1, kMaxCount);
}

void CMeshToolNewDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  KbaSaveRegIntW(kNewMeshKey, L"xCount", m_nXCount, 0);
  KbaSaveRegIntW(kNewMeshKey, L"yCount", m_nYCount, 0);
  EndDialog(IDOK);
}

// The upper limits come from the tables: four modes give 0 to 3, three size choices give 0 to 2. A
// choice added to kAdjustChoices widens its range by itself, a new mode needs kSelectionModes
// raised.
CDlgSelectionLoad::CDlgSelectionLoad(CWnd* parent)
    : CDialog(kTemplate, parent),
      m_nMode(KbaLoadRegIntW(kSelectionLoadKey, L"Mode", 0, 0, kSelectionModes - 1, 0)),
      m_nAdjust(KbaLoadRegIntW(kSelectionLoadKey, L"Adjust", 0, 0, static_cast<int>(std::size(kAdjustChoices)) - 1, 0)),
      m_nPlacement(KbaLoadRegIntW(kSelectionLoadKey, L"Placement", kCentre, 0, 8, 0)),
      m_bInvert(KbaLoadRegBOOLW(kSelectionLoadKey, L"Invert", FALSE, 0)) {}

BOOL CDlgSelectionLoad::OnInitDialog() {
  CDialog::OnInitDialog();
  // The list is filled before UpdateData(FALSE), because DDX_CBIndex selects by index and an empty
  // list has nothing to select.
  if (m_adjust.SubclassDlgItem(kAdjustCombo, this)) {
    for (UINT choice : kAdjustChoices) {
      CString text;
      text.LoadStringW(AfxGetResourceHandle(), choice);
      m_adjust.AddString(text);
    }
  }
  if (m_placement.SubclassDlgItem(kPlacementPicker, this)) m_placement.SetCornerMask(CCornerControl::kAll);
  UpdateData(FALSE);
  return TRUE;
}

void CDlgSelectionLoad::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Radio(pDX, kModeGroup, m_nMode);
  int invert = m_bInvert ? 1 : 0;
  DDX_Check(pDX, kInvertCheck, invert);
  // Only a checked box, 1, counts as inverted; the undetermined state of a three-state box, 2,
  // would count as not inverted.
  m_bInvert = invert == 1;
  DDX_CBIndex(pDX, kAdjustCombo, m_nAdjust);
  DDX_CornerControl(pDX, m_placement, m_nPlacement);
}

void CDlgSelectionLoad::OnOK() {
  if (!UpdateData(TRUE)) return;
  KbaSaveRegIntW(kSelectionLoadKey, L"Mode", m_nMode, 0);
  KbaSaveRegBOOLW(kSelectionLoadKey, L"Invert", m_bInvert, 0);
  KbaSaveRegIntW(kSelectionLoadKey, L"Adjust", m_nAdjust, 0);
  KbaSaveRegIntW(kSelectionLoadKey, L"Placement", m_nPlacement, 0);
  EndDialog(IDOK);
}

void CDlgSelectionLoad::GetValues(int* mode, bool* invert, int* adjust, int* placement) const {
  // DDX_Radio gives -1 when no button of the group is checked, and this test keeps that from the
  // caller. The other three outputs are written each time.
  if (m_nMode >= 0 && m_nMode < kSelectionModes) *mode = m_nMode;
  *invert = m_bInvert != FALSE;
  *adjust = m_nAdjust;
  *placement = m_nPlacement;
}
