// SPDX-License-Identifier: GPL-3.0-or-later
// The extended list on a real desktop: a grid of thumbnails of pictures that ImageMagick
// makes, delivered by the media services, in the dark scheme. The program photographs it once
// every shown cell holds its thumbnail, then works it through the X server (XTEST): another
// program drags files onto the list twice (text/uri-list with x-special/gnome-copied-files,
// then x-special/gnome-copied-files alone; each time with an address that is no local file and
// a text file among them), a cell is dragged to another place, and a cell is dragged out of
// the list and let go there. It checks that exactly the
// local pictures arrived, the new order, and that the drag outside moved nothing. Exits 0
// only when every check passes.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/media_events.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/tests/scheme_face.h"
#include "klu/tests/scripted_window.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kListId = 300;
constexpr UINT kTickMs = 100;
constexpr int kMaxTicks = 600;
constexpr int kPatience = 80;
constexpr int kMinColours = 200;
constexpr int kPictures = 30;
constexpr POINT kFramePlace{10, 10};
constexpr SIZE kFrameSize{1000, 720};
constexpr POINT kPeerPlace{1080, 300};

// Pictures with the look of photographs: ImageMagick's plasma fractals and built-in pictures,
// written as JPEG files of camera proportions.
std::vector<std::wstring> MakePictures(const fs::path& folder) {
  const char* builtins[] = {"rose:", "logo:", "wizard:", "netscape:", "granite:"};
  std::vector<std::wstring> paths;
  for (int i = 0; i < kPictures; ++i) {
    const bool builtin = i % 6 == 5;
    paths.push_back(window_program::ConvertPicture(
        builtin ? std::vector<std::string>{builtins[(i / 6) % 5], "-resize", "480x360!"}
                : window_program::PlasmaPhoto(i % 4 == 3 ? "300x400" : "480x360", i + 1),
        folder / ("picture" + std::to_string(i) + ".jpg")));
  }
  return paths;
}

// The other program, which prints "ready" once it can be dragged from and what it saw.
std::unique_ptr<window_program::Child> StartPeer(const std::vector<std::string>& files, bool copiedOnly) {
  std::vector<std::string> arguments = {(fs::read_symlink("/proc/self/exe").parent_path() / "file_drag_peer").string()};
  if (copiedOnly) arguments.push_back("--copied-only");
  arguments.insert(arguments.end(), {std::to_string(kPeerPlace.x), std::to_string(kPeerPlace.y)});
  arguments.insert(arguments.end(), files.begin(), files.end());
  return std::make_unique<window_program::Child>(arguments, window_program::ChildOptions{.keepOutput = true});
}

class ListFrame;

class Script {
 public:
  // `drops`: the files of each drag from the other program.
  Script(std::string screenshot, std::vector<std::vector<std::string>> drops)
      : screenshot_(std::move(screenshot)), drops_(std::move(drops)) {}
  void Tick(ListFrame& frame);
  bool Finished() const { return finished_; }
  std::vector<std::string> Failures() const { return failures_; }

 private:
  enum class Stage { kAwaitThumbnails, kStartPeer, kAwaitPeer, kDragFiles, kAwaitDrop, kReorder, kDragOut, kDone };
  void Next(Stage stage) {
    stage_ = stage;
    waited_ = 0;
    step_ = 0;
  }
  void Finish(ListFrame& frame);
  // Goes on to `next` (kDone: the end) once the list has told its parent that the drag let go
  // ended, or after the patience with a failure.
  void AwaitDragEnd(ListFrame& frame, Stage next);

  const std::string screenshot_;
  const std::vector<std::vector<std::string>> drops_;
  Stage stage_ = Stage::kAwaitThumbnails;
  int ticks_ = 0, waited_ = 0, step_ = 0;
  int endsBefore_ = 0;   // the drag ends the parent had heard of when this drag began
  size_t round_ = 0;     // which of the drops runs
  size_t expected_ = 0;  // the pictures dropped so far and in this round
  std::unique_ptr<window_program::Child> peer_;
  std::wstring before_;
  bool finished_ = false;
  std::vector<std::string> failures_;
};

// The top-level window around the list: adds the files dropped on the list as the
// application's windows do, and runs the script on its timer.
class ListFrame : public ScriptedWindow<CWnd> {
 public:
  explicit ListFrame(Script& script) : script_(script) {}
  CExtListCtrl list;
  std::vector<std::wstring> dropped;
  int dragsEnded = 0;

