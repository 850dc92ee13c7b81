// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/search/search_adv_exif_page.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <iterator>
#include <utility>

#include "kba/registry.h"
#include "kbadlgs/open_save_dialogs.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"

namespace {

// Moves the camera data conditions between the registry, the dialog's controls and the search
// filter. OnInitDialog loads the members and shows them; ReadValue brings typed text back into a
// member, clamped, and shows the result. The selected entries of the mode combos are not kept in
// members but asked from the controls through Mode, so enabling, storing and building conditions
// need a live window. OnOK reads the controls first, then stores, then writes the filter. Each
// change of the page's state runs through SetChecked, which ends in Enable.
constexpr wchar_t kPageValue[] = L"PageAdvExif";
// Indexed by the similarity combo's entry. Entry 0 means not used, and OnOK then passes no sample
// instead of looking up a threshold.
constexpr float kSimilarThresholds[] = {1.0f, 0.1f, 0.35f, 0.5f, 0.85f};

// A mode combo, its registry value and its last entry.
struct ModeCombo {
  int id;
  const wchar_t* value;
  // The upper limit for the stored index. It has to stay one below the number of texts FillCombos
  // adds, for instance 6 for the seven comparison texts.
  int last;
};
constexpr ModeCombo kModes[] = {
    {CSearchAdvExifPg::kApertureModeId, L"AdvExif_ModeAperture", 6},
    {CSearchAdvExifPg::kExposureModeId, L"AdvExif_ModeExposureTime", 6},
    {CSearchAdvExifPg::kIsoModeId, L"AdvExif_ModeISO", 6},
    {CSearchAdvExifPg::kCompensationModeId, L"AdvExif_ModeExposureTimeAdj", 6},
    {CSearchAdvExifPg::kFlashModeId, L"AdvExif_ModeFlash", 2},
    {CSearchAdvExifPg::kFocalModeId, L"AdvExif_ModeFocalLength", 6},
    {CSearchAdvExifPg::kSimilarModeId, L"AdvExif_ModeImageSimilarity", 4},
};

// Rounds to the nearest integer, halves away from zero.
int32_t Round(double value) { return static_cast<int32_t>(std::round(value)); }

// Reads the leading number and stops at the first character that does not fit, so "1/250" gives 1
// and text without a number gives 0.
double Number(const std::wstring& text) { return std::wcstod(text.c_str(), nullptr); }

std::wstring ItemText(HWND dialog, int id) {
  // Longer text is cut to 259 characters and the terminator.
  wchar_t text[260] = {};
  ::GetDlgItemTextW(dialog, id, text, 260);
  return text;
}

void Fill(HWND combo, const UINT* texts, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(texts[i]).c_str()));
  }
}

// The empty initialiser matters: the flash condition sets no value of its own and relies on the
// zero left here.
InfoItemDetails Record(uint32_t id, uint8_t type) {
  InfoItemDetails record{};
  record.id = id;
  record.type = type;
  return record;
}

}  // namespace

// A quotient above 1 becomes hundredths, any other keeps its two parts, and a plain number becomes
// hundredths too. "1/250" stays 1/250, "4/3" gives 133/100, and "0,5" gives 50/100, reduced to
// 1/2. Blank text gives 0/1.
CSearchAdvExifPg::Fraction CSearchAdvExifPg::ParseFraction(const std::wstring& typed, int32_t minNumerator,
                                                         int32_t maxNumerator, int32_t maxDenominator) {
  std::wstring text = typed;
  std::replace(text.begin(), text.end(), L',', L'.');
  Fraction f{0, 1};
  const size_t separator = text.find_first_of(L"/:");
  const double a = Number(text);
  if (text.find_first_not_of(L' ') == std::wstring::npos) {
    f = Fraction{0, 1};
  } else if (separator != std::wstring::npos && Number(text.substr(separator + 1)) != 0) {
    const double b = Number(text.substr(separator + 1));
    f = a > b ? Fraction{Round(a / b * 100), 100} : Fraction{Round(a), Round(b)};
  } else {
    // No divisor, or a zero one: the number itself.
    f = Fraction{Round(a * 100), 100};
  }
  // Keeps the sign in the numerator: "-5/-4" arrives as -5 over -4 and leaves as 5/4.
  if (f.denominator < 0) f = Fraction{-f.numerator, -f.denominator};
  // A divisor such as 0.3 rounds to 0. With 0 over 0 the division loop below would never end, as 0
  // stays divisible by every factor.
  if (f.denominator != 0) {
    for (const int32_t factor : {2, 3, 5, 7, 11, 13, 17, 19, 23}) {
      while (f.numerator % factor == 0 && f.denominator % factor == 0) {
        f.numerator /= factor;
        f.denominator /= factor;
      }
    }
  }
  f.numerator = std::clamp(f.numerator, minNumerator, maxNumerator);
  // Raises the denominator to at least 1, so ShowFraction and Conditions can divide by it. With
  // the exposure limit of 10000, 1/20000 becomes 1/10000.
  f.denominator = std::clamp(f.denominator, 1, maxDenominator);
  return f;
}

