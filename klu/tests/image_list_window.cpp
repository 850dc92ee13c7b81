// SPDX-License-Identifier: GPL-3.0-or-later
// The image list on a real desktop: thumbnails of pictures that ImageMagick makes, delivered
// by the media services in the background, and two cells of one web address filled from a
// server this program starts on loopback, beside an https address that stays a file path.
// Once every picture is in, the check box of a selected cell is clicked through the X server
// (XTEST), then the link under the list, whose target goes to a stand-in opener on PATH. The
// program checks that the whole selection took the check, that the server was asked once and
// that the opener received the target as one argument, and photographs the window. Exits 0
// only when every check passes.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "klu/controls/hyperlink.h"
#include "klu/controls/lists/image_list_ctrl.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/tests/loopback_server.h"
#include "klu/utils/web_download.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kListId = 310;
constexpr UINT kLinkId = 311;
// The local pictures take cells 0 to 6, the web cells follow as 7 and 8, and the https cell comes
// last as 9. AllPicturesIn and the selection in Run count on that order.
constexpr int kLocalPictures = 7;
constexpr int kWebCells = 2;
constexpr POINT kFramePlace{20, 20};
constexpr SIZE kFrameSize{560, 360};
// "&" and "$(id)" mean something to a shell: unquoted, the first would cut the address short and
// the second would be replaced by a command's output. The last step compares the whole text, so
// either change would show.
constexpr char kLinkTarget[] = "https://example.org/photos?album=1&from=$(id)";

std::vector<std::wstring> MakePictures(const fs::path& folder) {
  // web.png is left out of the returned list, so it gets no local cell and is reached through the
  // server's address. The "!" makes ImageMagick use exactly 240x180 instead of keeping the
  // proportions.
  window_program::ConvertPicture({"rose:", "-resize", "240x180!"}, folder / "web.png");
  return window_program::MakePhotoSeries(folder, kLocalPictures, 3, 3);
}

// A stand-in for the desktop's opener, first on PATH: it writes its arguments, one a line.
fs::path InstallOpener(const fs::path& folder) {
  const fs::path bin = folder / "bin";
  fs::create_directories(bin);
  const fs::path record = folder / "opened.txt";
  std::FILE* script = std::fopen((bin / "xdg-open").c_str(), "w");
  if (!script) throw std::runtime_error("the stand-in opener could not be written");
  // The script records the argument count and then the arguments, so one intact target gives "1",
  // a newline, the target and a newline. It writes to a ".part" file and renames it, so the
  // polling step cannot read a half-written record.
  std::fprintf(script, "#!/bin/sh\nprintf '%%s\\n' \"$#\" \"$@\" > '%s.part'\nmv '%s.part' '%s'\n", record.c_str(),
               record.c_str(), record.c_str());
  std::fclose(script);
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  // Child processes inherit this PATH, so the change has to come before the link is clicked.
  setenv("PATH", (bin.string() + ":" + (path ? path : "")).c_str(), 1);
  return record;
}

// A file that does not exist yet reads as empty text, which lets a step poll for the opener's
// record before it has been written.
std::string ReadAll(const fs::path& file) {
  std::string text;
  if (std::FILE* in = std::fopen(file.c_str(), "r")) {
    char chunk[512];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) text.append(chunk, n);
    std::fclose(in);
  }
  return text;
}

class ListFrame : public ScriptedFrame {
 public:
  ListFrame(std::string screenshot, int port) : ScriptedFrame(std::move(screenshot)), port_(port) {}
  CImageListCtrl list;
  CHyperLink link;
  fs::path opened;

