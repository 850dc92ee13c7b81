// SPDX-License-Identifier: GPL-3.0-or-later
// A property sheet with two pages in a real window on the desktop, driven by input that goes
// through the X server as a user's would: the date and time picker on the first page is
// clicked and its day stepped with the Up key, the second tab clicked, a check box clicked
// (which enables Apply), Apply and then OK pressed. The first page is photographed after the
// date changed ("<name>_date.png"), the second with Apply enabled. Checks what the pages stored when they
// were applied and that the sheet ended with OK. Exits 0 only when every check passes.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/afx/afxdatetime.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/button.h"
#include "platform/ui/datetime_picker.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/static_control.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

// Run lays out two page templates in memory, builds a page on each, and blocks in the sheet's
// DoModal while a timer drives the script. At a tick the step runner either sends the current
// step's input or checks the live controls for its effect. The pages copy their controls into
// plain fields when they are applied, and Run compares those fields after the modal loop has
// ended. The templates must outlive the pages, and the pages the sheet, because only pointers and
// references link them.
constexpr int kTitleId = 301;
constexpr int kTakenId = 302;
constexpr int kKeepId = 311;
constexpr int kQualityId = 312;
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 250;
// 200 ticks of 250 ms give the whole script about 50 seconds.
constexpr int kMaxTicks = 200;
// A step's input is sent again on the ninth tick after it was last sent, about 2.25 seconds later.
constexpr int kPatience = 8;
constexpr int kMinColours = 16;
constexpr unsigned kUpKey = 0xFF52;
// The third field is the day of the week, so the date is 15 June 2024, 10:30. A mid-month day can
// be stepped a few times without leaving June, which the month check in Run relies on.
constexpr SYSTEMTIME kTaken = {2024, 6, 0, 15, 10, 30, 0, 0};

std::vector<std::byte> PageTemplate(const wchar_t* title, std::vector<kp::ui::DialogItemSpec> items) {
  kp::ui::DialogSpec spec;
  spec.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
  spec.cx = 200;
  spec.cy = 90;
  spec.title = title;
  spec.items = std::move(items);
  return kp::ui::DialogTemplateBytes(spec);
}

// A page made from a template in memory that tells the sheet of every change.
class Page : public CPropertyPage {
 public:
  // Keeps a pointer into `bytes`, so the vector must stay alive and unchanged until the sheet has
  // closed.
  explicit Page(const std::vector<std::byte>& bytes) {
    m_psp.dwFlags |= PSP_DLGINDIRECT;
    m_psp.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data());
  }
  int applied = 0;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The high word of wParam holds the notification code and the low word the control's id.
    // SetModified is what enables the sheet's Apply button.
    if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == EN_CHANGE) SetModified();
    return CPropertyPage::OnCommand(wParam, lParam);
  }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    if (reinterpret_cast<const NMHDR*>(lParam)->code == DTN_DATETIMECHANGE) SetModified();
    return CPropertyPage::OnNotify(wParam, lParam, pResult);
  }
};

class PhotoPage : public Page {
 public:
  using Page::Page;
  SYSTEMTIME taken{};
  // Stays GDT_ERROR until the page is applied, so Run can tell a date that was never stored from a
  // valid one.
  DWORD taken_state = GDT_ERROR;

  BOOL OnInitDialog() override {
    Page::OnInitDialog();
    // The picker object must be attached to the control before the format and time can be set
    // through it. The format puts the day first, where ClickDay aims.
    picker_.SubclassDlgItem(kTakenId, this);
    picker_.SetFormat(L"dd/MM/yyyy HH:mm");
    picker_.SetTime(&kTaken);
    SetDlgItemText(kTitleId, L"Harbour at dawn");
    return TRUE;
  }
  BOOL OnApply() override {
    ++applied;
    // Read here because the control no longer exists when Run checks the result.
    taken_state = picker_.GetTime(&taken);
    return Page::OnApply();
  }
  CDateTimeCtrl& Picker() { return picker_; }

 private:
  CDateTimeCtrl picker_;
};