std::wstring CSearchAdvExifPg::ShowFraction(const Fraction& f) {
  // Compares the signed numerator, so a negative value keeps the fraction form: -5/2 is shown as
  // "-5/2", while 5/2 is shown as "2.50". ParseFraction reads both back to the same fraction.
  if (f.numerator < f.denominator) return kp::FormatW(L"%i/%i", f.numerator, f.denominator);
  return kp::FormatW(L"%4.2f", static_cast<double>(f.numerator) / f.denominator);
}

CSearchAdvExifPg::CSearchAdvExifPg() : CCheckPropertyPage(kTemplate) {}

// The registry key must have been set before the window is created, as all values are loaded from
// it here.
BOOL CSearchAdvExifPg::OnInitDialog() {
  CCheckPropertyPage::OnInitDialog();
  const wchar_t* key = m_strRegistryKey.c_str();
  m_fAperture = KbaLoadRegFloatW(key, L"AdvExif_Aperture", 5.6f, 0, 300, 0);
  m_exposure = Fraction{KbaLoadRegIntW(key, L"AdvExif_ETNom", 1, 0, 1000, 0),
                        KbaLoadRegIntW(key, L"AdvExif_ETDenom", 100, 1, 10000, 0)};
  m_nIso = KbaLoadRegIntW(key, L"AdvExif_ISO", 100, 1, 20000, 0);
  m_compensation = Fraction{KbaLoadRegIntW(key, L"AdvExif_ETAdjNom", 0, -10, 10, 0),
                            KbaLoadRegIntW(key, L"AdvExif_ETAdjDenom", 1, 1, 10, 0)};
  m_fFocal = KbaLoadRegFloatW(key, L"AdvExif_FocalLength", 50, 1, 5000, 0);
  m_spinFocal.CreateFromPlaceholder(kFocalId, this, 1, 5000, 5, L"%4.2f", 0, FALSE);
  wchar_t* sample = KbaLoadRegStringW(key, L"AdvExif_ISIMPath", L"", 0);
  // A null result counts as no sample. The text is copied into the member before the loaded string
  // is freed.
  m_strSample = sample != nullptr ? sample : L"";
  KbaFreeLoadedStringW(sample);
  // The entries must exist before the loop below selects one; an empty combo refuses a selection.
  FillCombos();
  for (const ModeCombo& mode : kModes) {
    ::SendDlgItemMessageW(m_hWnd, mode.id, CB_SETCURSEL, KbaLoadRegIntW(key, mode.value, 0, 0, mode.last, 0), 0);
  }
  ShowValues();
  // Comes last because it leads to Enable, which looks at the modes just selected. The 1 makes the
  // tab's box show the loaded state.
  SetChecked(KbaLoadRegBOOLW(key, kPageValue, FALSE, 0), 1);
  return TRUE;
}

void CSearchAdvExifPg::FillCombos() {
  for (const ModeCombo& mode : kModes) {
    const HWND combo = ::GetDlgItem(m_hWnd, mode.id);
    if (mode.id == kFlashModeId) {
      Fill(combo, kFlashTexts, std::size(kFlashTexts));
    } else if (mode.id == kSimilarModeId) {
      Fill(combo, kSimilarTexts, std::size(kSimilarTexts));
    } else {
      Fill(combo, kComparisonTexts, std::size(kComparisonTexts));
    }
  }
}

void CSearchAdvExifPg::ShowValues() {
  SetDlgItemText(kApertureId, kp::FormatW(L"%3.1f", m_fAperture).c_str());
  SetDlgItemText(kExposureId, ShowFraction(m_exposure).c_str());
  SetDlgItemText(kIsoId, kp::FormatW(L"%i", m_nIso).c_str());
  SetDlgItemText(kCompensationId, ShowFraction(m_compensation).c_str());
  m_spinFocal.SetValue(m_fFocal);
  SetDlgItemText(kSimilarPathId, m_strSample.c_str());
}

