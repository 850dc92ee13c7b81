// SPDX-License-Identifier: GPL-3.0-or-later
// The support dialog on a real desktop, with a stand-in xdg-email on the search path that
// records its arguments: a click on the frame's support button opens the dialog; a click on its send
// button mails the support address with the configuration report as "sysinfo.txt"; with the
// check box cleared the next mail goes without it; Close ends the dialog. The dialog shows the
// support page in its embedded browser (its colour read back from the X server) and is
// photographed. The keyboard's focus passes through the page: Tab from the dialog's last control
// enters the page at its first field, which then takes the keys typed; Tab at the page's last
// link leaves it for the dialog's first control, which takes the next key; Shift+Tab goes back
// into the page at its last link and on out of its first field to the control before it (the
// page's own focus read from the page, the keys pressed through the X server); a message box over
// the dialog takes the focus from the page, which has it again, and takes keys, once the box
// ended. Exits 0 only when every check passes.
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/shell/services/tests/xdg_email_stand_in.h"
#include "klu/tests/child_program.h"
#include "klu/tests/mail_scratch.h"
#include "klu/tests/page_steps_frame.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_colour.h"
#include "klu/tests/window_program.h"
#include "klu/wizards/support_dialog.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/ui/web_page.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;
namespace stand_in = xdg_email_stand_in;

constexpr UINT kSupportCommand = 10521;
constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{700, 520};
constexpr wchar_t kCaption[] = L"Kelvo Lumiva 13 x64";
constexpr char kPageColour[] = "srgb(46,125,50)";

// The support page, in the suite's data folder as the message centre's content lies there.
std::wstring WriteSupportPage() {
  const fs::path folder = fs::path(std::getenv("XDG_DATA_HOME")) / "kelvo" / "messages";
  fs::create_directories(folder);
  const fs::path page = folder / "hotline.htm";
  std::FILE* const file = std::fopen(page.c_str(), "w");
  if (!file) throw std::runtime_error("the support page could not be written");
  std::fputs("<html><body style='margin:0;background:rgb(46,125,50);color:white;font:20px sans-serif'>"
             "<h1 style='margin:16px'>Kelvo support</h1><p style='margin:16px'>We answer every mail.</p>"
             "<p style='margin:16px'><input id='first'> <a id='last' href='#' style='color:white'>Questions</a></p>"
             "</body></html>",
             file);
  std::fclose(file);
  return page.wstring();
}

std::string Text(UINT id) {
  wchar_t text[512] = {};
  LoadStringW(AfxGetResourceHandle(), id, text, 512);
  return kp::WideToUtf8(text);
}

class SupportFrame : public PageStepsFrame {
 public:
  using PageStepsFrame::PageStepsFrame;
  CButton support;  // sends the support command, as the frame's menu item does
  int opened = 0;
  INT_PTR result = 0;
  bool open = false;
  std::wstring page;  // the support page the dialog shows
  static constexpr UINT kBoxMessage = WM_APP + 41;
  HWND box = nullptr;  // the message box over the dialog while it runs
  int boxes = 0;

  // The support dialog while it is open.
  HWND Dialog() const {
    const HWND active = ::GetActiveWindow();
    return open && active && ::GetDlgItem(active, CMSgCenterHotlineDlg::kSendId) ? active : nullptr;
  }
  HWND Item(int id) const { return ::GetDlgItem(Dialog(), id); }

  // The dialog's browser window and the control inside it that holds the page.
  SimpleBrowser* Browser() const {
    for (HWND child = ::GetWindow(Dialog(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (auto* const browser = dynamic_cast<SimpleBrowser*>(CWnd::FromHandlePermanent(child))) return browser;
    }
    return nullptr;
  }
  HWND PageControl() const {
    SimpleBrowser* const browser = Browser();
    return browser ? ::GetWindow(browser->m_hWnd, GW_CHILD) : nullptr;
  }

  // The page's script answer to `expression`, "(none)" without one.
  std::wstring Ask(const std::wstring& expression) const {
    SimpleBrowser* const browser = Browser();
    const auto answer = browser ? browser->CallScript(nullptr, L"eval", {kp::ui::JsonString(expression)}) : std::nullopt;
    const auto text = answer ? kp::ui::ParseJsonString(*answer) : std::nullopt;
    return text ? *text : L"(none)";
  }
  // The id of the page's element with the desktop's focus; empty while the page has none.
  std::wstring PageFocus() const {
    return Ask(L"document.hasFocus()&&document.activeElement?document.activeElement.id:''");
  }
  // Whether the dialog's keyboard focus is on that item and the page has the desktop's focus nowhere.
  bool FocusOn(int id) const { return Dialog() && ::GetFocus() == Item(id) && PageFocus().empty(); }
  // Whether the keyboard focus is in the page, at that element.
  bool FocusInPage(const wchar_t* element) const {
    return Dialog() && ::GetFocus() == PageControl() && PageFocus() == element;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && LOWORD(wParam) == kSupportCommand) {
      ++opened;
      open = true;
      CMSgCenterHotlineDlg dialog(this, page.c_str());
      result = dialog.DoModal();
      open = false;
      return 0;
    }
    if (message == kBoxMessage) {
      ++boxes;
      ::MessageBoxW(Dialog(), L"A message over the dialog.", L"Support", MB_OK);
      box = nullptr;
      return 0;
    }
    return PageStepsFrame::WindowProc(message, wParam, lParam);
  }
};

// The argument after `option`, or "(none)".
std::string After(const std::vector<std::string>& arguments, const std::string& option) {
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == option) return arguments[i + 1];
  }
  return "(none)";
}

