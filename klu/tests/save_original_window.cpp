// SPDX-License-Identifier: GPL-3.0-or-later
// The question how to save a picture that its format cannot hold, on a real desktop: a click
// saves a half-transparent picture as JPEG, the question names the file, its remember box and
// its first choice are clicked, the screen is photographed, and OK writes the converted JPEG and
// keeps the answer in the run's flags. Exits 0 only when every check passes.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "kba/kim_transparency.h"
#include "klu/dialogs/file_operations/save_original_dialog.h"
#include "klu/filters/save_image_as.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr UINT kSaveId = 401;
constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{520, 320};
constexpr tagKbaFormatInfo kJpeg{90, 16, 85.0, 4, 0, 0, 0};

// A 24-bit picture carrying a half-transparent alpha image, to be saved as JPEG.
HIMAGE HalfTransparentPicture() {
  const HIMAGE image = KimCreateImageEx(64, 48, 24, 1, 0);
  // Filling every byte with one value gives each pixel three equal colour bytes of 160, so the
  // picture is one even grey and row padding needs no care.
  std::memset(KIMGetBits(image), 160, KIMSizeImage(image));
  const HIMAGE alpha = KimCreateImageEx(64, 48, 8, 1, 1);
  KimInitAlphaPalette(alpha);
  // 128 of 255 is neither fully clear nor fully opaque, so no pixel's transparency could be kept
  // by simply dropping the alpha image.
  std::memset(KIMGetBits(alpha), 128, KIMSizeImage(alpha));
  KIMSetImageTransparentEx(image, alpha);
  KbaSetFormatInfo(image, kJpeg);
  return image;
}

// Saves from inside its own window procedure: SaveImageAs returns only after the question is
// answered, so the scripted steps run while that call is still on the stack. The members record
// how far the call has come, and the steps read them.
class SaveFrame : public ScriptedFrame {
 public:
  SaveFrame(std::string screenshot, std::wstring path) : ScriptedFrame(std::move(screenshot)), path(std::move(path)) {}
  ~SaveFrame() override { KIMDeleteImage(image); }
  CButton save;
  std::wstring path;
  HIMAGE image = HalfTransparentPicture();
  // Neither start value can pass the last step: result must become 1, and the answer bits in flags
  // must become 1 from 0.
  int flags = 0, result = -1;
  bool saving = false;

  // Looked up afresh on each call, because the question exists only during part of the save; a
  // handle kept from an earlier step could be stale.
  HWND Question() const { return window_program::OpenMessageBox(m_hWnd, CDlgSaveOriginal::kRememberId); }
  HWND Item(int id) const { return ::GetDlgItem(Question(), id); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // While a save is running, a further click on the button starts no second one, which would
    // otherwise nest inside the first and overwrite its result.
    if (message == WM_COMMAND && LOWORD(wParam) == kSaveId && HIWORD(wParam) == BN_CLICKED && !saving) {
      saving = true;
      result = SaveImageAs(image, path.c_str(), m_hWnd, nullptr, &flags, nullptr);
      saving = false;
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }
};

// Looks only at the three opening bytes, FF D8 FF; a missing file or one shorter than three bytes
// fails the read and counts as no JPEG.
bool IsJpegFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  char magic[3] = {};
  return file.read(magic, 3) && std::memcmp(magic, "\xFF\xD8\xFF", 3) == 0;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_save_original_window");
  const fs::path target = scratch.path() / "harbour.jpg";
  const window_program::Session session({.registryRoot = "Software\\KelvoSaveOriginalWindow", .scheme = 0,
                                         .language = true});
  std::vector<std::string> failures;
  {
    // The frame lives in this inner block so that its window and picture are gone before the
    // session ends; the failures are declared outside to outlive it.
    SaveFrame frame(screenshot, kp::Utf8ToWide(target.string()));
    window_program::CreateFrameWithButton(frame, L"Kelvo Lumiva 13 x64", kFramePlace, kFrameSize, frame.save,
                                          L"Save the picture", kSaveId);
    const auto checked = [&](int id) { return ::SendMessageW(frame.Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; };
    // The steps build on each other: choosing the other option and then conversion again shows
    // that the two exclude each other, and leaves conversion chosen for the final OK.
    frame.SetSteps({
        {"a click asks how to save, naming the file, with conversion offered first",
         [&] { qt::FakeClick(CentreOf(frame.save.m_hWnd)); },
         [&] {
           // The mouse capture must be released too, so that the next click does not start while
           // the button still holds the mouse.
           return frame.saving && frame.Question() &&
                  ItemText(frame.Question(), CDlgSaveOriginal::kMessageId).find(frame.path) != std::wstring::npos &&
                  checked(CDlgSaveOriginal::kChoiceGroup) && !checked(CDlgSaveOriginal::kRememberId) && !::GetCapture();
         }},
        {"the other choice and then conversion clicked",
         [&] { qt::FakeClick(CentreOf(frame.Item(CDlgSaveOriginal::kOptionsId))); },
         [&] { return checked(CDlgSaveOriginal::kOptionsId) && !checked(CDlgSaveOriginal::kChoiceGroup); }},
        {"conversion clicked again",
         [&] { qt::FakeClick(CentreOf(frame.Item(CDlgSaveOriginal::kChoiceGroup))); },
         [&] { return checked(CDlgSaveOriginal::kChoiceGroup) && !checked(CDlgSaveOriginal::kOptionsId); }},
        {"the remember box ticked",
         [&] { qt::FakeClick(CentreOf(frame.Item(CDlgSaveOriginal::kRememberId))); },
         [&] { return checked(CDlgSaveOriginal::kRememberId) && !::GetCapture(); }},
        {"the screen photographed with the question open",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_question.png"); }, [] { return true; }},
        {"OK writes the converted JPEG and the run keeps the answer",
         [&] { qt::FakeClick(CentreOf(frame.Item(IDOK))); },
         [&] {
           // The call must have returned before its result counts, and the frame must be enabled
           // again, as it should be once the modal question has closed.
           return !frame.saving && frame.result == 1 && !frame.Question() && (frame.flags & kSaveAnswerMask) == 1 &&
                  IsJpegFile(target) && frame.IsWindowEnabled();
         }},
    });
    failures = frame.Run(true);
  }
  return window_program::ReportFailures("klu_save_original_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_save_original_window", Run); }