class OutputPage : public Page {
 public:
  using Page::Page;
  // Starts as neither checked nor unchecked, so a page that was never applied cannot pass for a
  // ticked box.
  UINT keep = BST_INDETERMINATE;

  BOOL OnApply() override {
    ++applied;
    keep = IsDlgButtonChecked(kKeepId);
    return Page::OnApply();
  }
};

class Sheet : public CPropertySheet {
 public:
  Sheet(std::string screenshot, PhotoPage& photo, OutputPage& output)
      : CPropertySheet(L"Photo properties"), screenshot_(std::move(screenshot)), photo_(photo), output_(output) {
    // The order sets the tab indices: 0 is the photo page and 1 the output page, which the
    // script's second-tab step uses.
    AddPage(&photo_);
    AddPage(&output_);
  }

  BOOL OnInitDialog() override {
    const BOOL result = CPropertySheet::OnInitDialog();
    // The steps must be in place before the first tick: with an empty list the runner answers
    // false and the sheet would be cancelled.
    Prepare();
    SetTimer(kTickTimer, kTickMs, nullptr);
    return result;
  }
  void OnTimer(UINT_PTR id) {
    if (id == kTickTimer) Tick();
  }

  std::vector<std::string> failures;
  WORD stepped_day = 0;

 private:
  HWND Button(int id) const { return ::GetDlgItem(m_hWnd, id); }
  HWND Picker() const { return photo_.Picker().m_hWnd; }

  SYSTEMTIME Shown() const {
    SYSTEMTIME time{};
    photo_.Picker().GetTime(&time);
    return time;
  }

  void Prepare() {
    // The checks run on a later tick than the input. The last check never holds: OK succeeds by
    // closing the sheet, and until then it is clicked again whenever the patience runs out.
    steps_.SetSteps({
        {"click the date picker's day", [this] { ClickDay(); }, [this] { return ::GetFocus() == Picker(); }},
        {"step the day with the Up key", [] { kp::ui::qt_host::FakeKey(kUpKey); },
         [this] { return Shown().wDay != kTaken.wDay; }},
        {"photograph the first page", [this] { Photograph(DateScreenshot()); }, [this] { return RememberDay(); }},
        {"click the second tab", [this] { ClickTab(1); }, [this] { return GetActiveIndex() == 1; }},
        {"click the check box", [this] { kp::ui::qt_host::FakeClick(CentreOf(::GetDlgItem(output_.m_hWnd, kKeepId))); },
         [this] {
           // The date change has already marked the first page as modified, so an enabled Apply
           // alone would not show that this click arrived.
           return ::IsDlgButtonChecked(output_.m_hWnd, kKeepId) == BST_CHECKED && ::IsWindowEnabled(Button(ID_APPLY_NOW));
         }},
        {"photograph the second page", [this] { Photograph(screenshot_); }, [] { return true; }},
        {"press Apply", [this] { kp::ui::qt_host::FakeClick(CentreOf(Button(ID_APPLY_NOW))); },
         [this] { return output_.applied == 1 && photo_.applied == 1 && !::IsWindowEnabled(Button(ID_APPLY_NOW)); }},
        {"press OK", [this] { kp::ui::qt_host::FakeClick(CentreOf(Button(IDOK))); }, [] { return false; }},
    });
  }

  void Tick() {
    // As the last step is never done, false here means the ticks ran out.
    if (!steps_.Tick()) GiveUp();
  }

  // The day field is the first one: a little right of the picker's left edge.
  void ClickDay() {
    RECT client{};
    ::GetClientRect(Picker(), &client);
    // A client rectangle starts at 0, so half of `bottom` is the middle of the picker's height.
    POINT point{8, client.bottom / 2};
    ::ClientToScreen(Picker(), &point);
    kp::ui::qt_host::FakeClick(point);
  }

  void ClickTab(int index) {
    const HWND tabs = GetTabControl()->m_hWnd;
    // The tab's rectangle is in the tab control's client coordinates, hence the conversion before
    // the click.
    RECT rect{};
    ::SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ::ClientToScreen(tabs, &point);
    kp::ui::qt_host::FakeClick(point);
  }