  std::wstring Order() const {
    std::wstring order;
    for (int i = 0; i < list.GetItemCount(); ++i) order += fs::path(list.GetItemText(i)).stem().wstring() + L" ";
    return order;
  }
  POINT ScreenCentre(int index) const {
    const RECT r = list.GetItemRect(index);
    POINT point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(list.m_hWnd, &point);
    return point;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_EXTLIST_NOTIFY:
        if (HIWORD(wParam) == kExtListFileDropped) {
          const auto* path = reinterpret_cast<const wchar_t*>(lParam);
          dropped.emplace_back(path);
          list.AddItem(NewExtListItem(path), FALSE, TRUE);
        }
        if (HIWORD(wParam) == kExtListEndUpdate) ++dragsEnded;
        return 0;
      case WM_ERASEBKGND: return EraseInSchemeFace(m_hWnd, reinterpret_cast<HDC>(wParam));
      case WM_DESTROY:
        ::PostQuitMessage(0);
        break;
      default:
        break;
    }
    return ScriptedWindow::WindowProc(message, wParam, lParam);
  }

  void OnScriptTick() override {
    KdaCheckForEvents(0);
    script_.Tick(*this);
    if (script_.Finished()) ::DestroyWindow(m_hWnd);
  }

 private:
  Script& script_;
};

int ShownWithoutThumbnail(const CExtListCtrl& list) {
  int missing = 0;
  for (int i = list.GetTopIndex(); i <= list.GetLastVisibleIndex(); ++i) missing += list.GetItem(i)->thumbnail == 0;
  return missing;
}

void Script::Tick(ListFrame& frame) {
  if (finished_) return;
  if (++ticks_ > kMaxTicks) {
    failures_.push_back("the script ran out of time");
    return Finish(frame);
  }
  CExtListCtrl& list = frame.list;
  switch (stage_) {
    case Stage::kAwaitThumbnails:
      if (ShownWithoutThumbnail(list) == 0) {
        PhotographScreen(screenshot_, kMinColours, failures_);
        return Next(Stage::kStartPeer);
      }
      if (++waited_ > kPatience) {
        failures_.push_back(std::to_string(ShownWithoutThumbnail(list)) + " shown cells never got a thumbnail");
        Next(Stage::kStartPeer);
      }
      return;
    case Stage::kStartPeer:
      peer_ = StartPeer(drops_[round_], round_ == 1);
      for (const std::string& file : drops_[round_]) expected_ += fs::path(file).extension() == ".jpg";
      if (!peer_->Started()) {
        failures_.push_back("the dragging program could not be started");
        return Next(Stage::kReorder);
      }
      return Next(Stage::kAwaitPeer);
    case Stage::kAwaitPeer:
      if (peer_->Output().find("ready") != std::string::npos) return Next(Stage::kDragFiles);
      if (++waited_ > kPatience) {
        failures_.push_back("the dragging program never showed its window");
        Next(Stage::kReorder);
      }
      return;
    case Stage::kDragFiles: {
      // One step a tick, so the other program's drag sees every move.
      const POINT start{kPeerPlace.x + 80, kPeerPlace.y + 60};
      const POINT target = frame.ScreenCentre(list.GetTopIndex() + 1);
      const int steps = 8;
      if (step_ == 0) {
        kp::ui::qt_host::FakeMouse(start, 0, false);
        kp::ui::qt_host::FakeMouse(start, 1, true);
      } else if (step_ <= steps) {
        const POINT at{start.x + (target.x - start.x) * step_ / steps, start.y + (target.y - start.y) * step_ / steps};
        kp::ui::qt_host::FakeMouse(at, 0, false);
      } else if (step_ == steps + 2) {
        kp::ui::qt_host::FakeMouse(target, 1, false);
        return Next(Stage::kAwaitDrop);
      }
      ++step_;
      return;
    }
    case Stage::kAwaitDrop:
      if (peer_->ExitCode() != -1 && frame.dropped.size() >= expected_) {
        if (peer_->Output().find("copy") == std::string::npos) failures_.push_back("the other program saw no copy");
        return Next(++round_ < drops_.size() ? Stage::kStartPeer : Stage::kReorder);
      }
      if (++waited_ > kPatience) {
        failures_.push_back("the drop did not end: " + std::to_string(frame.dropped.size()) + " files arrived");
        Next(Stage::kReorder);
      }
      return;
    case Stage::kReorder: {
      // Cell 0 goes behind cell 2: pressed on it, then over the right half of cell 2.
      if (step_ == 0) {
        list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0));
        before_ = frame.Order();
        endsBefore_ = frame.dragsEnded;
        const POINT from = frame.ScreenCentre(0);
        kp::ui::qt_host::FakeMouse(from, 0, false);
        kp::ui::qt_host::FakeMouse(from, 1, true);
      } else if (step_ == 1) {
        const POINT from = frame.ScreenCentre(0);
        kp::ui::qt_host::FakeMouse(POINT{from.x + 20, from.y + 10}, 0, false);
      } else if (step_ == 2) {
        const RECT r = list.GetItemRect(2);
        POINT to{r.right - 10, (r.top + r.bottom) / 2};
        ::ClientToScreen(list.m_hWnd, &to);
        kp::ui::qt_host::FakeMouse(to, 0, false);
      } else if (step_ == 3) {
        const RECT r = list.GetItemRect(2);
        POINT to{r.right - 8, (r.top + r.bottom) / 2};
        ::ClientToScreen(list.m_hWnd, &to);
        kp::ui::qt_host::FakeMouse(to, 1, false);
      } else if (step_ > 3) {
        return AwaitDragEnd(frame, Stage::kDragOut);
      }
      ++step_;
      return;
    }
    case Stage::kDragOut: {
      // The current cell is dragged below the list and let go outside it.
      if (step_ == 0) {
        before_ = frame.Order();
        endsBefore_ = frame.dragsEnded;
        const POINT from = frame.ScreenCentre(list.GetCurSel());
        kp::ui::qt_host::FakeMouse(from, 0, false);
        kp::ui::qt_host::FakeMouse(from, 1, true);
      } else if (step_ == 1) {
        const POINT from = frame.ScreenCentre(list.GetCurSel());
        kp::ui::qt_host::FakeMouse(POINT{from.x + 15, from.y + 15}, 0, false);
      } else if (step_ == 2) {
        kp::ui::qt_host::FakeMouse(POINT{kFramePlace.x + 40, kFramePlace.y + kFrameSize.cy - 12}, 0, false);
      } else if (step_ == 3) {
        kp::ui::qt_host::FakeMouse(POINT{kFramePlace.x + 40, kFramePlace.y + kFrameSize.cy - 10}, 1, false);
      } else if (step_ > 3) {
        return AwaitDragEnd(frame, Stage::kDone);
      }
      ++step_;
      return;
    }
    case Stage::kDone:
      return;
  }
}

