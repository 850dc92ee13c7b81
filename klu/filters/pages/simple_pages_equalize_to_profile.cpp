// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of histogram equalisation, explosion, exposure, fade border, gradient map, the
// shader filter and the colour profile.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "kba/kim_icm.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/color_buttons.h"
#include "klu/controls/gradient_stops.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/filters/pages/simple_page.h"
#include "klu/editor/color_profile_dialogs.h"
#include "klu/filters/filter_queue.h"
#include "klu/editor/color_profile_list.h"
#include "klu/filters/pages/simple_page_groups.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxfiledlg.h"

namespace {

using enum PageControl;
using enum PageHandler;
using P = CSimpleFilterPage;

const PageParam kEqualize[] = {{.key = L"RGB", .control = Check, .id = 21029}};

const PageParam kExplosion[] = {{.key = L"ExplosionShift", .control = Slider, .id = 21030, .minimum = 5,
                                 .maximum = 100, .initial = 15, .format = L"%3.0f", .flags = ESF_EDIT}};

// ManualEnhancement has four buttons for the values 0 to 3, the first given as the id. AutoEnhance
// has the ModeChanged handler because the rules below depend on it.
const PageParam kExposure[] = {
    {.key = L"ExposureType", .control = Combo, .id = 21034},
    {.key = L"AutoEnhance", .control = Check, .id = 21031, .initial = 1, .handler = ModeChanged},
    {.key = L"ColorCast", .control = Check, .id = 21032},
    {.key = L"ManualEnhancement", .control = Radio, .id = 21035, .minimum = 0, .maximum = 3,
     .buttons = {21036, 21037, 21038}},
    {.key = L"Intensity", .control = Combo, .id = 21033, .initial = 1},
};
// The exposure type, the intensity and the four enhancement buttons apply only with AutoEnhance
// off. ColorCast has no rule and is open in both modes.
bool ManualExposure(const P& p) { return p.Int(L"AutoEnhance") == 0; }
const PageRule kExposureRules[] = {{21033, ManualExposure}, {21034, ManualExposure}, {21035, ManualExposure},
                                   {21036, ManualExposure}, {21037, ManualExposure}, {21038, ManualExposure}};

// ---- Fade border: four sides, or the left one for all of them ----

constexpr int kLeftCheck = 21042, kLeftWidth = 21043, kSymmetric = 21046;
constexpr int kOtherWidths[3] = {21048, 21045, 21040};  // top, right, bottom

// All rows but the colour have the Own handler, so their edits arrive in OnOwnCommand, which must
// commit them itself.
const PageParam kFadeBorder[] = {
    {.key = L"FadeBorderLeft", .control = Check, .id = kLeftCheck, .handler = Own},
    {.key = L"FadeBorderTop", .control = Check, .id = 21047, .handler = Own},
    {.key = L"FadeBorderRight", .control = Check, .id = 21044, .handler = Own},
    {.key = L"FadeBorderBottom", .control = Check, .id = 21039, .handler = Own},
    {.key = L"FadeBorderLeftValue", .control = Spin, .id = kLeftWidth, .minimum = 0, .maximum = 10000,
     .format = L"%4.0f", .handler = Own},
    {.key = L"FadeBorderTopValue", .control = Spin, .id = 21048, .minimum = 0, .maximum = 10000, .format = L"%4.0f",
     .handler = Own},
    {.key = L"FadeBorderRightValue", .control = Spin, .id = 21045, .minimum = 0, .maximum = 10000,
     .format = L"%4.0f", .handler = Own},
    {.key = L"FadeBorderBottomValue", .control = Spin, .id = 21040, .minimum = 0, .maximum = 10000,
     .format = L"%4.0f", .handler = Own},
    {.key = L"FadeBorderTransparency", .control = Slider, .id = 21049, .minimum = 0, .maximum = 100, .initial = 100,
     .format = L"%3.0f", .flags = ESF_EDIT, .handler = Own},
    {.key = L"FadeBorderColor", .type = PageValue::Colour, .control = Colour, .id = 21041, .initial = 0xFFFFFF},
    {.key = L"FadeBorderSymetrically", .control = Check, .id = kSymmetric, .handler = Own},
};
bool Asymmetric(const P& p) { return p.Int(L"FadeBorderSymetrically") == 0; }
// In the symmetric mode the checks and widths of the top, right and bottom are closed, and the
// left width stays open while its check is set. Otherwise a width follows the check of its own
// side. The left check has no rule, so it is not closed by the mode.
const PageRule kFadeBorderRules[] = {
    {21047, Asymmetric},
    {21044, Asymmetric},
    {21039, Asymmetric},
    {kLeftWidth, [](const P& p) { return p.Int(L"FadeBorderLeft") != 0; }},
    {21048, [](const P& p) { return p.Int(L"FadeBorderTop") != 0 && Asymmetric(p); }},
    {21045, [](const P& p) { return p.Int(L"FadeBorderRight") != 0 && Asymmetric(p); }},
    {21040, [](const P& p) { return p.Int(L"FadeBorderBottom") != 0 && Asymmetric(p); }},
};
const SimplePageTable kFadeBorderTable{3139, kFadeBorder, kFadeBorderRules};

// Setting a width from code raises the same change message as typing. Two flags deal with that:
// initialised_ holds back the copying until the dialog is set up, and notifying_ holds back
// commits while the copies are made.
class CFadeBorderFilterPage : public CSimpleFilterPage {
 public:
  CFadeBorderFilterPage() : CSimpleFilterPage(kFadeBorderTable) {}

