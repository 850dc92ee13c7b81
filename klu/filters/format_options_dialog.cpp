// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/format_options_dialog.h"

#include <algorithm>
#include <iterator>

#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/user.h"

namespace {

// TIFF compressions (the bitmap core's codes) and their names.
constexpr int kNoCompression = 1, kRle = 2, kLzw = 4, kDeflate = 6, kCcitt = 8, kJpeg = 16;
constexpr UINT kCcittText = 30778, kJpegText = 30779, kLzwText = 30780, kNoneText = 30781, kRleText = 30782,
               kDeflateText = 30783;
// Colour spaces of TIFF files.
constexpr int kRgb = 0, kCmyk = 1, kLab = 2;
// Indexed by the colour space codes above, so the order must follow them.
constexpr const wchar_t* kColourSpaceNames[] = {L"RGB", L"CMYK", L"CIE Lab"};
// HD Photo and JPEG XR subsampling: the names and the bitmap core's codes, in the list's order.
constexpr struct {
  UINT text;
  int data;
} kHdSubsamplings[] = {{31344, 3}, {31346, 1}, {31345, 0}};
// JPEG subsampling by the list's index: the writer's default, then its codes 1 to 3.
constexpr UINT kJpegSubsamplingTexts[] = {30784, 30785, 30786, 30787};

// OnControl passes on EN_CHANGE only for ids in this list; a new slider has to be added here or
// the page never hears of its changes.
constexpr int kSliderIds[] = {CFormatOptionsDlg::kHdQuality, CFormatOptionsDlg::kJpegQuality,
                              CFormatOptionsDlg::kPngLevel, CFormatOptionsDlg::kTiffQuality};
// The same rule for check boxes and their clicks. kInterlace serves both the GIF and the PNG
// panel.
constexpr int kCheckIds[] = {CFormatOptionsDlg::kHdProgressive, CFormatOptionsDlg::kJpegOptimized,
                             CFormatOptionsDlg::kJpegProgressive, CFormatOptionsDlg::kInterlace,
                             CFormatOptionsDlg::kTiffPredictor, CFormatOptionsDlg::kTiffInverted};

template <size_t N>
bool In(const int (&ids)[N], int id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// Several formats can share a panel, as 210 and 290 do. Zero means that the format has no options
// to show, and ShowForFormat then removes the current panel.
UINT PanelOfFormat(UINT formatId) {
  switch (formatId) {
    case 20: return CFormatOptionsDlg::kGifPanel;
    case 30: return CFormatOptionsDlg::kTiffPanel;
    case 90: return CFormatOptionsDlg::kJpegPanel;
    case 100: return CFormatOptionsDlg::kPngPanel;
    case 210:
    case 290: return CFormatOptionsDlg::kHdPhotoPanel;
    default: return 0;
  }
}

void AddItem(HWND combo, const std::wstring& text, int data) {
  const LRESULT index = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // The data goes to the index that CB_ADDSTRING returned, which is right even if the list sorts
  // its entries. A negative index means that the entry was not added.
  if (index >= 0) ::SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
}

}  // namespace

CFormatOptionsDlg::CFormatOptionsDlg() = default;

CFormatOptionsDlg::~CFormatOptionsDlg() { DestroyPanel(); }

// The window goes first, while the slider object attached to its child still exists. Clearing
// panel_ then makes DoDataExchange do nothing until another panel is built. Calling this with no
// panel is harmless.
void CFormatOptionsDlg::DestroyPanel() {
  if (m_hWnd != nullptr) DestroyWindow();
  slider_.reset();
  panel_ = 0;
}

// Saves the old panel's controls into the fields, swaps the panel if the format needs another,
// then fills the new controls from the fields. That is how a setting shared by two panels survives
// the switch. The result is 1 even when no panel is shown.
int CFormatOptionsDlg::ShowForFormat(UINT formatId, int code, CWnd* page, int x, int y) {
  // Must be set before BuildPanel, because FillTiffCombos chooses the entries by it.
  colorCode = code;
  if (m_hWnd != nullptr) UpdateData(TRUE);
  // While this is set, OnControl and Notify ignore the messages that filling the controls sets
  // off, so the page doesn't take them for changes by the user.
  setup_ = TRUE;
  const UINT panel = PanelOfFormat(formatId);
  if (panel == 0) {
    DestroyPanel();
  } else if (panel == panel_ && m_hWnd != nullptr) {
    // A panel that is reused stays where it is; x and y count only when one is built.
    if (!IsWindowVisible()) ShowWindow(SW_SHOW);
  } else {
    DestroyPanel();
    BuildPanel(panel, page, x, y);
  }
  if (m_hWnd != nullptr) {
    UpdateData(FALSE);
    if (panel_ == kJpegPanel) {
      Enable(kJpegOptimized, !progressive);
      Enable(kJpegSubsampling, colorCode != kGrey8);
    }
    if (panel_ == kHdPhotoPanel) Enable(kHdSubsampling, colorCode != kGrey8 && colorCode != kGrey16);
  }
  setup_ = FALSE;
  if (m_hWnd != nullptr) {
    Invalidate();
    UpdateWindow();
  }
  return 1;
}

void CFormatOptionsDlg::BuildPanel(UINT panel, CWnd* page, int x, int y) {
  // On failure panel_ stays 0 and there is no window, a state the other methods check for.
  if (page == nullptr || !Create(panel, page)) return;
  panel_ = panel;
  // Lets Tab on the surrounding page move into the controls of this child dialog.
  ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  slider_ = std::make_unique<CExtSliderCtrl>();
  switch (panel) {
    case kTiffPanel:
      slider_->CreateFromPlaceholder(kTiffQuality, this, 1, 100, 1, 80, L"%3.0f", ESF_EDIT);
      FillTiffCombos();
      break;
    case kJpegPanel:
      slider_->CreateFromPlaceholder(kJpegQuality, this, 1, 100, 1, 80, L"%3.0f", ESF_EDIT);
      for (const UINT text : kJpegSubsamplingTexts) {
        // The item data is unused here: DoDataExchange stores the JPEG subsampling as the list
        // index, 0 to 3, so the order of the texts is the meaning of the value.
        AddItem(::GetDlgItem(m_hWnd, kJpegSubsampling), LoadText(text), 0);
      }
      break;
    case kPngPanel:
      slider_->CreateFromPlaceholder(kPngLevel, this, 1, 9, 1, 6, L"%3.0f", ESF_EDIT);
      break;
    case kHdPhotoPanel: {
      slider_->CreateFromPlaceholder(kHdQuality, this, 1, 100, 1, 80, L"%3.0f", ESF_EDIT);
      const HWND combo = ::GetDlgItem(m_hWnd, kHdSubsampling);
      // Here the value is the item data, not the index: the first entry stands for 3, the second
      // for 1, the third for 0.
      for (const auto& item : kHdSubsamplings) AddItem(combo, LoadText(item.text), item.data);
      ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
      break;
    }
    default:
      // A panel without a slider, such as the GIF one, leaves slider_ null; DoDataExchange tests
      // for that.
      slider_.reset();
      break;
  }
  ShowWindow(SW_SHOW);
}

// `none` comes back when the combo is missing or has no selection. DoDataExchange passes the
// field's present value, so an empty combo doesn't overwrite it.
int CFormatOptionsDlg::SelectedData(int id, int none) const {
  const HWND combo = ::GetDlgItem(m_hWnd, id);
  const LRESULT index = combo != nullptr ? ::SendMessageW(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
  if (index < 0) return none;
  return static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// Falls back to the first entry when no entry carries `data`, and to no selection when the list is
// empty. The result tells whether the index moved. Callers need it because CB_SETCURSEL sends no
// CBN_SELCHANGE.
bool CFormatOptionsDlg::SelectData(int id, int data) {
  const HWND combo = ::GetDlgItem(m_hWnd, id);
  if (combo == nullptr) return false;
  const LRESULT before = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  const LRESULT count = ::SendMessageW(combo, CB_GETCOUNT, 0, 0);
  LRESULT chosen = count > 0 ? 0 : -1;
  for (LRESULT i = 0; i < count; ++i) {
    if (static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == data) {
      chosen = i;
      break;
    }
  }
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  return chosen != before;
}

void CFormatOptionsDlg::FillTiffCombos() {
  const HWND compression = ::GetDlgItem(m_hWnd, kTiffCompression), space = ::GetDlgItem(m_hWnd, kTiffColorSpace);
  if (compression == nullptr || space == nullptr) return;
  // Read before the list is cleared, so the user's choice can be restored if the new list still
  // has it. On the first fill the combo is empty and this gives kNoCompression.
  const int kept = SelectedData(kTiffCompression, kNoCompression);
  ::SendMessageW(compression, CB_RESETCONTENT, 0, 0);
  AddItem(compression, LoadText(kNoneText), kNoCompression);
  // With kColour48 or kGrey16 only none and deflate remain. If LZW (4) was chosen, SelectData
  // finds neither 1 nor 6 equal to it and takes the first entry.
  if (colorCode != kColour48 && colorCode != kGrey16) {
    AddItem(compression, LoadText(kRleText), kRle);
    AddItem(compression, LoadText(kLzwText), kLzw);
  }
  AddItem(compression, LoadText(kDeflateText), kDeflate);
  if (colorCode == kBlackWhite) AddItem(compression, LoadText(kCcittText), kCcitt);
  if (colorCode == kTrueColour || colorCode == kGrey8) AddItem(compression, LoadText(kJpegText), kJpeg);
  SelectData(kTiffCompression, kept);

  const LRESULT previous = ::SendMessageW(space, CB_GETCURSEL, 0, 0);
  const int keptSpace = previous >= 0 ? static_cast<int>(::SendMessageW(space, CB_GETITEMDATA, previous, 0)) : kRgb;
  ::SendMessageW(space, CB_RESETCONTENT, 0, 0);
  // Other colour codes get RGB as the single entry, and the combo is disabled.
  const bool colour = colorCode == kTrueColour || colorCode == kColour48;
  AddItem(space, kColourSpaceNames[kRgb], kRgb);
  if (colour) {
    if (colorCode == kTrueColour) AddItem(space, kColourSpaceNames[kCmyk], kCmyk);
    AddItem(space, kColourSpaceNames[kLab], kLab);
  }
  const LRESULT last = ::SendMessageW(space, CB_GETCOUNT, 0, 0) - 1;
  ::SendMessageW(space, CB_SETCURSEL, colour ? std::min<LRESULT>(keptSpace, last) : 0, 0);
  ::EnableWindow(space, colour);
}

// The code is recorded even when no TIFF panel is up, ready for the next one built.
void CFormatOptionsDlg::SetColorCode(int code) {
  colorCode = code;
  if (m_hWnd == nullptr || panel_ != kTiffPanel) return;
  // Saved and restored, not just cleared, so a call made during another setup doesn't end that
  // setup early.
  const BOOL was = setup_;
  setup_ = TRUE;
  FillTiffCombos();
  // Refilling may have replaced a choice that the new colour code rules out; reading the controls
  // back brings the fields into line with what is shown.
  UpdateData(TRUE);
  setup_ = was;
  UpdateEnables();
}

void CFormatOptionsDlg::SetJpegColorCode(int code) {
  colorCode = code;
  // Greyscale images have no chroma to subsample.
  if (m_hWnd != nullptr && panel_ == kJpegPanel) Enable(kJpegSubsampling, code != kGrey8);
}

void CFormatOptionsDlg::SetHdpColorCode(int code) {
  colorCode = code;
  if (m_hWnd != nullptr && panel_ == kHdPhotoPanel) Enable(kHdSubsampling, code != kGrey8 && code != kGrey16);
}

// Clears the fields as well as the check box, so a TIFF panel built later starts unticked too. On
// a panel without that control the calls have no effect.
void CFormatOptionsDlg::DisableInvert() {
  invertEnabled = 0;
  inverted = 0;
  if (m_hWnd == nullptr) return;
  ::CheckDlgButton(m_hWnd, kTiffInverted, BST_UNCHECKED);
  Enable(kTiffInverted, false);
}

// A slider's placeholder hosts the slider and its buddy: enabling it enables them.
void CFormatOptionsDlg::Enable(int id, bool on) {
  if (const HWND control = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(control, on);
}

void CFormatOptionsDlg::UpdateTiffEnables() {
  // With no selection, -1 equals no compression code, so both quality and predictor are disabled.
  const int compression = SelectedData(kTiffCompression, -1);
  Enable(kTiffQuality, compression == kJpeg);
  Enable(kTiffPredictor, compression == kLzw);
  Enable(kTiffInverted, invertEnabled != 0);
}

void CFormatOptionsDlg::UpdateEnables() {
  if (m_hWnd == nullptr) return;
  switch (panel_) {
    case kGifPanel: Enable(kInterlace, true); break;
    // The compression level stays editable: it is stored while the slider can move.
    case kPngPanel: Enable(kInterlace, true); break;
    case kTiffPanel:
      UpdateTiffEnables();
      Enable(kTiffColorSpace, colorCode == kTrueColour || colorCode == kColour48);
      break;
    case kJpegPanel:
      Enable(kJpegSubsampling, colorCode != kGrey8);
      // Reads the check box, not the field, because the field is updated only by UpdateData.
      Enable(kJpegOptimized, ::IsDlgButtonChecked(m_hWnd, kJpegProgressive) != BST_CHECKED);
      break;
    default: break;
  }
}

// Moves values both ways between the fields and whichever panel is up. Some fields serve several
// panels: quality is shared by TIFF, JPEG and HD Photo, progressive by JPEG and HD Photo, and
// interlace also holds the TIFF predictor. A quality of 70 set for JPEG therefore shows up again
// on the TIFF panel.
void CFormatOptionsDlg::DoDataExchange(CDataExchange* pDX) {
  const auto has = [this](int id) { return ::GetDlgItem(m_hWnd, id) != nullptr; };
  const bool saving = pDX->m_bSaveAndValidate != FALSE;
  const auto byData = [&](int id, int& value) {
    if (!has(id)) return;
    if (saving) {
      value = SelectedData(id, value);
    } else if (SelectData(id, value) && id == kTiffCompression) {
      // Selecting by code raises no notification, so the controls that depend on the compression
      // are updated here.
      UpdateTiffEnables();
    }
  };
  const auto slider = [&](int id, int& value) {
    if (has(id) && slider_) DDX_ExtSliderInt(pDX, *slider_, value);
  };
  switch (panel_) {
    case kGifPanel: DDX_Check(pDX, kInterlace, interlace); break;
    case kPngPanel:
      DDX_Check(pDX, kInterlace, interlace);
      slider(kPngLevel, pngLevel);
      break;
    case kHdPhotoPanel:
      slider(kHdQuality, quality);
      DDX_Check(pDX, kHdProgressive, progressive);
      byData(kHdSubsampling, hdpSubsampling);
      break;
    case kTiffPanel:
      slider(kTiffQuality, quality);
      DDX_Check(pDX, kTiffPredictor, interlace);
      DDX_Check(pDX, kTiffInverted, inverted);
      byData(kTiffColorSpace, tiffColorSpace);
      byData(kTiffCompression, tiffCompression);
      break;
    case kJpegPanel:
      if (has(kJpegSubsampling)) DDX_CBIndex(pDX, kJpegSubsampling, jpegSubsampling);
      slider(kJpegQuality, quality);
      DDX_Check(pDX, kJpegProgressive, progressive);
      DDX_Check(pDX, kJpegOptimized, optimized);
      break;
    default: break;
  }
}

// Sends the page a WM_COMMAND as if the control were its own, with lParam 0. SendMessage returns
// only after the page has handled it.
void CFormatOptionsDlg::Notify(int id, int code) {
  CWnd* page = GetParent();
  if (!setup_ && page != nullptr) page->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), 0);
}

void CFormatOptionsDlg::OnControl(int id, int code) {
  if (setup_) return;
  if (In(kSliderIds, id) && code == EN_CHANGE) return Notify(id, EN_CHANGE);
  if (code == CBN_SELCHANGE && (id == kHdSubsampling || id == kJpegSubsampling || id == kTiffCompression)) {
    if (id == kTiffCompression) UpdateTiffEnables();
    // Reported as EN_CHANGE, so the page sees these combos as it sees a slider. The colour space
    // combo and the check boxes report code 0 instead.
    return Notify(id, EN_CHANGE);
  }
  if (code == CBN_SELCHANGE && id == kTiffColorSpace) return Notify(id, 0);
  if (code != BN_CLICKED || !In(kCheckIds, id)) return;
  if (id == kJpegProgressive) {
    const bool on = ::IsDlgButtonChecked(m_hWnd, kJpegProgressive) == BST_CHECKED;
    // Progressive ticks the optimized box and locks it. Clearing progressive unlocks the box but
    // leaves it ticked.
    if (on) ::CheckDlgButton(m_hWnd, kJpegOptimized, BST_CHECKED);
    Enable(kJpegOptimized, !on);
  }
  Notify(id, 0);
}

LRESULT CFormatOptionsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A control's message has a window handle in lParam or a nonzero code. Enter and Escape arrive
  // with neither and so never reach OnControl; they are swallowed below, before CDialog could
  // close the panel.
  if (message == WM_COMMAND && (lParam != 0 || HIWORD(wParam) != 0)) OnControl(LOWORD(wParam), HIWORD(wParam));
  // The panel lives inside the page: Enter and Escape are the page's, not the panel's.
  if (message == WM_COMMAND && lParam == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) return 0;
  return CDialog::WindowProc(message, wParam, lParam);
}