void Script::AwaitDragEnd(ListFrame& frame, Stage next) {
  const bool ended = frame.dragsEnded > endsBefore_;
  if (!ended && ++waited_ <= kPatience) return;
  if (!ended) failures_.push_back("the list's own drag did not end");
  if (next == Stage::kDone) return Finish(frame);
  Next(next);
}

void Script::Finish(ListFrame& frame) {
  finished_ = true;
  stage_ = Stage::kDone;
  std::vector<std::wstring> expected;
  for (const std::vector<std::string>& drop : drops_) {
    for (const std::string& file : drop) {
      if (fs::path(file).extension() == ".jpg") expected.push_back(fs::path(file).wstring());
    }
  }
  if (frame.dropped != expected) {
    failures_.push_back("the list took " + std::to_string(frame.dropped.size()) + " dropped files, not the " +
                        std::to_string(expected.size()) + " local pictures");
  }
  const std::wstring order = frame.Order();
  if (order.rfind(L"picture1 picture2 picture0 ", 0) != 0) {
    failures_.push_back("the dragged cell did not move behind the third: " + fs::path(order).string());
  }
  if (order != before_) failures_.push_back("the drag that left the list moved a cell");
  if (frame.dragsEnded < 4)
    failures_.push_back("the parent heard of " + std::to_string(frame.dragsEnded) + " drag ends");
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("list-window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoListWindow", .media = true, .scheme = 3, .language = true});
  tagKdaContext* const context = session.media();
  const fs::path& folder = scratch.path();
  const std::vector<std::wstring> pictures = MakePictures(folder);
  const fs::path notes = folder / "notes.txt";
  std::FILE* file = std::fopen(notes.c_str(), "w");
  if (file) std::fclose(file);
  const auto name = [&](int index) { return fs::path(pictures[index]).string(); };
  Script script(screenshot, {{name(3), notes.string(), name(7)}, {name(11), notes.string(), name(13)}});
  std::vector<std::string> failures;
  {
    ListFrame frame(script);
    window_program::CreateFrameWindow(frame, L"Photos", kFramePlace, kFrameSize);
    RECT client{};
    frame.GetClientRect(&client);
    CExtListCtrl& list = frame.list;
    list.useScheme = TRUE;
    list.SetViewMode(kExtListGrid);
    list.SetItemSize(166, 126);  // image boxes of 160 x 120, the media services' thumbnail size
    list.EnableDrag(TRUE);
    list.EnableFileDrop(TRUE, 1, TRUE, nullptr);
    if (!list.Create(RECT{8, 8, client.right - 8, client.bottom - 40}, &frame, kListId, TRUE)) {
      throw std::runtime_error("the list could not be made");
    }
    std::vector<const wchar_t*> names;
    for (const std::wstring& picture : pictures) names.push_back(picture.c_str());
    list.AddFiles(context, names.data(), static_cast<int>(names.size()));
    list.SetCurSel(4, FALSE, TRUE);
    frame.StartTicks(kTickMs);
    window_program::RunMessageLoop();
    failures = script.Failures();
  }
  return window_program::ReportFailures("list_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "list_window", Run); }