  BOOL OnInitDialog() override {
    if (!CSimpleFilterPage::OnInitDialog()) return FALSE;
    // Set after the base call, so that changes raised while the controls are first filled do not
    // copy the left width over the stored ones.
    initialised_ = true;
    return TRUE;
  }

 protected:
  void OnOwnCommand(UINT id, int code) override {
    // This test must come before the general one for clicks, which would commit without copying
    // the left width.
    if (code == BN_CLICKED && id == kSymmetric) return SymmetricClicked();
    if (code == BN_CLICKED) {
      // The check of a side decides whether its width can be edited.
      UpdateControls();
      return CommitIfNotifying();
    }
    if (code != EN_CHANGE) return;
    // Only the left width has followers; the other widths and the transparency go straight to the
    // commit.
    if (id == kLeftWidth) return LeftWidthChanged();
    CommitIfNotifying();
  }

 private:
  // The symmetric mode fades every side by the left width.
  void SymmetricClicked() {
    UpdateData(TRUE);
    // The left width now speaks for all sides and is open only while the left check is set, so the
    // check is set here.
    SetInt(L"FadeBorderLeft", 1);
    UpdateData(FALSE);
    UpdateControls();
    // This copies the width if the mode is on and makes the one commit for the whole click.
    LeftWidthChanged();
  }

  // In the symmetric mode the other widths copy the left one, without commits of their own.
  void LeftWidthChanged() {
    if (Int(L"FadeBorderSymetrically") != 0 && initialised_) {
      UpdateData(TRUE);
      // Each SetValue below comes back through OnOwnCommand as a change. With the flag down those
      // changes commit nothing, so a left width of 25 copied to three sides gives one commit
      // instead of four.
      notifying_ = false;
      const int width = Int(L"FadeBorderLeftValue");
      for (const wchar_t* key : {L"FadeBorderTopValue", L"FadeBorderRightValue", L"FadeBorderBottomValue"})
        if (CExtSpinEdit* spin = Spin(key)) spin->SetValue(static_cast<float>(width));
      // The flag must be up again before the call below, or the change would not be committed at
      // all.
      notifying_ = true;
    }
    CommitIfNotifying();
  }

  void CommitIfNotifying() {
    if (notifying_) CommitChange(0);
  }

