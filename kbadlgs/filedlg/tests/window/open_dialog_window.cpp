// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's open dialog in a real window on the desktop, started in the remembered folder of
// photos that the program makes with ImageMagick, driven by input that goes through the X
// server: a photo's row is clicked and then Open. Each step's input is sent again when its effect
// has not shown after a while. The screen is photographed before Open; the program checks the
// path the dialog answers, the file type offered first and what the caller's key remembers, and
// exits 0 only when every check passes.
#include <cstdio>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "kbadlgs/open_save_dialogs.h"
#include "platform/ui/combobox.h"
#include "platform/ui/tests/file_dialog_script.h"

namespace {

constexpr wchar_t kKey[] = L"OpenSaveDlgs\\WindowTestOpen";
constexpr wchar_t kChosen[] = L"harbour.png";

class Script : public FileDialogScript {
 public:
  using FileDialogScript::FileDialogScript;

 private:
  void RunDialog() override {
    BeginSteps({
        {"look at the folder and the file types", [this] { LookAtDialog(); }, [this] { return looked_; }},
        {"click the photo's row", [this] { ClickRow(RowOf(kChosen)); },
         [this] { return WindowTextOf(Item(kFileNameId)) == kChosen; }},
        {"photograph and click Open", [this] { ClickOpen(); }, [this] { return dialog_closed(); }},
    });
    KbaSaveRegStringW(kKey, L"InitPath", (Photos() + L"/").c_str(), 0);
    std::vector<wchar_t> buffer(MAX_PATH, L'\0');
    const int answer = OsdDoOpenDialogW(OSD_RASTER_FORMATS | OSD_VECTOR_FORMATS, kKey, owner(), nullptr, buffer.data(),
                                        MAX_PATH);
    EndSteps();
    if (answer != IDOK) {
      Fail("the dialog answered no file");
    } else if (buffer.data() != Photos(kChosen)) {
      Fail("the dialog answered " + kp::WideToUtf8(buffer.data()));
    }
    CheckRemembered();
  }

  void LookAtDialog() {
    looked_ = true;
    if (WindowTextOf(Item(kFolderFieldId)) != Photos()) {
      Fail("the dialog started in " + kp::WideToUtf8(WindowTextOf(Item(kFolderFieldId))));
    }
    const HWND types = Item(kFileTypeId);
    wchar_t first[256] = {};
    if (SendMessageW(types, CB_GETLBTEXTLEN, 0, 0) < 256) SendMessageW(types, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    if (std::wstring(first).rfind(L"All supported formats", 0) != 0) {
      Fail("the first file type is " + kp::WideToUtf8(first));
    }
    if (SendMessageW(types, CB_GETCURSEL, 0, 0) != 0) Fail("the first file type is not chosen");
    if (RowOf(L"notes.txt") >= 0) Fail("a text file is listed among the photos");
    for (const wchar_t* photo : {L"beach.jpg", L"forest.jpg", L"harbour.png", L"scan.tif"}) {
      if (RowOf(photo) < 0) Fail("the photo " + kp::WideToUtf8(photo) + " is not listed");
    }
  }

  void CheckRemembered() {
    wchar_t* folder = KbaLoadRegStringW(kKey, L"InitPath", L"", 0);
    if (folder != Photos() + L"/") Fail("the remembered folder is " + kp::WideToUtf8(folder));
    KbaFreeLoadedStringW(folder);
    if (KbaLoadRegIntW(kKey, L"OpenFilter", 0, 0, 0, 0) != 1) Fail("the remembered file type is not 1");
  }

  bool looked_ = false;
};

int Run(const std::string& screenshot) {
  kp::ui::qt_host::Scope host;
  KbaSetRegRoot("Software\\Kelvo\\OpenDialogWindow");
  KbaInit();
  // Photos in JPEG, PNG and TIFF, a text file that the formats do not offer, and a subfolder.
  const PhotoFolder photos("open-dialog-photos-", {{"beach.jpg", "gradient:skyblue-khaki"},
                                                   {"forest.jpg", "plasma:darkgreen-olive"},
                                                   {"harbour.png", "gradient:navy-lightgrey"},
                                                   {"scan.tif", "gradient:white-sienna"},
                                                   {"Trips/snow.jpg", "gradient:white-lightblue"}});
  std::FILE* notes = std::fopen((photos.path() / "notes.txt").c_str(), "w");
  if (notes) std::fclose(notes);
  Script script(screenshot, photos.path());
  const int status = RunFileDialogScript("open_dialog_window", L"Editor", script);
  KbaDeleteRegKeyW(nullptr, kKey);
  KbaDone();
  return status;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "open_dialog_window", Run); }