  // Called as a step's check, it records the day actually shown, since a repeated Up key may have
  // moved it further than 16.
  bool RememberDay() {
    stepped_day = Shown().wDay;
    return true;
  }

  void Photograph(const std::string& path) { PhotographScreen(path, kMinColours, failures); }

  std::string DateScreenshot() const {
    const std::string suffix = ".png";
    // Drops the last four characters without comparing them: "out/sheet.png" gives
    // "out/sheet_date.png". A path of four characters or fewer is kept whole.
    const std::string stem =
        screenshot_.size() > suffix.size() ? screenshot_.substr(0, screenshot_.size() - suffix.size()) : screenshot_;
    return stem + "_date.png";
  }

  void GiveUp() {
    // Stopping the timer first keeps another tick from reporting the same steps twice. Cancelling
    // then ends DoModal with something other than IDOK, which Run reports as well.
    KillTimer(kTickTimer);
    for (const std::string& failure : steps_.Unfinished()) failures.push_back(failure);
    PressButton(PSBTN_CANCEL);
  }

  const std::string screenshot_;
  PhotoPage& photo_;
  OutputPage& output_;
  StepScript steps_{kMaxTicks, kPatience};

  DECLARE_MESSAGE_MAP()
};

// Routes WM_TIMER to OnTimer; without this entry the script would get no ticks.
BEGIN_MESSAGE_MAP(Sheet, CPropertySheet)
  ON_WM_TIMER()
END_MESSAGE_MAP()

int Run(const std::string& screenshot) {
  kp::ui::qt_host::Scope host;
  // The exception reaches RunScreenshotProgram, which exits with 2, while a failed check exits
  // with 1.
  if (!kp::ui::RegisterStandardControlClasses()) throw std::runtime_error("the controls could not be registered");
  const std::vector<std::byte> photo_template = PageTemplate(
      L"Photo", {kp::ui::DialogItem(WC_STATICW, L"&Title:", static_cast<DWORD>(-1), 0, 7, 9, 40, 8),
                 kp::ui::DialogItem(WC_EDITW, L"", kTitleId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 7, 140, 12),
                 kp::ui::DialogItem(WC_STATICW, L"T&aken:", static_cast<DWORD>(-1), 0, 7, 27, 40, 8),
                 kp::ui::DialogItem(DATETIMEPICK_CLASSW, L"", kTakenId, WS_TABSTOP, 50, 25, 100, 14)});
  const std::vector<std::byte> output_template = PageTemplate(
      L"Output", {kp::ui::DialogItem(WC_BUTTONW, L"&Keep the original", kKeepId, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 7,
                                     120, 10),
                  kp::ui::DialogItem(WC_STATICW, L"&Quality:", static_cast<DWORD>(-1), 0, 7, 25, 40, 8),
                  kp::ui::DialogItem(WC_EDITW, L"90", kQualityId, WS_BORDER | WS_TABSTOP | ES_NUMBER, 50, 23, 30, 12)});
  PhotoPage photo(photo_template);
  OutputPage output(output_template);
  Sheet sheet(screenshot, photo, output);
  const INT_PTR result = sheet.DoModal();
  std::vector<std::string> failures = sheet.failures;
  if (result != IDOK) failures.push_back("the sheet ended with " + std::to_string(result));
  // The stored day must match the one shown after the key and differ from 15. For example, 16/6
  // passes if 16 was shown.
  if (photo.taken_state != GDT_VALID || photo.taken.wDay != sheet.stepped_day || photo.taken.wDay == kTaken.wDay ||
      photo.taken.wMonth != kTaken.wMonth) {
    failures.push_back("the first page stored the date " + std::to_string(photo.taken.wDay) + "/" +
                       std::to_string(photo.taken.wMonth));
  }
  if (output.keep != BST_CHECKED) failures.push_back("the second page did not store the check box");
  // Each page is applied once by Apply and once by OK, so a count of 1 means one of the two missed
  // it.
  if (photo.applied != 2 || output.applied != 2) failures.push_back("Apply and OK did not reach both pages");
  for (const std::string& failure : failures) std::fprintf(stderr, "property_sheet_window: %s\n", failure.c_str());
  return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "property_sheet_window", Run); }