  // False only while LeftWidthChanged fills the other widths.
  bool notifying_ = true;
  bool initialised_ = false;
};

// ---- Gradient map: colour stops along the tones ----

constexpr int kFirstColour = 21096, kLastColour = 21093, kStopColour = 21092, kStopBar = 21094;
constexpr int kStopPosition = 21095, kAddStop = 21089, kRemoveStop = 21090, kRemoveInner = 21091;
// The limit holds for the add button; a loaded block is taken with all its stops.
constexpr unsigned kMostStops = 89;
constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

// The stops have no control in the table, so the page loads and saves this row itself.
const PageParam kGradient[] = {{.key = L"GradientMapColorPos", .type = PageValue::Binary}};
const SimplePageTable kGradientTable{3141, kGradient, {}, true, false};

// The stops of a stored block: whole records only, positions held to 0 to 100 and in order, so
// that a damaged block still draws.
std::unique_ptr<GradientColorPos[]> StopsOf(const void* block, int length, unsigned* count) {
  *count = length > 0 ? static_cast<unsigned>(length) / sizeof(GradientColorPos) : 0;
  // Null tells the caller to use its own default. If a record takes 8 bytes, a block of 20 bytes
  // has two stops and its last 4 bytes are dropped.
  if (*count == 0) return nullptr;
  auto stops = std::make_unique<GradientColorPos[]>(*count);
  // Working on a copy leaves the element's own block as it was when the positions are changed and
  // sorted.
  std::memcpy(stops.get(), block, *count * sizeof(GradientColorPos));
  // The position is unsigned, so one stored as a negative number reads as very large and also ends
  // up at 100.
  for (unsigned i = 0; i < *count; ++i) stops[i].pos = std::min(stops[i].pos, 100u);
  // A stable sort keeps stops that share a position in their stored order. Two colours at 50 make
  // a sharp edge, and swapping them would turn it round.
  std::stable_sort(stops.get(), stops.get() + *count,
                   [](const GradientColorPos& a, const GradientColorPos& b) { return a.pos < b.pos; });
  return stops;
}

// stops_ is the one copy of the gradient. The bar edits it, the colour buttons and the position
// box act through the bar, and saving reads it back. The end colours have their own buttons, the
// stops between them share the selected colour and the position box.
class CGradientFilterPage : public CSimpleFilterPage {
 public:
  CGradientFilterPage() : CSimpleFilterPage(kGradientTable) {}

  BOOL OnInitDialog() override {
    if (!CSimpleFilterPage::OnInitDialog()) return FALSE;
    // The stops are given a valid black to white gradient before the bar is attached to them, so
    // it has something to draw before the first load.
    stops_.ClearStops();
    stops_.AddStop(kBlack, 0, FALSE);
    stops_.AddStop(kWhite, 100, FALSE);
    if (first_.SubclassDlgItem(kFirstColour, this)) first_.SetColor(kBlack);
    if (last_.SubclassDlgItem(kLastColour, this)) last_.SetColor(kWhite);
    if (selected_.SubclassDlgItem(kStopColour, this)) selected_.SetColor(RGB(128, 128, 128));
    // The range of 1 to 99 keeps an inner stop off the two ends at 0 and 100.
    position_.CreateFromPlaceholder(kStopPosition, this, 1, 99, 1, L"%3.0f", 0, FALSE);
    if (bar_.SubclassDlgItem(kStopBar, this)) {
      bar_.Attach(&stops_, &position_, GetDlgItem(21098), &selected_, GetDlgItem(21097), GetDlgItem(kRemoveStop),
                  GetDlgItem(kRemoveInner), 0);
    }
    return TRUE;
  }

  void SaveToElement(CFilterQueue* queue, int position) override {
    UpdateData(TRUE);
    // With no stops there is nothing to store, and the element keeps what it had.
    if (stops_.GetStopCount() == 0) return;
    // The length is in bytes, and the records are laid out as StopsOf reads them back.
    queue->SetBinaryParam(position, L"GradientMapColorPos", stops_.GetStops(),
                          static_cast<int>(stops_.GetStopCount() * sizeof(GradientColorPos)));
  }