// Called when any combo loses the focus; an id other than the four handled here changes nothing.
// Writing the text back shows the user what the input was turned into.
void CSearchAdvExifPg::ReadValue(int id) {
  std::wstring text = ItemText(m_hWnd, id);
  if (id == kApertureId) {
    // Accepts a decimal comma: "5,6" is read as 5.6 and not as 5.
    std::replace(text.begin(), text.end(), L',', L'.');
    m_fAperture = std::clamp(static_cast<float>(Number(text)), 0.0f, 300.0f);
    SetDlgItemText(id, kp::FormatW(L"%3.1f", m_fAperture).c_str());
  } else if (id == kExposureId) {
    m_exposure = ParseFraction(text, 0, 1000, 10000);
    SetDlgItemText(id, ShowFraction(m_exposure).c_str());
  } else if (id == kIsoId) {
    // Text without a number reads as 0 and is raised to 1.
    m_nIso = std::clamp(static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)), 1, 20000);
    SetDlgItemText(id, kp::FormatW(L"%i", m_nIso).c_str());
  } else if (id == kCompensationId) {
    m_compensation = ParseFraction(text, -10, 10, 10);
    SetDlgItemText(id, ShowFraction(m_compensation).c_str());
  }
}

int CSearchAdvExifPg::Mode(int id) const {
  // A combo with nothing selected answers -1, which counts as entry 0, not used. This also keeps
  // the result usable as an array index.
  return std::max(0, static_cast<int>(::SendDlgItemMessageW(m_hWnd, id, CB_GETCURSEL, 0, 0)));
}

void CSearchAdvExifPg::SetChecked(int state, int updateTab) {
  CCheckPropertyPage::SetChecked(state, updateTab);
  if (m_hWnd != nullptr) Enable();
}

// A value can be edited only while the page is checked and its mode is not entry 0. The similarity
// mode governs two controls, the path and the browse button; flash has a mode but no value.
void CSearchAdvExifPg::Enable() {
  for (const ModeCombo& mode : kModes) ::EnableWindow(::GetDlgItem(m_hWnd, mode.id), m_nChecked);
  const std::pair<int, int> values[] = {{kApertureModeId, kApertureId},     {kExposureModeId, kExposureId},
                                        {kIsoModeId, kIsoId},               {kCompensationModeId, kCompensationId},
                                        {kSimilarModeId, kSimilarPathId},   {kSimilarModeId, kBrowseId}};
  for (const auto& [mode, value] : values) ::EnableWindow(::GetDlgItem(m_hWnd, value), m_nChecked && Mode(mode) != 0);
  if (m_spinFocal.m_hWnd != nullptr) m_spinFocal.EnableWindow(m_nChecked && Mode(kFocalModeId) != 0);
}

void CSearchAdvExifPg::Store() {
  const wchar_t* key = m_strRegistryKey.c_str();
  KbaSaveRegBOOLW(key, kPageValue, m_nChecked, 0);
  KbaSaveRegFloatW(key, L"AdvExif_Aperture", m_fAperture, 0);
  KbaSaveRegIntW(key, L"AdvExif_ETNom", m_exposure.numerator, 0);
  KbaSaveRegIntW(key, L"AdvExif_ETDenom", m_exposure.denominator, 0);
  KbaSaveRegIntW(key, L"AdvExif_ISO", m_nIso, 0);
  KbaSaveRegIntW(key, L"AdvExif_ETAdjNom", m_compensation.numerator, 0);
  KbaSaveRegIntW(key, L"AdvExif_ETAdjDenom", m_compensation.denominator, 0);
  KbaSaveRegFloatW(key, L"AdvExif_FocalLength", m_fFocal, 0);
  KbaSaveRegStringW(key, L"AdvExif_ISIMPath", m_strSample.c_str(), 0);
  for (const ModeCombo& mode : kModes) KbaSaveRegIntW(key, mode.value, Mode(mode.id), 0);
}

