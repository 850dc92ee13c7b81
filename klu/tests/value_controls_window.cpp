// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's value controls on a real desktop, in the dark scheme: a slider with its value
// buddy, a spin edit, a rating control, a colour label control and an angle dial, each put
// over a placeholder of the dialog's template. Input goes through the X server (XTEST): the
// slider's thumb is dragged, a number typed into the spin edit, a rating star and a label
// square clicked and the dial clicked above its centre. The program checks every value and
// the EN_CHANGE and pick messages the dialog received, photographs the screen and checks that
// the picture is not blank. Exits 0 only when every check passes.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/lists/color_shift_list.h"
#include "klu/controls/lists/metadata_list.h"
#include "klu/controls/panels/histogram_panel.h"
#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/values/angle_ctrl.h"
#include "klu/controls/values/color_label_ctrl.h"
#include "klu/controls/values/history_combo_box.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/tests/scripted_dialog.h"
#include "klu/tests/window_program.h"
#include "platform/gdi/objects.h"
#include "platform/ui/combobox.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/list_view.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// The ids 401 to 405 belong to the template's placeholders, and the script looks for EN_CHANGE
// under the same numbers, so each value control must report with its placeholder's id. 406 is a
// real combo box in the template; 407 to 409 have no template item and are created in
// AddPanelsAndLists.
constexpr int kSliderId = 401, kSpinId = 402, kRatingId = 403, kLabelId = 404, kAngleId = 405;
constexpr int kHistoryId = 406, kShiftListId = 407, kMetadataListId = 408, kHistogramId = 409;
constexpr int kOkId = 1;
constexpr UINT kTickMs = 250;
// The limit for the whole script: 160 ticks of 250 ms are about 40 seconds. kPatience counts ticks
// within one stage instead.
constexpr int kMaxTicks = 160;
constexpr int kPatience = 8;
constexpr int kMinColours = 32;
constexpr float kSliderStart = 20;
constexpr int kPickedRating = 4, kPickedLabel = 2;
constexpr unsigned kEnd = 0xFF57, kBackSpace = 0xFF08;

// The five Static items carry only an id and a place for the controls that OnInitDialog puts over
// them. The combo box is used itself, subclassed by the history control.
kp::ui::DialogSpec ValuesTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.x = 30;
  spec.y = 20;
  spec.cx = 330;
  spec.cy = 272;
  spec.title = L"Values";
  spec.items = {
      kp::ui::DialogItem(L"Static", L"", kSliderId, 0, 10, 10, 150, 14),
      kp::ui::DialogItem(L"Static", L"", kSpinId, 0, 10, 34, 50, 13),
      kp::ui::DialogItem(L"Static", L"", kRatingId, 0, 70, 36, 56, 10),
      kp::ui::DialogItem(L"Static", L"", kLabelId, 0, 10, 58, 94, 10),
      kp::ui::DialogItem(L"Static", L"", kAngleId, 0, 170, 10, 70, 90),
      kp::ui::DialogItem(L"ComboBox", L"", kHistoryId, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 10, 76, 120, 80),
      kp::ui::DialogItem(L"Button", L"OK", kOkId, BS_PUSHBUTTON | WS_TABSTOP, 270, 252, 50, 14),
  };
  return spec;
}

// The point is taken by value, so the conversion changes the copy and the caller's client
// coordinates stay as they were.
POINT ScreenOf(HWND hwnd, POINT client) {
  ClientToScreen(hwnd, &client);
  return client;
}

// Script and the dialog refer to each other. The Script methods that reach into the dialog's
// controls are therefore defined after ValuesDialog.
class ValuesDialog;

// The input the script sends through the X server and what the dialog has seen arrive.
class Script {
 public:
  explicit Script(std::string screenshot) : screenshot_(std::move(screenshot)) {}
  void Start(ValuesDialog* dialog);
  void Tick();
  // Both sets only grow: a message seen in a first attempt still counts after a retry. That is why
  // the waiting stages also test the control's present value.
  void NoteChange(UINT id) { changed_.insert(id); }
  void NotePick(UINT message) { picked_.insert(message); }
  std::vector<std::string> Failures() const { return failures_; }

