// SPDX-License-Identifier: GPL-3.0-or-later
// The restore dialog of the JPEG marker dialogs on a real desktop, as the support library
// shows it for a photo's backup: through the X server (XTEST) the second row's check box is
// clicked (clearing it) and the option is checked; the screen is photographed and Enter
// confirms. The program checks what the dialog wrote into the records and the option. Exits 0
// only when every check passes.
#include <cstring>
#include <string>
#include <vector>

#include "kbadlgs/jpeg_markers.h"
#include "kbadlgs/res/markers_ids.h"
#include "kbadlgs/tests/window_script.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;

constexpr int kMaxTicks = 200;

// The check state follows from the segment state: everything but an unchanged segment starts
// checked, so the five records in Run start as 0, 1, 1, 1, 0.
tagJpegMarkerEntry Entry(uint16_t code, uint32_t length, int32_t state, const char* identifier) {
  tagJpegMarkerEntry entry{code, length, 20, state, state != kJpegMarkerSame, {}};
  std::strncpy(entry.identifier, identifier, sizeof entry.identifier - 1);
  return entry;
}

// Finds the dialog by its full title, so the file name here must match the one that Run passes. It
// is looked up anew on each call and is null before the dialog appears and after it closes, which
// the first and last steps rely on.
HWND Dialog() { return ::FindWindowW(nullptr, L"Restore Metadata Segments - IMG_2041.JPG"); }
HWND List() { return Dialog() ? ::GetDlgItem(Dialog(), IDC_JM_RESTORE_LIST) : nullptr; }
HWND Option() { return Dialog() ? ::GetDlgItem(Dialog(), IDC_JM_RESTORE_OPTION) : nullptr; }

// The state image index is 2 for a checked box and 1 for an empty one, hence the subtraction
// before the comparison with 1.
bool RowChecked(int row) {
  return ((::SendMessageW(List(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) >> 12) - 1) == 1;
}

// The middle of a row's check box: the state image at the row's left edge.
POINT CheckBoxOf(int row) {
  RECT bounds{};
  // LVM_GETITEMRECT takes the wanted part of the row in the left field and then overwrites the
  // whole rectangle with the answer, so this must be set before the message is sent.
  bounds.left = LVIR_BOUNDS;
  ::SendMessageW(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
  // Eight pixels in from the row's left edge, halfway down the row, turned from list to screen
  // coordinates because the click goes through the X server.
  return ScreenPoint(List(), bounds.left + 8, (bounds.top + bounds.bottom) / 2);
}


// A timer callback gets no pointer of the caller's, so the script and the failure list reach
// OnTick through these globals. Both point at locals of Run and hold while Run waits in the
// dialog.
StepScript* g_script = nullptr;
std::vector<std::string>* g_failures = nullptr;
bool g_photographed = false;
std::string g_screenshot;

// Runs from the dialog's own modal loop. When Tick returns false the timer stops and the
// unfinished steps become failures. A dialog that is still open is then ended with IDABORT, as the
// entry point would otherwise not return; its answer is then 3, which Run reports too.
void OnTick(HWND, UINT, UINT_PTR timer, DWORD) {
  if (g_script->Tick()) return;
  ::KillTimer(nullptr, timer);
  std::vector<std::string> unfinished = g_script->Unfinished();
  g_failures->insert(g_failures->end(), unfinished.begin(), unfinished.end());
  if (Dialog()) ::EndDialog(Dialog(), IDABORT);
}

int Run(const std::string& screenshot) {
  // The host comes first, as the controls and the dialog need it, and as the first local it is
  // destroyed last.
  qt::Scope host;
  if (!kp::ui::RegisterStandardControlClasses()) throw std::runtime_error("the controls could not be registered");
  std::vector<tagJpegMarkerEntry> entries{
      Entry(0xFFE0, 14, kJpegMarkerSame, "JFIF"),
      Entry(0xFFE1, 5120, kJpegMarkerChanged, "Exif"),
      Entry(0xFFED, 930, kJpegMarkerMissing, "Photoshop 3.0"),
      Entry(0xFFE1, 2811, kJpegMarkerMissing, "http://ns.adobe.com/xap/1.0/"),
      Entry(0xFFFE, 24, kJpegMarkerSame, "Holiday on the coast"),
  };
  std::vector<std::string> failures;
  StepScript script(kMaxTicks, kPatience);
  script.SetSteps({
      {"the dialog is on the screen", [] {}, [] { return Dialog() && ::IsWindowVisible(Dialog()); }},
      {"a click on the second row's check box clears it",
       [] {
         // A click toggles the box, so it is sent only while the row is checked; running the
         // action again after it has worked would not check the row anew. The step's condition
         // also waits until no window holds the mouse capture, so that the click is over before
         // the next one.
         if (RowChecked(1)) ClickThroughServer(CheckBoxOf(1));
       },
       [] { return !RowChecked(1) && ::GetCapture() == nullptr; }},
      {"a click on the option checks it",
       [] {
         if (::SendMessageW(Option(), BM_GETCHECK, 0, 0) != BST_CHECKED) ClickThroughServer(CentreOf(Option()));
       },
       [] { return ::SendMessageW(Option(), BM_GETCHECK, 0, 0) == BST_CHECKED && ::GetCapture() == nullptr; }},
      {"the dialog is photographed",
       [&] {
         // Has to come before the Enter step, which closes the dialog.
         PhotographScreen(screenshot, kMinColours, failures);
         g_photographed = true;
       },
       [] { return g_photographed; }},
      {"Enter confirms", [] { qt::FakeKey(kReturnKeysym); }, [] { return Dialog() == nullptr; }},
  });
  // Both globals must be set before the timer starts, since OnTick uses them without a null check.
  g_script = &script;
  g_failures = &failures;
  ::SetTimer(nullptr, 0, kTickMs, &OnTick);
  int option = 0;
  // Blocks until the dialog closes; the steps above run meanwhile from the timer.
  const int result = KbaDlgsJpegMarkerRestoreDialog("/photos/2024/IMG_2041.JPG", entries.data(),
                                                    static_cast<int>(entries.size()), &option);
  if (result != 1) failures.push_back("the dialog answered " + std::to_string(result));
  // The starting states 0, 1, 1, 1, 0 with the second row cleared by the click.
  const std::vector<int> expected{0, 0, 1, 1, 0};
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].checked != expected[i]) failures.push_back("record " + std::to_string(i) + " has the wrong choice");
  }
  if (option != 1) failures.push_back("the option was not written back");
  for (const std::string& failure : failures) std::fprintf(stderr, "restore_dialog_window: %s\n", failure.c_str());
  return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "restore_dialog_window", Run); }
