// SPDX-License-Identifier: GPL-3.0-or-later
// The open dialog in a real window on the desktop, in a folder of photos the program makes
// with ImageMagick, driven by input that goes through the X server: a folder row is clicked
// and Enter opens it, the Up button goes back, a double click opens it again, Up, the details
// view is chosen, a name is typed into the file name field, and Open is clicked. Each step's input is sent again when its
// effect has not shown after a while. The screen is photographed before Open; the program
// checks the path the dialog answers and exits 0 only when every check passes.
#include <string>
#include <vector>

#include "platform/ui/list_view.h"
#include "platform/ui/tests/file_dialog_script.h"

namespace {

constexpr wchar_t kTyped[] = L"beach.jpg";

class Script : public FileDialogScript {
 public:
  using FileDialogScript::FileDialogScript;

 private:
  void RunDialog() override {
    BeginSteps({
        {"click the folder Trips and press Enter", [this] { OpenTrips(); },
         [this] { return WindowTextOf(Item(kFolderFieldId)) == Photos(L"Trips"); }},
        {"click Up", [this] { GoUp(); }, [this] { return WindowTextOf(Item(kFolderFieldId)) == Photos(); }},
        {"double-click the folder Trips", [this] { DoubleClickTrips(); },
         [this] { return WindowTextOf(Item(kFolderFieldId)) == Photos(L"Trips"); }},
        {"click Up again", [this] { GoUp(); }, [this] { return WindowTextOf(Item(kFolderFieldId)) == Photos(); }},
        {"click Details", [this] { kp::ui::qt_host::FakeClick(CentreOf(Item(kDetailsViewId))); },
         [this] { return (GetWindowLongW(Item(kFileListId), GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT; }},
        {"type the name", [this] { TypeName(); }, [this] { return WindowTextOf(Item(kFileNameId)) == kTyped; }},
        {"photograph and click Open", [this] { ClickOpen(); }, [this] { return dialog_closed(); }},
    });
    std::vector<wchar_t> buffer(MAX_PATH, L'\0');
    const std::wstring folder = Photos();
    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner();
    request.lpstrFilter = L"Photos (*.jpg;*.png)\0*.jpg;*.png\0All files\0*\0";
    request.nFilterIndex = 1;
    request.lpstrFile = buffer.data();
    request.nMaxFile = MAX_PATH;
    request.lpstrInitialDir = folder.c_str();
    request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    const BOOL chosen = GetOpenFileNameW(&request);
    EndSteps();
    const std::wstring expected = Photos(L"beach.jpg");
    if (!chosen) {
      Fail("the dialog answered no file (error " + std::to_string(CommDlgExtendedError()) + ")");
    } else if (buffer.data() != expected) {
      Fail("the dialog answered " + kp::WideToUtf8(buffer.data()));
    }
  }

  // The clicks and keys below act on the folder shown, so each is sent only from the folder it
  // starts in: inside Trips the first row is snow.jpg, and one folder up from the photos is
  // another folder.
  bool InPhotos() const { return WindowTextOf(Item(kFolderFieldId)) == Photos(); }

  // Folders come first: the first row is Trips. The click and the key reach the dialog in the
  // order the server sends them.
  void OpenTrips() {
    if (!InPhotos()) return;
    ClickRow(0);
    kp::ui::qt_host::FakeKey(0xFF0D);  // Return
  }

  void DoubleClickTrips() {
    if (!InPhotos()) return;
    ClickRow(0);
    ClickRow(0);
  }

  void GoUp() {
    if (WindowTextOf(Item(kFolderFieldId)) == Photos(L"Trips")) kp::ui::qt_host::FakeClick(CentreOf(Item(kFolderUpId)));
  }

  void TypeName() {
    const HWND name = Item(kFileNameId);
    if (GetFocus() != name) {
      kp::ui::qt_host::FakeClick(ScreenPoint(name, 10, 6));
      return;
    }
    SetWindowTextW(name, L"");
    kp::ui::qt_host::FakeTyping(kTyped);
  }
};

int Run(const std::string& screenshot) {
  kp::ui::qt_host::Scope host;
  const PhotoFolder photos("file-dialog-photos-", {{"beach.jpg", "gradient:skyblue-khaki"},
                                                   {"forest.jpg", "gradient:darkgreen-olive"},
                                                   {"harbour.png", "gradient:navy-lightgrey"},
                                                   {"Trips/snow.jpg", "gradient:white-lightblue"}});
  Script script(screenshot, photos.path());
  return RunFileDialogScript("file_dialog_window", L"Photos", script);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "file_dialog_window", Run); }