 private:
  // Most steps come as a pair: one stage sends input and moves on in the same tick, the next looks
  // at the result on later ticks, when the dialog has had time to handle its messages. kType does
  // both, since it holds its keys back until the field has the focus.
  enum class Stage {
    kDrag,
    kAwaitSlider,
    kClickField,
    kType,
    kAwaitSpin,
    kRate,
    kAwaitRating,
    kLabel,
    kAwaitLabel,
    kTurn,
    kAwaitAngle,
    kPhotograph
  };
  void Next(Stage stage) {
    stage_ = stage;
    // Every change of stage starts a new count, so a retry gets the full patience again.
    waited_ = 0;
  }
  // Waits for the condition, repeating the stage before after the patience runs out.
  void Await(bool done, Stage next, Stage again) {
    // A control that still holds the mouse capture has not finished with the last click or drag,
    // and the next click would go to it; so a met condition alone is not enough.
    if (done && ::GetCapture() == nullptr) return Next(next);
    // With a patience of 8 the ninth tick without success goes back to the sending stage, about
    // 2.25 seconds after the first look.
    if (++waited_ > kPatience) Next(again);
  }
  void Finish();

  const std::string screenshot_;
  // Null until Start, which also starts the ticks; Tick and Finish use it unchecked.
  ValuesDialog* dialog_ = nullptr;
  Stage stage_ = Stage::kDrag;
  int ticks_ = 0, waited_ = 0;
  std::set<UINT> changed_, picked_;
  bool finished_ = false;
  std::vector<std::string> failures_;
};

// The controls are public because the script reads their values and rectangles directly. The
// script is held by reference and must outlive the dialog.
class ValuesDialog : public ScriptedDialog<CExtDialog> {
 public:
  explicit ValuesDialog(Script& script) : ScriptedDialog(0), script_(script) { strRegistryKey = L"Dialogs\\Values"; }

  BOOL OnInitDialog() override {
    CExtDialog::OnInitDialog();
    slider.CreateFromPlaceholder(kSliderId, this, 0, 100, 1, kSliderStart, L"%3.0f%%", ESF_EDIT);
    const ExtSliderStop ramp[] = {{0, RGB(20, 20, 20)}, {100, RGB(250, 200, 40)}};
    slider.SetGradient(ramp, 2);
    spin.CreateFromPlaceholder(kSpinId, this, 0, 100, 0.5f, L"%1.1f", 0, FALSE);
    rating.CreateFromPlaceholder(this, kRatingId, 1, TRUE, TRUE);
    label.useScheme = 1;
    label.CreateFromPlaceholder(this, kLabelId, L"", TRUE);
    angle.CreateFromPlaceholder(kAngleId, this, 30, 0, 0);
    AddPanelsAndLists();
    RestoreWindowPlacement();
    // Last, because the first tick already asks the slider for its thumb and later ones use the
    // other controls.
    script_.Start(this);
    return TRUE;
  }

  CExtSliderCtrl slider;
  CExtSpinEdit spin;
  CExtRatingCtrl rating;
  CExtColorLabelCtrl label;
  CExtAngleCtrl angle;
  CHistoryComboBox history;
  CColorShiftListCtrl shifts;
  CMetadataListCtrl fields;
  CExtPanelHistogram histogram;