// Appends to both vectors together, so codes[i] belongs to records[i]. A comparison at entry 0
// adds nothing; entry 1, at least, adds its record with code 5.
void CSearchAdvExifPg::Conditions(std::vector<InfoItemDetails>& records, std::vector<int32_t>& codes) const {
  const auto add = [&](int modeId, InfoItemDetails record) {
    const int mode = Mode(modeId);
    if (mode == 0) return;
    records.push_back(record);
    codes.push_back(kComparisonCodes[mode]);
  };
  InfoItemDetails aperture = Record(17, kInfoTypeFloat);
  aperture.value.real = m_fAperture;
  add(kApertureModeId, aperture);
  InfoItemDetails exposure = Record(16, kInfoTypeRational);
  // OnOK has just read the exposure with 0 as its lowest numerator, so the unsigned cast keeps the
  // value.
  exposure.value.rational = {static_cast<uint32_t>(m_exposure.numerator), static_cast<uint32_t>(m_exposure.denominator)};
  add(kExposureModeId, exposure);
  InfoItemDetails iso = Record(21, kInfoTypeInteger);
  iso.value.integer = m_nIso;
  add(kIsoModeId, iso);
  InfoItemDetails compensation = Record(23, kInfoTypeFloat);
  // The compensation may be below zero, and the float keeps its sign: -1/3 becomes about -0.333.
  compensation.value.real = static_cast<float>(m_compensation.numerator) / static_cast<float>(m_compensation.denominator);
  add(kCompensationModeId, compensation);
  InfoItemDetails focal = Record(19, kInfoTypeFloat);
  focal.value.real = m_fFocal;
  add(kFocalModeId, focal);
  // Flash fired: not equal to 0; not fired: equal to 0.
  const int flash = Mode(kFlashModeId);
  if (flash != 0) {
    records.push_back(Record(15, kInfoTypeInteger));
    // The codes are those kComparisonCodes has for not equal to (3) and equal to (4).
    codes.push_back(flash == 1 ? 3 : 4);
  }
}

void CSearchAdvExifPg::OnOK() {
  // A field may still have the focus when OK is pressed, so all four are read again here instead
  // of relying on CBN_KILLFOCUS.
  for (const int id : {kApertureId, kExposureId, kIsoId, kCompensationId}) ReadValue(id);
  m_fFocal = m_spinFocal.m_hWnd != nullptr ? m_spinFocal.GetValue() : m_fFocal;
  m_strSample = ItemText(m_hWnd, kSimilarPathId);
  Store();
  // Without a filter the page still remembers its values, but has nowhere to write conditions.
  if (m_pFilter == nullptr) return;
  std::vector<InfoItemDetails> records;
  std::vector<int32_t> codes;
  if (m_nChecked) Conditions(records, codes);
  // With no conditions the filter gets null pointers and a count of 0, which is also how an
  // unchecked page clears earlier ones.
  m_pFilter->SetInfoValueConditions(records.empty() ? nullptr : records.data(), codes.empty() ? nullptr : codes.data(),
                                    static_cast<int>(records.size()));
  const int similar = m_nChecked ? Mode(kSimilarModeId) : 0;
  // A degree of likeness without a sample path has nothing to compare with and is treated as not
  // used.
  if (similar != 0 && !m_strSample.empty()) {
    m_pFilter->SetSimilarity(m_strSample.c_str(), kSimilarThresholds[similar]);
  } else {
    m_pFilter->SetSimilarity(nullptr, 1.0f);
  }
}

void CSearchAdvExifPg::Reset() {
  m_fAperture = 5.6f;
  m_exposure = Fraction{1, 100};
  m_nIso = 100;
  m_compensation = Fraction{0, 1};
  m_strSample.clear();
  if (m_hWnd != nullptr) {
    for (const ModeCombo& mode : kModes) ::SendDlgItemMessageW(m_hWnd, mode.id, CB_SETCURSEL, 0, 0);
    // Takes the focal length from the control first, because ShowValues writes m_fFocal back and
    // would otherwise replace a number typed since it was last read.
    m_fFocal = m_spinFocal.m_hWnd != nullptr ? m_spinFocal.GetValue() : m_fFocal;
    ShowValues();
  }
  SetChecked(0, 1);
}

BOOL CSearchAdvExifPg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == CBN_SELCHANGE && std::any_of(std::begin(kModes), std::end(kModes), [id](auto& m) { return m.id == id; })) {
    // The state hardly matters here, since the combos are enabled only on a checked page; the call
    // is made for Enable, which opens or closes the value belonging to the new mode.
    SetChecked(1, 0);
  } else if (code == CBN_KILLFOCUS) {
    ReadValue(id);
  } else if (id == kBrowseId && code == BN_CLICKED) {
    wchar_t path[260] = {};
    // Copies at most 259 characters into a zeroed array of 260, so the path is terminated. The
    // dialog gets it as a start and puts the chosen file in the same buffer.
    std::wcsncpy(path, ItemText(m_hWnd, kSimilarPathId).c_str(), 259);
    if (OsdDoOpenDialogW(8, L"OpenSaveDlgs\\ISIMBrowse", m_hWnd, nullptr, path, 260) == IDOK) {
      SetDlgItemText(kSimilarPathId, path);
    }
    return TRUE;
  }
  return CCheckPropertyPage::OnCommand(wParam, lParam);
}