  // Looks at cells 0 to 8 and leaves out the https cell at 9, whose address is not fetched as a
  // picture. The cells must already have been added, since the records are used without a null
  // test.
  bool AllPicturesIn() {
    for (int i = 0; i < kLocalPictures + kWebCells; ++i) {
      if (!list.GetItemRecord(i)->image) return false;
    }
    return true;
  }
  // The check box is placed relative to its thumbnail, so the rectangle is worked out in two
  // steps; its centre is then turned into the screen coordinates that FakeMouse takes.
  POINT CheckBoxOf(int index) {
    const RECT box = list.GetCheckBoxRect(list.GetThumbnailRect(index));
    return ScreenPoint(list.m_hWnd, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
  }

 protected:
  void Check() override {
    // The server keeps its own count for the picture. Two cells show the same address, so "2" here
    // would mean that each had fetched it separately.
    const auto hits = klu::web::HttpGet({.url = "http://127.0.0.1:" + std::to_string(port_) + "/imagehits/web.png"});
    if (std::string(hits.body.begin(), hits.body.end()) != "1") {
      failures_.push_back("the served picture was asked " + std::string(hits.body.begin(), hits.body.end()) + " times");
    }
    // Three are the cells 1, 2 and 3 selected in Run. Counting again here also catches a check
    // lost after the click step had passed.
    if (list.GetCheckedCount() != 3) failures_.push_back("checked: " + std::to_string(list.GetCheckedCount()));
    if (!link.IsVisited()) failures_.push_back("the link did not turn visited");
  }

 private:
  const int port_;
};

int Run(const std::string& screenshot) {
  // Locals are destroyed in reverse order, so the folder outlasts the server and the session that
  // use it.
  const window_program::ScratchFolder scratch("image-list-window");
  const window_program::Session session({.registryRoot = "Software\\KelvoImageListWindow", .media = true,
                                         .language = true});
  tagKdaContext* const context = session.media();
  const fs::path& folder = scratch.path();
  const std::vector<std::wstring> pictures = MakePictures(folder);
  const fs::path opened = InstallOpener(folder);
  klu::test::LoopbackServer server;
  if (!server.Start({"/usr/bin/python3", KELVO_WEB_TEST_SERVER}, "PORT ", folder)) {
    throw std::runtime_error("the web server did not start");
  }
  const std::wstring address = L"http://127.0.0.1:" + std::to_wstring(server.port()) + L"/image/web.png";
  const std::wstring secure = L"https://127.0.0.1:" + std::to_wstring(server.port()) + L"/image/web.png";
  // Declared outside the block so that the results outlive the frame, which is destroyed while the
  // server and the media session still exist.
  std::vector<std::string> failures;
  {
    ListFrame frame(screenshot, server.port());
    window_program::CreateFrameWindow(frame, L"Pictures", kFramePlace, kFrameSize);
    RECT client{};
    frame.GetClientRect(&client);
    CImageListCtrl& list = frame.list;
    // The list ends 36 pixels above the client bottom and the label starts at 28, which leaves a
    // gap of 8 between them.
    if (!list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_ICON, RECT{8, 8, client.right - 8, client.bottom - 36},
                     &frame, kListId)) {
      throw std::runtime_error("the list could not be made");
    }
    // Without SS_NOTIFY a static control lets mouse clicks pass through to its parent, and the
    // link would not receive them.
    const HWND label = CreateWindowExW(0, L"Static", L"More pictures on the web", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 10,
                                       client.bottom - 28, 300, 20, frame.m_hWnd,
                                       reinterpret_cast<HMENU>(static_cast<intptr_t>(kLinkId)), nullptr, nullptr);
    ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    // The target is plain ASCII, so widening it character by character is enough; the "- 1" drops
    // the terminating zero.
    frame.link.SetURL(CString(std::wstring(kLinkTarget, kLinkTarget + sizeof kLinkTarget - 1).c_str()));
    if (!frame.link.SubclassWindow(label)) throw std::runtime_error("the link could not be made");
    frame.link.ModifyLinkStyle(0, CHyperLink::kHoverColour, TRUE);
    frame.opened = opened;
    list.SetThumbnailSize(68, 50, 5, 1, TRUE, context);
    for (const std::wstring& picture : pictures) {
      list.AddFile(fs::path(picture).filename().wstring().c_str(), picture.c_str(), FALSE, nullptr, TRUE);
    }
    list.AddFile(L"web one", address.c_str(), FALSE, nullptr, TRUE);
    list.AddFile(L"web two", address.c_str(), FALSE, nullptr, TRUE);
    list.AddFile(L"https", secure.c_str(), FALSE, nullptr, TRUE);
    // The click goes to cell 2, so cells 1 and 3 can become checked only if the check spreads over
    // the selection.
    for (int i : {1, 2, 3}) list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    list.RequestRedraw(TRUE);
    frame.SetSteps({
        {"every picture arrived", [&] { list.Invalidate(FALSE); }, [&] { return frame.AllPicturesIn(); }},
        {"a click on a selected cell's check box checks the selection",
         [&] {
           // The action may run again while its condition is unmet, and a second click would take
           // the checks off again. Once anything is checked, it therefore only waits for the count
           // to reach 3.
           if (list.GetCheckedCount() != 0) return;
           const POINT box = frame.CheckBoxOf(2);
           kp::ui::qt_host::FakeMouse(box, 0, false);
           kp::ui::qt_host::FakeMouse(box, 1, true);
           kp::ui::qt_host::FakeMouse(box, 1, false);
         },
         [&] { return list.GetCheckedCount() == 3; }},
        {"a click on the link hands its target to the opener",
         [&] {
           // The rectangle is read when the step runs, so the click follows the link's current
           // size. A repeated click is harmless to the test, as the record is replaced with the
           // same text.
           RECT r{};
           ::GetWindowRect(frame.link.m_hWnd, &r);
           const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
           kp::ui::qt_host::FakeMouse(at, 0, false);
           kp::ui::qt_host::FakeMouse(at, 1, true);
           kp::ui::qt_host::FakeMouse(at, 1, false);
         },
         [&] { return ReadAll(frame.opened) == std::string("1\n") + kLinkTarget + "\n"; }},
    });
    failures = frame.Run();
    // Loading stops while the list and its media context still exist, even when the script failed
    // with pictures outstanding.
    list.StopLoading();
  }
  return window_program::ReportFailures("klu_image_list_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_image_list_window", Run); }