 protected:
  void OnScriptTick() override { script_.Tick(); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_COMMAND:
        // The high word is the notification and the low word the control's id. The message still
        // goes on to the base class, while the two pick messages below end here with 0.
        if (HIWORD(wParam) == EN_CHANGE) script_.NoteChange(LOWORD(wParam));
        break;
      case WM_EXT_RATINGPICKED:
      case WM_EXT_COLORLABEL: script_.NotePick(message); return 0;
      default: break;
    }
    return ScriptedDialog::WindowProc(message, wParam, lParam);
  }

 private:
  // Shown for the photograph: a history, a histogram, a colour-shift list and a metadata list.
  void AddPanelsAndLists() {
    history.SubclassDlgItem(kHistoryId, this);
    history.LoadHistory(L"Values", L"{name}_{counter}.jpg");
    history.AddToHistory(L"Holiday {date}.jpg", FALSE);
    histogram.bUseScheme = TRUE;
    histogram.strRegKey = L"";
    histogram.Create(this, kHistogramId, L"");
    // SWP_NOSIZE makes the two zeros for width and height ignored; the panel keeps the size Create
    // gave it.
    histogram.SetWindowPos(nullptr, 14, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    picture_ = Ramp();
    histogram.SetImage(picture_, 0);
    histogram.ShowWindow(SW_SHOW);
    shifts.useScheme = TRUE;
    shifts.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED, RECT{290, 150, 480, 262},
                  this, kShiftListId);
    int column = 0;
    for (const wchar_t* title : {L"Colour", L"Hue", L"Sat.", L"Value", L""})
      shifts.InsertColumn(column++, title, 0, 36);
    // All five columns are inserted 36 wide; the untitled last one, index 4, is then narrowed to
    // 4.
    shifts.SetColumnWidth(4, 4);
    // The list is handed the address of the member's own element. The loop must run by reference:
    // with a copy, the address would be that of a variable that ends with each round.
    for (ColorShiftEntry& entry : entries_) AddColorItem(shifts, L"", &entry);
    SetupTipsAndHeader(shifts);
    SendMessage(WM_SIZE, 0, 0);
    shifts.SendMessage(WM_SIZE, 0, 0);
    fields.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED, RECT{14, 280, 480, 370}, this,
                  kMetadataListId);
    fields.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    fields.InsertColumn(0, L"Field", 0, 180);
    fields.InsertColumn(1, L"Value", 0, 260);
    fields.InsertColumn(2, L"", 0, 20);
    fields.Init(0, L"-");
    const struct {
      const wchar_t* name;
      const wchar_t* value;
      int kind;
      COLORREF background;
    } rows[] = {{L"Project", L"Kelvo", MLE_TEXT, 0}, {L"Client", L"", MLE_TEXT, 0},
                {L"Shot on", L"04/02/2024 10:00:00", MLE_DATE, RGB(250, 240, 200)}, {L"Frames", L"36", MLE_NONE, 0}};
    for (const auto& row : rows) {
      // Inserting at the current count appends, so the rows keep the array's order and the check
      // below falls on "Project".
      const int index = fields.InsertItem(fields.GetItemCount(), row.name);
      fields.SetItemText(index, 1, row.value);
      // The item data carries a pointer to a separate heap object for each row, with its
      // background and kind.
      fields.SetItemData(index, reinterpret_cast<DWORD_PTR>(new MetadataRow{row.background, row.kind, 0, {}, 0}));
    }
    fields.SetCheck(0, TRUE);
  }
  // A picture with every level of grey and a red ramp, for a full histogram.
  static HIMAGE Ramp() {
    const HIMAGE image = KIMCreateImage(256, 32, 24);
    BYTE* bits = KIMGetBits(image);
    // Rows are padded to a multiple of four bytes. Here 256 * 3 = 768 is one already, so the
    // stride is 768.
    const int stride = (256 * 3 + 3) & ~3;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 256; ++x) {
        BYTE* p = bits + y * stride + x * 3;
        // The first 16 rows have three equal bytes, a grey from 0 to 255. In the others the first
        // two bytes are a third of the last: x = 255 gives 85, 85, 255, a red.
        p[0] = p[1] = static_cast<BYTE>(y < 16 ? x : x / 3);
        p[2] = static_cast<BYTE>(x);
      }
    }
    return image;
  }

  Script& script_;
  HIMAGE picture_ = 0;
  ColorShiftEntry entries_[3] = {
      {200, 60, 40, {}, 40, 1, 1}, {40, 150, 60, {}, 0, 2, 1}, {70, 90, 220, {}, -30, 1, 0.6f}};

 public:
  // The dialog owns the picture made by Ramp; the handle stays 0 if OnInitDialog did not run, and
  // then there is nothing to delete.
  ~ValuesDialog() override {
    if (picture_) KIMDeleteImage(picture_);
  }
};

void Script::Start(ValuesDialog* dialog) {
  dialog_ = dialog;
  dialog->StartTicks(kTickMs);
}

