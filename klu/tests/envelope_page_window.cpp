// SPDX-License-Identifier: GPL-3.0-or-later
// The envelope page on a real desktop over an envelopes folder made here: a category named in a
// UTF-8 envelopes.ini (beside a folder without one) with three previews that ImageMagick makes.
// The stamp kind is chosen in the kind list and photographed ("<name>-stamp.png"); then the
// category again, whose previews show as thumbnails, and the third thumbnail is clicked through
// the X server, which chooses that frame and puts the offsets back to 0. Exits 0 only when every
// check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "klu/filters/filter_queue.h"
#include "klu/filters/filter_registry.h"
#include "klu/filters/pages/envelope_page.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

// Binary mode keeps the bytes as given, so the byte order mark and the \r\n of the ini file reach
// the disk unchanged. A file that cannot be opened ends the test by exception.
void WriteText(const fs::path& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path.string());
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// The envelopes folder: "Classic" with three previews, and "Loose" without a name.
void MakeEnvelopes(const fs::path& folder) {
  fs::create_directories(folder / "Classic");
  fs::create_directories(folder / "Loose");
  // EF BB BF is the UTF-8 byte order mark and C3 A0 the letter à, so the name holds a character
  // outside ASCII.
  WriteText(folder / "Classic" / "envelopes.ini", "\xEF\xBB\xBF[general]\r\ncategory=Cadres \xC3\xA0 l'ancienne\r\n");
  // The names mix cases: compared by bytes preview_a.png comes last, ignoring case it comes first.
  // The steps in Run ask for positions and a count, not for file names.
  const char* names[] = {"preview_B.png", "preview_C.png", "preview_a.png"};
  for (int i = 0; i < 3; ++i) window_program::ConvertPicture(window_program::PlasmaPhoto("90x60", 3 + i), folder / "Classic" / names[i]);
  // Loose has a picture but no envelopes.ini; the first step's CategoryCount() == 1 holds only if
  // it is not counted.
  window_program::ConvertPicture(window_program::PlasmaPhoto("90x60", 9), folder / "Loose" / "preview_x.png");
}

// The row is looked up by uid, so the test does not depend on the registry's order. The wstring
// makes == compare the text, not two pointers.
int EnvelopeRow() {
  for (int row = 0; row < kFilterRegistryRows; ++row)
    if (std::wstring(GetFilterRegistryEntry(row)->uid) == L"Envelope") return row;
  throw std::runtime_error("no envelope row");
}

// With "out/page.png" and "stamp" this gives "out/page-stamp.png".
std::string Beside(const std::string& screenshot, const std::string& suffix) {
  const fs::path path(screenshot);
  return (path.parent_path() / (path.stem().string() + "-" + suffix + path.extension().string())).string();
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("envelope-page-window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoEnvelopePageWindow", .scheme = 0, .language = true});
  MakeEnvelopes(scratch.path() / "Envelopes");
  // Declared outside the block, so the failures outlive the frame, page and sheet and can be
  // reported after these are gone.
  std::vector<std::string> failures;
  {
    ScriptedFrame frame(screenshot);
    frame.Create(L"Envelope page");
    CFilterQueue queue;
    queue.AddElement(EnvelopeRow(), 0);
    queue.SetIntParam(0, L"EnvelopeSelCategoryID", 0);
    // An offset other than 0, so that the 0 expected after the thumbnail click proves a reset.
    queue.SetIntParam(0, L"EnvelopeLeft", 12);
    // The sheet keeps a pointer to the page, so the page is declared first and destroyed after it.
    CEnvelopeFilterPage page((scratch.path() / "Envelopes").wstring());
    CPropertySheet sheet(L"Envelope");
    sheet.AddPage(&page);
    if (!sheet.Create(&frame)) throw std::runtime_error("no sheet");
    sheet.SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    sheet.ShowWindow(SW_SHOW);
    page.LoadFromElement(&queue, 0, 0, 0);
    auto& framePage = dynamic_cast<CEnvelopeFilterPPBmp&>(page.SubPage(0));
    const HWND kinds = ::GetDlgItem(page.m_hWnd, CEnvelopeFilterPage::kKinds);
    // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the notification is sent by hand, or
    // the page would not learn of the choice.
    const auto choose = [&](int position) {
      ::SendMessageW(kinds, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
      ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(CEnvelopeFilterPage::kKinds, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(kinds));
    };
    // Saves the page into the queue's element and reads the key back. The initial -1 matches
    // neither expected value, 2 or 0.
    const auto saved = [&](const wchar_t* key) {
      page.SaveToElement(&queue, 0);
      int value = -1;
      queue.GetIntParam(0, key, &value);
      return value;
    };
    frame.SetSteps({
        {"the kind list holds the named category and the four drawn kinds", [] {},
         [&] { return ::SendMessageW(kinds, CB_GETCOUNT, 0, 0) == 5 && page.CategoryCount() == 1; }},
        {"the stamp kind shows its sub-page", [&] { choose(1); },
         [&] {
           // Photographed within the check, since only here is the sub-page known to be visible.
           const bool shown = page.SubSheet().GetActiveIndex() == 1 && ::IsWindowVisible(page.SubPage(1).m_hWnd);
           if (shown) frame.Photograph(Beside(screenshot, "stamp"));
           return shown;
         }},
        {"the category shows its three previews as thumbnails", [&] { choose(0); },
         [&] {
           // The stamp step left index 1 active, so 0 shows that the choice took effect.
           if (page.SubSheet().GetActiveIndex() != 0 || framePage.Thumbnails().GetItemCount() != 3) return false;
           for (int i = 0; i < 3; ++i)
             if (framePage.Thumbnails().GetItemRecord(i)->image == 0) return false;
           return true;
         }},
        {"a click on the third thumbnail chooses that frame and puts the offsets back",
         [&] {
           // Index 2 is the third thumbnail. Its rectangle is in the list's client coordinates,
           // while the click needs screen coordinates.
           const RECT cell = framePage.Thumbnails().GetThumbnailRect(2);
           POINT at{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
           ::ClientToScreen(framePage.Thumbnails().m_hWnd, &at);
           qt::FakeClick(at);
         },
         [&] { return saved(L"EnvelopeSelItem") == 2 && saved(L"EnvelopeLeft") == 0; }},
    });
    // The steps hold references to the locals above, so they must run before this block ends.
    failures = frame.Run();
    sheet.DestroyWindow();
  }
  return window_program::ReportFailures("klu_envelope_page_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_envelope_page_window", Run); }
