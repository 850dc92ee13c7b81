// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's thumbnails as a drag source on a real desktop: in a folder of four photos shown
// in the user's own order, two are selected and pressed on; the drag the thumbnails start goes
// first between two cells of the browser itself, where the red insertion mark shows (the
// screen is photographed then), and on to another program's window, which takes the drop as a
// copy. The program checks that the other program received both photos' addresses in
// text/uri-list and in x-special/gnome-copied-files (first line "copy"), and the browser's own
// block among the formats, that the mark showed while hovering and went with the drag, and that
// the photos stayed in their folder. Exits 0 only when every check passes.
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/browser_in_frame.h"
#include "klu/tests/child_program.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{760, 360};
constexpr POINT kPeerPlace{880, 120};
constexpr int kUserOrder = 7;
constexpr UINT kScriptTickMs = 100;  // as the scripted frame ticks

class DragFrame : public ScriptedFrame {
 public:
  explicit DragFrame(std::string screenshot) : ScriptedFrame(std::move(screenshot)) {}

  CKluBrowser browser;
  std::vector<std::string> problems;

  CKluBrowserThumbCtrl& Thumbs() { return browser.Thumbs(); }
  KDAITEM ItemNamed(const std::string& name) {
    for (KDAITEM item : browser.Folder().GetItemArray(KDA_LIST_ITEMS)) {
      kp::ComPtr<IKdaItem> object;
      wchar_t path[MAX_PATH] = {};
      if (FAILED(browser.Folder().GetFolder()->GetItem(item, object.Put(), 5)) || !object) continue;
      object->GetFilePath(path, MAX_PATH);
      if (fs::path(kp::WideToUtf8(path)).filename() == name) return item;
    }
    return nullptr;
  }
  // The centre of the item's cell, or of its insertion place on a side, on the screen.
  POINT CellCentre(KDAITEM item) {
    SThumbLayoutEntry entry;
    RECT cell{};
    if (Thumbs().GetItemEntry(item, &entry)) cell = RECT{entry.left, entry.top, entry.right, entry.bottom};
    Thumbs().ConvertRect(&cell, kThumbSpaceContent, kThumbSpaceScreen, nullptr);
    return {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  }
  POINT MarkCentre(KDAITEM item, int side) {
    SThumbLayoutEntry entry;
    RECT mark{};
    if (Thumbs().GetItemEntry(item, &entry) && entry.itemClass) entry.itemClass->GetInsertMarkRect(side, mark);
    Thumbs().ConvertRect(&mark, kThumbSpaceItem, kThumbSpaceScreen, item);
    return {(mark.left + mark.right) / 2, (mark.top + mark.bottom) / 2};
  }

  // The drag, with the pointer moved through the X server while the desktop runs it, one move
  // a tick: onto the place after the third photo until the mark shows there, a picture of it,
  // then on to the other program's window until that program feels the drag, and the release.
  void Drag(const std::string& markShot, POINT peer, std::function<bool()> peerEntered) {
    StopTicks();  // the drag runs its own loop; no tick of the script inside it
    const POINT from = CellCentre(ItemNamed("photo1.jpg"));
    const POINT mark = MarkCentre(ItemNamed("photo3.jpg"), 1);
    constexpr int kSteps = 6;
    constexpr int kPatienceTicks = 50;
    int tick = 0, waited = 0;
    QTimer mover;
    QObject::connect(&mover, &QTimer::timeout, [&] {
      ++tick;
      if (tick <= kSteps) {
        kp::ui::qt_host::FakeMouse(
            {from.x + (mark.x - from.x) * tick / kSteps, from.y + (mark.y - from.y) * tick / kSteps}, 0, false);
        return;
      }
      if (tick == kSteps + 1) {
        const bool shown = Thumbs().IsInsertMarkShown() && Thumbs().GetInsertMarkItem() == ItemNamed("photo3.jpg");
        if (!shown && ++waited < kPatienceTicks) {
          --tick;
          return;
        }
        markShown_ = shown;
        waited = 0;
        Photograph(markShot);
        return;
      }
      const int step = tick - kSteps - 1;
      if (step <= kSteps) {
        kp::ui::qt_host::FakeMouse(
            {mark.x + (peer.x - mark.x) * step / kSteps, mark.y + (peer.y - mark.y) * step / kSteps}, 0, false);
        return;
      }
      if (!peerEntered() && ++waited < kPatienceTicks) return;
      mover.stop();
      kp::ui::qt_host::FakeMouse(peer, 1, false);
    });
    mover.start(kScriptTickMs);
    if (!Thumbs().BeginSelectionDrag()) problems.push_back("the thumbnails started no drag");
    mover.stop();
    if (Thumbs().IsInsertMarkShown()) problems.push_back("the insertion mark stayed after the drag");
    StartTicks(kScriptTickMs);
  }
  bool MarkShown() const { return markShown_; }

 private:
  bool markShown_ = false;
};

bool Has(const std::string& output, const std::string& line) { return output.find(line + "\n") != std::string::npos; }

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_browser_drag_window");
  const fs::path folder = scratch.path() / "photos";
  fs::create_directories(folder);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoBrowserDragWindow", .media = true, .scheme = 0, .language = true});
  window_program::MakePhotoSeries(folder, 4, 31, 100);
  CKluCoordinator coordinator;
  SetShellObjects({.coordinator = &coordinator, .mediaContext = session.media()});
  SetAppMediaContext(session.media());
  window_program::Child peer({(fs::read_symlink("/proc/self/exe").parent_path() / "file_drop_peer").string(),
                              std::to_string(kPeerPlace.x), std::to_string(kPeerPlace.y)},
                             window_program::ChildOptions{.keepOutput = true});
  const POINT peerCentre{kPeerPlace.x + 130, kPeerPlace.y + 100};
  const std::string stem = screenshot.substr(0, screenshot.size() - 4);
  std::vector<std::string> failures;
  {
    DragFrame frame(screenshot);
    window_program::CreateBrowserInFrame(frame, frame.browser, L"Drag photos", kFramePlace, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str());
    int pressTicks = 0;
    bool dragged = false;
    frame.SetSteps({
        {"the other program shows its window", [] {}, [&] { return Has(peer.Output(), "ready"); }},
        {"the browser lists the four photos in the user order", [&] { frame.browser.SetSortOrder(kUserOrder); },
         [&] { return frame.ItemNamed("photo4.jpg") && frame.CellCentre(frame.ItemNamed("photo4.jpg")).x > 0; }},
        {"photo1 and photo2 selected",
         [&] {
           frame.browser.Folder().SelectByMouse(frame.ItemNamed("photo1.jpg"), false, false, false);
           frame.browser.Folder().SelectByMouse(frame.ItemNamed("photo2.jpg"), false, true, false);
         },
         [&] { return frame.browser.Folder().GetItemArray(KDA_LIST_SELECTION).size() == 2; }},
        {"the left button pressed on photo1",
         [&] {
           const POINT from = frame.CellCentre(frame.ItemNamed("photo1.jpg"));
           kp::ui::qt_host::FakeMouse(from, 0, false);
           kp::ui::qt_host::FakeMouse(from, 1, true);
         },
         [&] { return ++pressTicks > 3; }},
        // Dragged once: the drag runs to its end inside the send, and the other program's answer may come late.
        {"the photos dragged over the browser and dropped on the other program",
         [&] {
           if (std::exchange(dragged, true)) return;
           frame.Drag(stem + "_mark.png", peerCentre, [&] { return Has(peer.Output(), "entered"); });
         },
         [&] { return Has(peer.Output(), "dropped"); }},
        {"the other program lists the dropped photos", [] {}, [&] { return Has(peer.Output(), "shown"); }},
    });
    failures = frame.Run(true);
    const std::string output = peer.Output();
    for (const char* name : {"photo1.jpg", "photo2.jpg"}) {
      const std::string uri = "file://" + (folder / name).string();
      if (!Has(output, "uri " + uri)) failures.push_back("no text/uri-list address " + uri);
      if (!Has(output, "copied " + uri)) failures.push_back("no x-special/gnome-copied-files line " + uri);
      if (!fs::exists(folder / name)) failures.push_back(std::string(name) + " left its folder on a copy");
    }
    if (Has(output, "uri file://" + (folder / "photo3.jpg").string())) failures.push_back("an unselected photo came");
    if (!Has(output, "copied copy")) failures.push_back("x-special/gnome-copied-files does not begin with copy");
    if (output.find("1C964572") == std::string::npos && output.find("1c964572") == std::string::npos) {
      failures.push_back("the browser's own block is not among the formats");
    }
    if (!frame.MarkShown()) failures.push_back("no insertion mark after photo3 while the drag hovered there");
    for (const std::string& problem : frame.problems) failures.push_back(problem);
    if (!failures.empty()) failures.push_back("the other program said: " + output);
    frame.browser.DestroyWindow();
    frame.DestroyWindow();
  }
  SetAppMediaContext(nullptr);
  SetShellObjects({});
  return window_program::ReportFailures("klu_browser_drag_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_browser_drag_window", Run); }