int Run(const std::string& screenshot) {
  const MailScratch scratch("klu_support_dialog_window");
  const fs::path tools = scratch.Tools();
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoSupportDialogWindow", .scheme = 0, .language = true});
  std::vector<std::string> failures;
  {
    SupportFrame frame(screenshot);
    frame.page = WriteSupportPage();
    window_program::CreateFrameWindow(frame, kCaption, kFramePlace, kFrameSize);
    if (!frame.support.Create(L"Support", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{20, 20, 200, 50}, &frame,
                              kSupportCommand)) {
      throw std::runtime_error("the button could not be made");
    }
    const auto mailed = [&](bool withReport) {
      const std::vector<std::string> got = stand_in::Recorded(tools);
      const bool attached = After(got, "--attach") != "(none)";
      return !got.empty() && got.back() == kDefaultSupportAddress && After(got, "--subject") == Text(30209) &&
             attached == withReport && (!withReport || fs::path(After(got, "--attach")).filename() == "sysinfo.txt");
    };
    // A send that is slow to show under load is not clicked again once the mail program ran.
    const auto clickSendUnlessMailed = [&] {
      if (!fs::exists(tools / "record") && frame.Dialog())
        qt::FakeClick(CentreOf(frame.Item(CMSgCenterHotlineDlg::kSendId)));
    };
    frame.SetSteps({
        {"a click on the frame's support button opens the dialog with its box ticked",
         // The dialog's page may take a while to load on a busy machine: a dialog opening is
         // not asked for again.
         [&] {
           if (!frame.open && frame.opened == 0) qt::FakeClick(CentreOf(frame.support.m_hWnd));
         },
         [&] {
           return frame.Dialog() &&
                  ::SendMessageW(frame.Item(CMSgCenterHotlineDlg::kAttachReportId), BM_GETCHECK, 0, 0) == BST_CHECKED;
         }},
        {"the dialog shows the support page", [] {},
         [&] {
           const HWND dialog = frame.Dialog();
           if (!dialog) return false;
           RECT place{};
           ::GetWindowRect(frame.Item(CMSgCenterHotlineDlg::kPlaceholderId), &place);
           return IsScreenColour(kPageColour, POINT{place.right - 20, place.bottom - 20});
         }},
        {"a click on the send button mails the report", [&] { clickSendUnlessMailed(); },
         [&] { return mailed(true) && frame.Dialog() && !::GetCapture(); }},
        {"the dialog photographed",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_dialog.png"); }, [] { return true; }},
        {"a click clears the box",
         [&] {
           fs::remove(tools / "record");
           if (::SendMessageW(frame.Item(CMSgCenterHotlineDlg::kAttachReportId), BM_GETCHECK, 0, 0) == BST_CHECKED) {
             qt::FakeClick(CentreOf(frame.Item(CMSgCenterHotlineDlg::kAttachReportId)));
           }
         },
         [&] {
           return ::SendMessageW(frame.Item(CMSgCenterHotlineDlg::kAttachReportId), BM_GETCHECK, 0, 0) ==
                      BST_UNCHECKED &&
                  !::GetCapture();
         }},
        {"the next mail goes without the report", [&] { clickSendUnlessMailed(); },
         [&] { return mailed(false) && frame.Dialog() && !::GetCapture(); }},
        {"Tab from the dialog's last control enters the page at its first field",
         [&] {
           if (::GetFocus() == frame.PageControl()) return;
           if (::GetFocus() != frame.Item(IDCANCEL)) {
             ::SendMessageW(frame.Dialog(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(frame.Item(IDCANCEL)), TRUE);
           }
           qt::FakeKey(XK_Tab);
         },
         [&] { return frame.FocusInPage(L"first"); }},
        {"the page's field takes the keys typed",
         [&] {
           if (frame.Ask(L"document.getElementById('first').value").empty()) qt::FakeKey('k');
         },
         // A key sent again on a slow machine may land twice.
         [&] {
           const std::wstring typed = frame.Ask(L"document.getElementById('first').value");
           return !typed.empty() && typed.find_first_not_of(L'k') == std::wstring::npos && frame.FocusInPage(L"first");
         }},
        {"the dialog photographed with the focus in its page",
         [&] { frame.Photograph(screenshot.substr(0, screenshot.size() - 4) + "_page_focus.png"); }, [] { return true; }},
        {"a message box over the dialog takes the focus from the page",
         [&] {
           if (frame.boxes == 0) ::PostMessageW(frame.m_hWnd, SupportFrame::kBoxMessage, 0, 0);
         },
         [&] {
           const HWND active = ::GetActiveWindow();
           const HWND dialog = frame.Dialog();
           if (frame.boxes == 1 && active && !dialog && frame.open) frame.box = active;
           return frame.box != nullptr;
         }},
        {"Escape ends the box, and the page's field has the focus again",
         [&] {
           if (frame.box) qt::FakeKey(XK_Escape);
         },
         [&] { return frame.box == nullptr && frame.FocusInPage(L"first"); }},
        {"the page's field takes the keys typed again",
         [&] {
           if (frame.Ask(L"document.getElementById('first').value").find(L'j') == std::wstring::npos) qt::FakeKey('j');
         },
         [&] {
           return frame.Ask(L"document.getElementById('first').value").find(L'j') != std::wstring::npos &&
                  frame.FocusInPage(L"first");
         }},
        {"Tab moves on to the page's last link",
         [&] {
           if (frame.FocusInPage(L"first")) qt::FakeKey(XK_Tab);
         },
         [&] { return frame.FocusInPage(L"last"); }},
        {"Tab at the page's end leaves it for the dialog's first control",
         [&] {
           if (frame.FocusInPage(L"last")) qt::FakeKey(XK_Tab);
         },
         [&] { return frame.FocusOn(CMSgCenterHotlineDlg::kAttachReportId); }},
        {"the dialog's control takes the next key",
         [&] {
           if (::SendMessageW(frame.Item(CMSgCenterHotlineDlg::kAttachReportId), BM_GETCHECK, 0, 0) == BST_UNCHECKED) {
             qt::FakeKey(XK_space);
           }
         },
         [&] {
           return ::SendMessageW(frame.Item(CMSgCenterHotlineDlg::kAttachReportId), BM_GETCHECK, 0, 0) == BST_CHECKED &&
                  frame.FocusOn(CMSgCenterHotlineDlg::kAttachReportId);
         }},
        {"Shift+Tab goes back into the page at its last link",
         [&] {
           if (frame.FocusOn(CMSgCenterHotlineDlg::kAttachReportId)) qt::FakeKey(XK_Tab, XK_Shift_L);
         },
         [&] { return frame.FocusInPage(L"last"); }},
        {"Shift+Tab moves back to the page's first field",
         [&] {
           if (frame.FocusInPage(L"last")) qt::FakeKey(XK_Tab, XK_Shift_L);
         },
         [&] { return frame.FocusInPage(L"first"); }},
        {"Shift+Tab at the page's start leaves it for the control before it",
         [&] {
           if (frame.FocusInPage(L"first")) qt::FakeKey(XK_Tab, XK_Shift_L);
         },
         [&] { return frame.FocusOn(IDCANCEL); }},
        {"Close ends the dialog",
         [&] {
           if (frame.Dialog()) qt::FakeClick(CentreOf(frame.Item(IDCANCEL)));
         },
         [&] { return !frame.open && frame.result == IDCANCEL && frame.opened == 1; }},
    });
    failures = frame.Run(true);
    // No report file is left in the temporary folder.
    for (const std::string& left : scratch.LeftBehind()) failures.push_back(left);
  }
  return window_program::ReportFailures("klu_support_dialog_window", failures);
}

}  // namespace

// The dialog's report lists the running program's folder with a checksum of each file; beside
// the other test programs that is gigabytes to read. Run from the test folder, the program runs
// as a link (or copy) of itself in a folder of its own, with the resource files beside it (linked), and
// answers that run's status.
int RunFromOwnFolder(char** argv) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const window_program::ScratchFolder own("klu_support_dialog_program");
  window_program::LinkResourceFiles(self.parent_path(), own.path());
  const fs::path copy = own.path() / self.filename();
  std::error_code unlinked;
  fs::create_hard_link(self, copy, unlinked);
  if (unlinked) fs::copy_file(self, copy);
  std::vector<std::string> arguments{copy.string()};
  for (char** argument = argv + 1; *argument; ++argument) arguments.emplace_back(*argument);
  window_program::Child run(arguments);
  window_program::WaitFor(std::chrono::hours(1), [&run] { return run.ExitCode() != -1; });
  return run.ExitCode();
}

int main(int argc, char** argv) {
  qt::ShowsWebPages();
  if (fs::read_symlink("/proc/self/exe").parent_path() == fs::path(KELVO_TEST_DIR)) return RunFromOwnFolder(argv);
  return RunScreenshotProgram(argc, argv, "klu_support_dialog_window", Run);
}
