// SPDX-License-Identifier: GPL-3.0-or-later
// The support mail on a real desktop, with a stand-in xdg-email that records its arguments in
// private XDG and temporary folders: a click on the frame's send button mails the system
// report (the stand-in gets the subject, the recipient and the report under "sysinfo.txt");
// with the mail program failing, the second click shows the mail message, which is
// photographed and closed with Return, and the frame takes input again. Exits 0 only when
// every check passes.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/shell/services/system_report.h"
#include "klu/shell/services/tests/xdg_email_stand_in.h"
#include "klu/tests/mail_scratch.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;
namespace stand_in = xdg_email_stand_in;
using namespace std::string_literals;

constexpr UINT kSendId = 401;
constexpr unsigned kReturnKey = 0xFF0D;
constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{420, 240};
constexpr wchar_t kCaption[] = L"Kelvo Lumiva 13 x64";

std::wstring Text(UINT id) {
  wchar_t text[512] = {};
  LoadStringW(AfxGetResourceHandle(), id, text, 512);
  return text;
}

class MailFrame : public ScriptedFrame {
 public:
  MailFrame(std::string screenshot, fs::path tools) : ScriptedFrame(std::move(screenshot)), tools_(std::move(tools)) {}
  CButton send;
  int sends = 0;
  bool sending = false;  // the mail is being handed over (messages are dispatched meanwhile)

  std::vector<std::string> Recorded() const { return stand_in::Recorded(tools_); }
  void FailNext() const { stand_in::ExitWith(tools_, 4); }
  // The message box while it is open.
  HWND MessageBox() const { return window_program::OpenMessageBox(m_hWnd); }
  std::wstring MessageText() const { return window_program::OpenMessageBoxText(m_hWnd); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A click that comes while the mail is handed over starts no second one.
    if (message == WM_COMMAND && LOWORD(wParam) == kSendId && HIWORD(wParam) == BN_CLICKED && !sending) {
      ++sends;
      SystemReportSources sources;
      sources.programCaption = kCaption;
      // The report lists the program's folder with a checksum of each file: the stand-in's
      // small folder, not the folder of every test program.
      sources.programPath = (tools_ / "klu").wstring();
      const std::string subject = kp::WideToUtf8(Text(30209));
      sending = true;
      SendSupportMail(m_hWnd, "support@example.org", subject.c_str(), TRUE, "sysinfo.txt", sources);
      sending = false;
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }

 private:
  fs::path tools_;
};

int Run(const std::string& screenshot) {
  const MailScratch scratch("klu_support_mail_window");
  const fs::path tools = scratch.Tools();
  const window_program::Session session({.registryRoot = "Software\\KelvoSupportMailWindow", .scheme = 0,
                                         .language = true});
  std::vector<std::string> failures;
  {
    MailFrame frame(screenshot, tools);
    window_program::CreateFrameWindow(frame, kCaption, kFramePlace, kFrameSize);
    if (!frame.send.Create(L"Send to support", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{20, 20, 200, 50}, &frame,
                           kSendId)) {
      throw std::runtime_error("the button could not be made");
    }
    const auto reportMailed = [&] {
      const std::vector<std::string> got = frame.Recorded();
      const std::string report = stand_in::ReadAll(tools / "attached");
      const std::string caption = "P\0r\0o\0g\0r\0a\0m\0 \0C\0a\0p\0t\0i\0o\0n\0"s;
      return got.size() == 7 && got[2] == kp::WideToUtf8(Text(30209)) && fs::path(got[4]).filename() == "sysinfo.txt" &&
             got[6] == "support@example.org" && report.rfind("\xFF\xFE[\0G\0"s, 0) == 0 &&
             report.find(caption) != std::string::npos;
    };
    frame.SetSteps({
        // Each click again only while its mail has not started: done wants the count exact.
        {"a click mails the report",
         [&] {
           if (frame.sends == 0) qt::FakeClick(CentreOf(frame.send.m_hWnd));
         },
         [&] { return frame.sends == 1 && !frame.sending && reportMailed() && !frame.MessageBox() && !::GetCapture(); }},
        {"with the mail program failing a click shows the mail message",
         [&] {
           if (frame.sends != 1) return;
           frame.FailNext();
           qt::FakeClick(CentreOf(frame.send.m_hWnd));
         },
         [&] { return frame.sends == 2 && frame.MessageBox() && frame.MessageText() == Text(31384); }},
        {"the screen photographed with the message open",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_message.png"); }, [] { return true; }},
        // Pressed again only while the message is open: the frame's button would take a later Return.
        {"Return closes the message and the frame takes input again",
         [&] {
           if (frame.MessageBox()) qt::FakeKey(kReturnKey);
         },
         [&] { return !frame.MessageBox() && !frame.sending && frame.IsWindowEnabled(); }},
    });
    failures = frame.Run(true);
    // No report file is left in the temporary folder.
    for (const std::string& left : scratch.LeftBehind()) failures.push_back(left);
  }
  return window_program::ReportFailures("klu_support_mail_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_support_mail_window", Run); }
