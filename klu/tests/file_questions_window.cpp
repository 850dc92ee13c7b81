// SPDX-License-Identifier: GPL-3.0-or-later
// The batch's file questions on a real desktop, each clicked through the X server and
// photographed. How to save a picture that its format cannot hold: a click saves a
// half-transparent picture as JPEG, the question names the file, both choices and the remember
// box are clicked, and OK writes the converted JPEG and keeps the answer in the run's flags. An
// existing output: the question offers the free name, and the choice of it with "for the next
// files" settles the name and the run's mode. A failed file: Ignore answers that the file is
// skipped. Exits 0 only when every check passes.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "kba/kim_transparency.h"
#include "klu/dialogs/file_operations/fail_mass_dialog.h"
#include "klu/dialogs/file_operations/file_exist_dialog.h"
#include "klu/dialogs/file_operations/save_original_dialog.h"
#include "klu/filters/filter_file_object.h"
#include "klu/filters/save_image_as.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr UINT kSaveId = 401, kExistingId = 402, kFailedId = 403;
constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{520, 320};
constexpr tagKbaFormatInfo kJpeg{90, 16, 85.0, 4, 0, 0, 0};

// A 24-bit picture carrying a half-transparent alpha image, to be saved as JPEG.
HIMAGE HalfTransparentPicture() {
  const HIMAGE image = KimCreateImageEx(64, 48, 24, 1, 0);
  std::memset(KIMGetBits(image), 160, KIMSizeImage(image));
  const HIMAGE alpha = KimCreateImageEx(64, 48, 8, 1, 1);
  KimInitAlphaPalette(alpha);
  std::memset(KIMGetBits(alpha), 128, KIMSizeImage(alpha));
  KIMSetImageTransparentEx(image, alpha);
  KbaSetFormatInfo(image, kJpeg);
  return image;
}

class QuestionsFrame : public ScriptedFrame {
 public:
  QuestionsFrame(std::string screenshot, std::wstring path)
      : ScriptedFrame(std::move(screenshot)), path(std::move(path)) {}
  ~QuestionsFrame() override { KIMDeleteImage(image); }
  CButton save, existing, failed;
  std::wstring path, settledPath;
  HIMAGE image = HalfTransparentPicture();
  int flags = 0, result = -1, mode = CFilterFileObject::kAsk, settled = -2;
  INT_PTR failedAnswer = 0;
  bool asking = false;

  // The question open over the frame, known by one of its controls.
  HWND Question(int marker) const { return window_program::OpenMessageBox(m_hWnd, marker); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && !asking) {
      asking = true;
      if (LOWORD(wParam) == kSaveId) result = SaveImageAs(image, path.c_str(), m_hWnd, nullptr, &flags, nullptr);
      if (LOWORD(wParam) == kExistingId) {
        settledPath = path;
        settled = CFilterFileObject::CheckTargetPath(m_hWnd, settledPath, &mode);
      }
      if (LOWORD(wParam) == kFailedId) failedAnswer = CDlgFailMass(path, this).DoModal();
      asking = false;
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }
};

bool IsJpegFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  char magic[3] = {};
  return file.read(magic, 3) && std::memcmp(magic, "\xFF\xD8\xFF", 3) == 0;
}