void Script::Tick() {
  if (finished_) return;
  // When the time is up, Finish checks whatever values have been reached; a script stopped before
  // kPhotograph takes no picture.
  if (++ticks_ > kMaxTicks) return Finish();
  namespace qt = kp::ui::qt_host;
  ValuesDialog& d = *dialog_;
  switch (stage_) {
    case Stage::kDrag: {
      // The thumb is looked up anew on each attempt, since an earlier drag may have moved it. The
      // pointer goes to its middle, presses, moves 80 pixels right in two steps and releases.
      RECT thumb{};
      d.slider.GetThumbRect(&thumb);
      const POINT grab =
          ScreenOf(d.slider.m_hWnd, POINT{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2});
      qt::FakeMouse(grab, 0, false);
      qt::FakeMouse(grab, 1, true);
      qt::FakeMouse(POINT{grab.x + 40, grab.y}, 0, false);
      qt::FakeMouse(POINT{grab.x + 80, grab.y}, 0, false);
      qt::FakeMouse(POINT{grab.x + 80, grab.y}, 1, false);
      return Next(Stage::kAwaitSlider);
    }
    case Stage::kAwaitSlider:
      // Only a value above the starting 20 is asked for, because what 80 pixels are worth depends
      // on the slider's width.
      return Await(changed_.count(kSliderId) != 0 && d.slider.GetValue() > kSliderStart, Stage::kClickField,
                   Stage::kDrag);
    case Stage::kClickField:
      qt::FakeClick(CentreOf(d.spin.m_hWnd));
      return Next(Stage::kType);
    case Stage::kType:
      // Once the click has put the focus there: the old number removed, the new one typed.
      if (::GetFocus() != d.spin.m_hWnd) return Await(false, Stage::kType, Stage::kClickField);
      // Backspace removes to the left, so the caret goes to the end first. The longest text the
      // range and format allow, "100.0", has five characters, which six presses cover.
      qt::FakeKey(kEnd);
      for (int i = 0; i < 6; ++i) qt::FakeKey(kBackSpace);
      // Typed with a decimal comma, while the next stage expects 42.5: the field has to read the
      // comma as the decimal sign. 42.5 is exact in a float, so comparing with == works.
      qt::FakeTyping(L"42,5");
      return Next(Stage::kAwaitSpin);
    case Stage::kAwaitSpin:
      return Await(changed_.count(kSpinId) != 0 && d.spin.GetValue() == 42.5f, Stage::kRate, Stage::kClickField);
    case Stage::kRate: {
      const RECT cell = d.rating.CellRect(kPickedRating);
      qt::FakeClick(ScreenOf(d.rating.m_hWnd, POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}));
      return Next(Stage::kAwaitRating);
    }
    case Stage::kAwaitRating:
      return Await(d.rating.GetRating() == kPickedRating && picked_.count(WM_EXT_RATINGPICKED) != 0, Stage::kLabel,
                   Stage::kRate);
    case Stage::kLabel: {
      const RECT square = d.label.SquareRect(kPickedLabel);
      qt::FakeClick(ScreenOf(d.label.m_hWnd, POINT{square.left + 6, square.top + 6}));
      return Next(Stage::kAwaitLabel);
    }
    case Stage::kAwaitLabel:
      return Await(picked_.count(WM_EXT_COLORLABEL) != 0 && d.label.IsChecked(kPickedLabel), Stage::kTurn,
                   Stage::kLabel);
    case Stage::kTurn: {
      const POINT centre = d.angle.Centre();
      // Client y grows downwards, so subtracting half the radius clicks straight above the centre,
      // which the dial must read as 90 degrees, give or take less than one.
      qt::FakeClick(ScreenOf(d.angle.m_hWnd, POINT{centre.x, centre.y - d.angle.Radius() / 2}));
      return Next(Stage::kAwaitAngle);
    }
    case Stage::kAwaitAngle:
      return Await(changed_.count(kAngleId) != 0 && std::fabs(d.angle.GetAngle() - 90) < 1, Stage::kPhotograph,
                   Stage::kTurn);
    case Stage::kPhotograph:
      PhotographScreen(screenshot_, kMinColours, failures_);
      return Finish();
  }
}

void Script::Finish() {
  // Set first, so that a tick arriving late returns at once. The values are checked again here
  // because the time limit can lead to this point from any stage.
  finished_ = true;
  ValuesDialog& d = *dialog_;
  d.StopTicks();
  if (!changed_.count(kSliderId) || d.slider.GetValue() <= kSliderStart) {
    failures_.push_back("dragging the slider gave " + std::to_string(d.slider.GetValue()));
  }
  CString buddy;
  d.slider.GetBuddy()->GetWindowText(buddy);
  // The expected text comes from the slider's own value, with any fraction cut off: 57 must read
  // "57%".
  if (buddy != (std::to_wstring(static_cast<int>(d.slider.GetValue())) + L"%").c_str()) {
    failures_.push_back("the slider's buddy shows \"" + kp::WideToUtf8(buddy.GetString()) + "\" for " +
                        std::to_string(d.slider.GetValue()));
  }
  if (!changed_.count(kSpinId) || d.spin.GetValue() != 42.5f) {
    failures_.push_back("typing into the spin edit gave " + std::to_string(d.spin.GetValue()));
  }
  if (d.rating.GetRating() != kPickedRating) {
    failures_.push_back("the rating is " + std::to_string(d.rating.GetRating()));
  }
  if (!d.label.IsChecked(kPickedLabel)) failures_.push_back("the colour label's click chose nothing");
  if (std::fabs(d.angle.GetAngle() - 90) >= 1) {
    failures_.push_back("the dial shows " + std::to_string(d.angle.GetAngle()));
  }
  d.EndDialog(IDOK);
}

int Run(const std::string& screenshot) {
  const window_program::Session session({.registryRoot = "Software\\KelvoValues", .scheme = 3});
  // The script is declared before the dialog that refers to it, so it is destroyed after it and
  // its failures can still be read when the dialog has closed.
  Script script(screenshot);
  ValuesDialog dialog(script);
  return RunScriptedDialog("value_controls_window", dialog, ValuesTemplate(), [&] { return script.Failures(); });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "value_controls_window", Run); }