  // Replaces the base load completely, since the single row is a block that this page handles.
  // block and length start out empty, so a lookup that fills in nothing leads to the default
  // gradient below.
  void LoadFromElement(CFilterQueue* queue, int position, int defaults, int) override {
    void* block = nullptr;
    int length = 0;
    queue->GetBinaryParam(position, L"GradientMapColorPos", &block, &length, defaults);
    unsigned count = 0;
    std::unique_ptr<GradientColorPos[]> stops = StopsOf(block, length, &count);
    if (stops == nullptr) {
      count = 2;
      // The same black to white gradient as in OnInitDialog. It also guarantees at least one stop,
      // which the reads of the first and last colour below rely on.
      stops.reset(new GradientColorPos[2]{{kBlack, 0}, {kWhite, 100}});
    }
    // Once the bar has a window the stops go through it; before that they go directly to stops_.
    if (bar_.m_hWnd != nullptr) {
      // release gives the array away, so from here on the stops are read back from stops_ and not
      // through the old pointer.
      bar_.SetStops(stops.release(), count);
    } else {
      stops_.SetStops(stops.release(), count);
    }
    const GradientColorPos* held = stops_.GetStops();
    if (first_.m_hWnd != nullptr) first_.SetColor(held[0].color);
    if (last_.m_hWnd != nullptr) last_.SetColor(held[stops_.GetStopCount() - 1].color);
    UpdateData(FALSE);
  }

  void UpdateControls() override {
    if (bar_.m_hWnd != nullptr) bar_.UpdateControls();
  }

  const CExtFillStyle& Stops() const { return stops_; }

 protected:
  void OnOwnCommand(UINT id, int code) override {
    if (code == EN_CHANGE && id == kStopPosition) {
      // The box holds a float, so it is rounded to a whole percent instead of being cut off: 49.6
      // moves the stop to 50.
      bar_.MoveSelectedStop(static_cast<int>(std::lround(position_.GetValue())));
      return CommitChange(0);
    }
    if (code != BN_CLICKED) return;
    switch (id) {
      case kFirstColour:
        bar_.SetStartColor(first_.GetColor());
        break;
      case kLastColour:
        bar_.SetEndColor(last_.GetColor());
        break;
      case kStopColour:
        bar_.SetSelectedColor(selected_.GetColor());
        break;
      case kAddStop:
        // Returning here also skips the commit, as nothing has changed.
        if (stops_.GetStopCount() >= kMostStops) return;
        bar_.AddStopInLargestGap();
        break;
      case kRemoveStop:
        bar_.RemoveSelectedStop();
        break;
      case kRemoveInner:
        bar_.ResetStops();
        break;
      default:
        return;
    }
    // All the handled buttons meet here for one commit after the bar has changed the stops.
    CommitChange(0);
  }

 private:
  // The bar is given pointers to members of this page. It is declared last and so is destroyed
  // first, while those members still exist.
  CExtFillStyle stops_;
  CButtonColor first_, last_, selected_;
  CExtSpinEdit position_;
  CMultiColor bar_;
};

// ---- Profile: embedded, or converted into with an intent ----

constexpr int kBrowse = 20885, kProfileList = 20887, kProfileRow = 2;
constexpr UINT kBrowseBitmap = 4019, kProfileFilter = 30052, kNotAnRgbProfile = 30751;
constexpr COLORREF kBrowseMask = 0xC0C0C0;
constexpr DWORD kRgbSpace = 0x52474220;  // "RGB "

const PageItem kIntents[] = {{30823, 4}, {30825, 1}, {30824, 2}, {30822, 8}};
// Profile has no control named here because its list holds paths; DoDataExchange carries it.
// kProfileRow is its place in this table, counted from 0, and must follow if rows are moved.
const PageParam kProfile[] = {
    {.key = L"Mode", .control = Radio, .id = 20888, .minimum = 0, .maximum = 1, .handler = ModeChanged,
     .buttons = {20889}},
    {.key = L"Intent", .control = ComboData, .id = 20886, .handler = ModeChanged, .items = kIntents},
    {.key = L"Profile", .type = PageValue::String},
};
// The intent matters only for mode 1, the conversion.
const PageRule kProfileRules[] = {{20886, [](const P& p) { return p.Int(L"Mode") == 1; }}};
const SimplePageTable kProfileTable{3113, kProfile, kProfileRules, true, false};

// Whether the file is a profile of RGB colours.
bool IsRgbProfile(const wchar_t* path) {
  if (KimICMIsColorProfile(path) == 0) return false;
  int size = 0;
  // The loaded data is an array owned here and is freed on return. A failed load gives null, which
  // the next line counts as not RGB.
  std::unique_ptr<BYTE[]> profile(KimICMLoadProfile(path, size));
  return profile != nullptr && KimICMGetProfileDataColorSpace(profile.get()) == kRgbSpace;
}

// Adds the list of installed profiles and a browse button to the table page. The stored setting is
// a path, so the list must be filled before a path can be selected in it.
class CICCProfileFilterPage : public CSimpleFilterPage {
 public:
  CICCProfileFilterPage() : CSimpleFilterPage(kProfileTable) {}

