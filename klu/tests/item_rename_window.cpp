// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming a photo of the browser's folder in place on a real desktop: a folder of real photos
// made by ImageMagick is opened in the browser's folder; the program clicks on the focused
// photo, presses F2 through the X server, types a new name into the edit that opens over its
// label and presses Return. The file has its new name on disk and in the folder, and the screen
// is photographed while the name is edited and after. Exits 0 only when every check passes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kba/kim_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "klu/browser/frame/browser_folder.h"
#include "klu/browser/operations/rename_session.h"
#include "klu/browser/frame/tests/quiet_folder_owner.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/keys.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr unsigned kKeyF2 = 0xFFBF;
constexpr unsigned kKeyReturn = 0xFF0D;
constexpr RECT kPhoto{30, 20, 350, 260};
constexpr RECT kLabel{30, 270, 350, 296};

std::string Bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Shows the folder's focused photo with its name below it, and renames it in place on F2.
class RenameFrame : public ScriptedFrame {
 public:
  explicit RenameFrame(std::string screenshot) : ScriptedFrame(std::move(screenshot)) {}

  QuietFolderOwner owner;
  CBrowserFolder folder{&owner};
  CItemRenameSession session{nullptr, folder};
  HIMAGE photo = 0;

  std::wstring FocusedName() const {
    wchar_t path[MAX_PATH] = {};
    if (!folder.GetFocusedFilePath(path, MAX_PATH)) return {};
    const std::wstring text = path;
    return text.substr(text.find_last_of(L'/') + 1);
  }
  std::wstring EditText() const {
    wchar_t text[MAX_PATH] = {};
    if (session.IsEditing()) ::GetWindowTextW(session.Edit()->m_hWnd, text, MAX_PATH);
    return text;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_PAINT: Paint(); return 0;
      case WM_LBUTTONDOWN: SetFocus(); return 0;
      case WM_KEYDOWN:
        if (wParam == VK_F2) {
          RECT label = kLabel;
          session.Begin(this, label);
          return 0;
        }
        break;
      case WM_COMMAND:
        if (session.OnCommand(wParam, lParam)) return 0;
        break;
      case CItemRenameSession::kEndMessage:
        session.OnEndMessage();
        Invalidate();
        return 0;
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }

 private:
  void Paint() {
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(dc, &client, reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    RECT picture = kPhoto;
    if (photo) KIMStretchBlt(dc, &picture, photo, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
    RECT label = kLabel;
    const std::wstring name = FocusedName();
    ::DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::EndPaint(m_hWnd, &paint);
  }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_item_rename_window");
  const fs::path folder = scratch.path();
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoItemRenameWindow", .media = true, .scheme = 0, .language = true});
  window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", 11), folder / "IMG_2041.jpg");
  window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", 12), folder / "IMG_2042.jpg");
  const std::string before = Bytes(folder / "IMG_2041.jpg");
  std::vector<std::string> failures;
  {
    RenameFrame frame(screenshot);
    frame.photo = window_program::LoadPicture(folder / "IMG_2041.jpg");
    window_program::CreateFrameWindow(frame, L"Rename a photo", POINT{120, 100}, SIZE{380, 340});
    if (!frame.folder.Attach(session.media()) ||
        !frame.folder.OpenPathText(0, kp::Utf8ToWide(folder.string()).c_str(), L"IMG_2041.jpg")) {
      throw std::runtime_error("the folder did not open");
    }
    const std::string editing = screenshot.substr(0, screenshot.size() - 4) + "_editing.png";
    frame.SetSteps({
        {"the folder lists its photos and focuses the first",
         [&] {},
         [&] {
           frame.Invalidate();
           return frame.FocusedName() == L"IMG_2041.jpg";
         }},
        {"a click on the photo gives the window the keyboard", [&] { qt::FakeClick(CentreOf(frame.m_hWnd)); },
         [&] { return ::GetFocus() == frame.m_hWnd && !::GetCapture(); }},
        {"F2 opens the edit over the photo's name with the keyboard in it", [&] { qt::FakeKey(kKeyF2); },
         [&] {
           return frame.session.IsEditing() && ::GetFocus() == frame.session.Edit()->m_hWnd &&
                  frame.EditText().find(L"IMG_2041") == 0;
         }},
        // Typed only while the edit still shows the old name: a second typing would append.
        {"the new name typed replaces the name before the extension",
         [&] {
           if (frame.EditText() == L"IMG_2041.jpg") qt::FakeTyping(L"harbour at dawn");
         },
         [&] { return frame.EditText().find(L"harbour at dawn") == 0; }},
        {"the screen photographed while the name is edited", [&] { frame.Photograph(editing); }, [] { return true; }},
        {"Return renames the file on disk and in the folder", [&] { qt::FakeKey(kKeyReturn); },
         [&] {
           frame.Invalidate();
           return !frame.session.IsEditing() && fs::exists(folder / "harbour at dawn.jpg") &&
                  !fs::exists(folder / "IMG_2041.jpg") && frame.FocusedName() == L"harbour at dawn.jpg";
         }},
    });
    failures = frame.Run(true);
    if (Bytes(folder / "harbour at dawn.jpg") != before) {
      failures.push_back("the renamed photo's bytes changed");
    }
    if (!fs::exists(folder / "IMG_2042.jpg")) failures.push_back("the other photo went away");
    frame.folder.CloseFolder();
    KIMDeleteImage(frame.photo);
  }
  return window_program::ReportFailures("klu_item_rename_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_item_rename_window", Run); }