// A further button below the frame's first, `row` rows down.
void AddButton(QuestionsFrame& frame, CButton& button, const wchar_t* text, UINT id, int row) {
  if (!button.Create(text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{20, 20 + 40 * row, 200, 50 + 40 * row}, &frame, id)) {
    throw std::runtime_error("the button could not be made");
  }
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_file_questions_window");
  const fs::path target = scratch.path() / "harbour.jpg";
  const window_program::Session session({.registryRoot = "Software\\KelvoFileQuestionsWindow", .scheme = 0,
                                         .language = true});
  const std::string stem = screenshot.substr(0, screenshot.size() - 4);
  std::vector<std::string> failures;
  {
    QuestionsFrame frame(screenshot, kp::Utf8ToWide(target.string()));
    window_program::CreateFrameWithButton(frame, L"Kelvo Lumiva 13 x64", kFramePlace, kFrameSize, frame.save,
                                          L"Save the picture", kSaveId);
    AddButton(frame, frame.existing, L"Write over it", kExistingId, 1);
    AddButton(frame, frame.failed, L"Fail on it", kFailedId, 2);
    const auto item = [&](int marker, int id) { return ::GetDlgItem(frame.Question(marker), id); };
    const auto checked = [&](int marker, int id) {
      return ::SendMessageW(item(marker, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    };
    // A question closed, the frame takes the keyboard back before the next click: on a busy
    // machine a click that comes earlier goes to the window manager.
    const auto active = [&] { return frame.IsWindowEnabled() && ::GetActiveWindow() == frame.m_hWnd; };
    const int save = CDlgSaveOriginal::kRememberId, exist = CDlgFileExist::kDefaultActionId,
              fail = CDlgFailMass::kIgnoreId;
    frame.SetSteps({
        {"a click asks how to save, naming the file, with conversion offered first",
         [&] { qt::FakeClick(CentreOf(frame.save.m_hWnd)); },
         [&] {
           return frame.asking && frame.Question(save) &&
                  ItemText(frame.Question(save), CDlgSaveOriginal::kMessageId).find(frame.path) != std::wstring::npos &&
                  checked(save, CDlgSaveOriginal::kChoiceGroup) && !checked(save, save) && !::GetCapture();
         }},
        {"the other choice clicked",
         [&] { qt::FakeClick(CentreOf(item(save, CDlgSaveOriginal::kOptionsId))); },
         [&] { return checked(save, CDlgSaveOriginal::kOptionsId) && !checked(save, CDlgSaveOriginal::kChoiceGroup); }},
        {"conversion clicked again",
         [&] { qt::FakeClick(CentreOf(item(save, CDlgSaveOriginal::kChoiceGroup))); },
         [&] { return checked(save, CDlgSaveOriginal::kChoiceGroup) && !checked(save, CDlgSaveOriginal::kOptionsId); }},
        {"the remember box ticked",
         [&] {
           if (!checked(save, save)) qt::FakeClick(CentreOf(item(save, save)));
         },
         [&] { return checked(save, save) && !::GetCapture(); }},
        {"the screen photographed with the question how to save open",
         [&] { frame.Photograph(stem + "_save.png"); }, [] { return true; }},
        {"OK writes the converted JPEG and the run keeps the answer",
         [&] { qt::FakeClick(CentreOf(item(save, IDOK))); },
         [&] {
           return !frame.asking && frame.result == 1 && !frame.Question(save) &&
                  (frame.flags & kSaveAnswerMask) == 1 && IsJpegFile(target) && active();
         }},
        {"writing over the saved file asks, offering the free name",
         [&] { qt::FakeClick(CentreOf(frame.existing.m_hWnd)); },
         [&] {
           return frame.asking && frame.Question(exist) &&
                  ItemText(frame.Question(exist), CDlgFileExist::kNewNameId) == L"harbour (1).jpg" && !::GetCapture();
         }},
        {"the free name chosen, and new names for the next files",
         [&] {
           qt::FakeClick(CentreOf(item(exist, CDlgFileExist::kRenameId)));
           ::SendMessageW(item(exist, exist), CB_SETCURSEL, CDlgFileExist::kRenameAll, 0);
         },
         [&] { return checked(exist, CDlgFileExist::kRenameId) && !::GetCapture(); }},
        {"the screen photographed with the question on the existing file open",
         [&] { frame.Photograph(stem + "_exists.png"); }, [] { return true; }},
        {"OK settles the free name and the mode of the next files",
         [&] { qt::FakeClick(CentreOf(item(exist, IDOK))); },
         [&] {
           return !frame.asking && frame.settled == 1 && frame.mode == CFilterFileObject::kNewName &&
                  frame.settledPath == kp::Utf8ToWide((scratch.path() / "harbour (1).jpg").string()) && active();
         }},
        {"a failed file asks what to do, naming it",
         [&] { qt::FakeClick(CentreOf(frame.failed.m_hWnd)); },
         [&] {
           return frame.asking && frame.Question(fail) &&
                  ItemText(frame.Question(fail), CDlgFailMass::kMessageId).find(frame.path) != std::wstring::npos;
         }},
        {"the screen photographed with the question on the failed file open",
         [&] { frame.Photograph(stem + "_failed.png"); }, [] { return true; }},
        {"Ignore answers that the file is skipped",
         [&] { qt::FakeClick(CentreOf(item(fail, fail))); },
         [&] { return !frame.asking && frame.failedAnswer == IDIGNORE && active(); }},
    });
    failures = frame.Run(true);
  }
  return window_program::ReportFailures("klu_file_questions_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_file_questions_window", Run); }