  BOOL OnInitDialog() override {
    // This comes before the base call because the data exchange run during that call already uses
    // the list.
    profiles_.SubclassDlgItem(kProfileList, this);
    if (!CSimpleFilterPage::OnInitDialog()) return FALSE;
    if (browse_.SubclassDlgItem(kBrowse, this)) browse_.SetBitmaps(kBrowseBitmap, kBrowseMask, FALSE, FALSE);
    FillColorProfileList(profiles_);
    // The exchange during the base call met an unfilled list, so it is repeated to select the
    // stored profile.
    UpdateData(FALSE);
    return TRUE;
  }

  int CanRun() override {
    // Takes in what the controls show, so that the run uses it; the answer is 1 in all cases.
    UpdateData(TRUE);
    return 1;
  }

 protected:
  // The profile travels as the path of the list's entry.
  void DoDataExchange(CDataExchange* pDX) override {
    CSimpleFilterPage::DoDataExchange(pDX);
    // The path goes through a local string because the field is of another string type. It is
    // written back only when the exchange reads from the controls.
    std::wstring path = fields_[kProfileRow].s.GetString();
    DDX_ColorProfile(pDX, profiles_, path);
    if (pDX->m_bSaveAndValidate) fields_[kProfileRow].s = path.c_str();
  }

  void OnOwnCommand(UINT id, int code) override {
    if (id == kBrowse && code == BN_CLICKED) return Browse();
    // The list holds the profiles found and browsed; nothing is typed into it.
    if (id == kProfileList && code == CBN_SELCHANGE) RunHandler(ModeChanged);
  }

 private:
  // A profile from anywhere, copied into the user's colour folder; only RGB profiles serve.
  void Browse() {
    UpdateData(TRUE);
    wchar_t folder[260]{};
    // The 260 characters make 520 bytes.
    DWORD size = static_cast<DWORD>(std::size(folder) * 2);  // counted in UTF-16 bytes
    KimICMGetColorDirectory(folder, &size);
    const std::wstring filter = LoadText(kProfileFilter);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), this);
    // The dialog keeps just this pointer, so the buffer must live until DoModal has returned.
    dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK) return;
    const CString chosen = dialog.GetPathName();
    // A refused file leaves the list, the selection and the element as they were.
    if (!IsRgbProfile(chosen.GetString())) {
      AppMessageBoxId(m_hWnd, kNotAnRgbProfile, MB_ICONERROR, -1);
      return;
    }
    const int index = InstallColorProfile(profiles_, chosen.GetString());
    // Selecting from code sends no selection message, so OnOwnCommand does not hear of it and the
    // update and commit are made here. A negative index leaves the old selection.
    if (index >= 0) profiles_.SetCurSel(index);
    UpdateControls();
    CommitChange(0);
  }

  CColorProfileComboBox profiles_;
  CKBitmapButton browse_;
};

const PageParam kShader[] = {{.key = L"SourceCode", .type = PageValue::String, .control = Text, .id = 21100}};

// These pages need no class, as their rows and rules say all there is to them.
const SimplePageTable kTablePages[] = {
    {3136, kEqualize},
    {3137, kExplosion},
    {3138, kExposure, kExposureRules},
    {3142, kShader},
};

}  // namespace

// The fade border, profile and gradient pages have classes of their own; the other ids are looked
// up in the table, with null as the answer for an unknown one.
CFilterPage2* CreateEqualizeToProfilePage(UINT templateId) {
  if (templateId == 3139) return new (std::nothrow) CFadeBorderFilterPage;
  if (templateId == 3113) return new (std::nothrow) CICCProfileFilterPage;
  if (templateId == 3141) return new (std::nothrow) CGradientFilterPage;
  return CreateTablePage(kTablePages, templateId);
}
