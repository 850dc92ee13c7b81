// SPDX-License-Identifier: GPL-3.0-or-later
// The browser controls' drop target on a real desktop: another program drags three photos
// from a folder on another file system (and an address that is no local file) onto the
// window, as the desktop's file managers offer them. The window shows the photos of its open
// folder. The program checks that the drop took a copy, that exactly the three photos arrived
// with their bytes and their originals stayed, and photographs the window with the copies.
// Exits 0 only when every check passes.
#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/kim_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "kba/media/shell_item.h"
#include "kba/media_events.h"
#include "klu/browser/drop/ctrl_drop_target.h"
#include "klu/tests/scripted_window.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kTickMs = 100;
constexpr int kPatience = 100;
constexpr int kMinColours = 200;
constexpr POINT kFramePlace{10, 10};
constexpr SIZE kFrameSize{760, 300};
constexpr POINT kPeerPlace{900, 400};

// The window's open folder receives every drop.
class FolderDropTarget final : public CKdaCtrlDropTarget {
 public:
  FolderDropTarget(tagKdaContext* context, fs::path folder) : context_(context), folder_(std::move(folder)) {}
  DropItemHandle GetDropHilite() override { return nullptr; }
  void SetDropHilite(DropItemHandle) override {}
  DropItemHandle HitTestItem(POINT) override { return nullptr; }
  HRESULT GetDropTargetItem(DropItemHandle, IKdaItem** target, DWORD) override {
    *target = KdaCreateShellItem(context_, folder_.wstring().c_str(), KDA_ITEM_OPTIONS_FOLDER);
    return *target ? S_OK : E_FAIL;
  }

 private:
  tagKdaContext* context_;
  fs::path folder_;
};

std::vector<fs::path> PhotosIn(const fs::path& folder) {
  std::vector<fs::path> photos;
  for (const auto& entry : fs::directory_iterator(folder)) photos.push_back(entry.path());
  std::sort(photos.begin(), photos.end());
  return photos;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DropFrame : public ScriptedWindow<CWnd> {
 public:
  DropFrame(fs::path folder, std::vector<std::string> sources, std::string screenshot)
      : folder_(std::move(folder)), sources_(std::move(sources)), screenshot_(std::move(screenshot)) {}
  std::vector<std::string> failures;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) {
      Paint();
      return 0;
    }
    if (message == WM_DESTROY) ::PostQuitMessage(0);
    return ScriptedWindow::WindowProc(message, wParam, lParam);
  }

  void OnScriptTick() override {
    KdaCheckForEvents(0);
    Tick();
    if (done_) ::DestroyWindow(m_hWnd);
  }

 private:
  enum class Stage { kStartPeer, kAwaitPeer, kDrag, kAwaitCopies, kPhotograph };

  void Paint() {
    PAINTSTRUCT ps{};
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(dc, &client, reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    int x = 10;
    for (const fs::path& photo : PhotosIn(folder_)) {
      const HIMAGE image = window_program::LoadPicture(photo);
      RECT cell{x, 10, x + 240, 190};
      KIMStretchBlt(dc, &cell, image, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
      KIMDeleteImage(image);
      RECT label{x, 196, x + 240, 220};
      ::DrawTextW(dc, photo.filename().wstring().c_str(), -1, &label, DT_CENTER | DT_SINGLELINE);
      x += 250;
    }
    ::EndPaint(m_hWnd, &ps);
  }

  void Next(Stage stage) {
    stage_ = stage;
    waited_ = 0;
    step_ = 0;
  }

  void Fail(const std::string& failure) {
    failures.push_back(failure);
    done_ = true;
  }

  void Tick() {
    switch (stage_) {
      case Stage::kStartPeer: {
        std::vector<std::string> arguments = {
            (fs::read_symlink("/proc/self/exe").parent_path() / "file_drag_peer").string(),
            std::to_string(kPeerPlace.x), std::to_string(kPeerPlace.y)};
        arguments.insert(arguments.end(), sources_.begin(), sources_.end());
        peer_ = std::make_unique<window_program::Child>(arguments, window_program::ChildOptions{.keepOutput = true});
        if (!peer_->Started()) return Fail("the dragging program could not be started");
        return Next(Stage::kAwaitPeer);
      }
      case Stage::kAwaitPeer:
        if (peer_->Output().find("ready") != std::string::npos) return Next(Stage::kDrag);
        if (++waited_ > kPatience) Fail("the dragging program never showed its window");
        return;
      case Stage::kDrag: {
        // One step a tick, so the other program's drag sees every move.
        const POINT start{kPeerPlace.x + 80, kPeerPlace.y + 60};
        const POINT target{kFramePlace.x + kFrameSize.cx / 2, kFramePlace.y + kFrameSize.cy / 2};
        constexpr int kSteps = 8;
        if (step_ == 0) {
          kp::ui::qt_host::FakeMouse(start, 0, false);
          kp::ui::qt_host::FakeMouse(start, 1, true);
        } else if (step_ <= kSteps) {
          kp::ui::qt_host::FakeMouse(
              {start.x + (target.x - start.x) * step_ / kSteps, start.y + (target.y - start.y) * step_ / kSteps}, 0,
              false);
        } else if (step_ == kSteps + 2) {
          kp::ui::qt_host::FakeMouse(target, 1, false);
          return Next(Stage::kAwaitCopies);
        }
        ++step_;
        return;
      }
      case Stage::kAwaitCopies:
        if (peer_->ExitCode() != -1 && PhotosIn(folder_).size() >= sources_.size() - 1) {
          ::InvalidateRect(m_hWnd, nullptr, TRUE);
          return Next(Stage::kPhotograph);
        }
        if (++waited_ > kPatience) Fail("the copies never arrived: " + std::to_string(PhotosIn(folder_).size()));
        return;
      case Stage::kPhotograph:
        if (++waited_ < 5) return;  // the copies painted
        Check();
        PhotographScreen(screenshot_, kMinColours, failures);
        done_ = true;
        return;
    }
  }

  void Check() {
    if (peer_->Output().find("copy") == std::string::npos) failures.push_back("the other program saw no copy");
    const std::vector<fs::path> photos = PhotosIn(folder_);
    if (photos.size() != 3) failures.push_back(std::to_string(photos.size()) + " files arrived, not the 3 photos");
    for (const std::string& source : sources_) {
      if (fs::path(source).extension() != ".jpg") continue;
      const fs::path copy = folder_ / fs::path(source).filename();
      if (!fs::exists(source)) failures.push_back(source + " was taken away: a copy keeps it");
      if (Bytes(copy) != Bytes(source)) failures.push_back(copy.string() + " does not hold the photo's bytes");
    }
  }

  const fs::path folder_;
  const std::vector<std::string> sources_;
  const std::string screenshot_;
  Stage stage_ = Stage::kStartPeer;
  int waited_ = 0, step_ = 0;
  bool done_ = false;
  std::unique_ptr<window_program::Child> peer_;
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("drop-window");
  const fs::path elsewhere = fs::path("/dev/shm") / ("kelvo-drop-window-" + std::to_string(getpid()));
  fs::create_directories(elsewhere);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoDropWindow", .media = true, .scheme = -1, .language = true});
  const fs::path folder = scratch.path() / "photos";
  fs::create_directories(folder);
  std::vector<std::string> sources;
  for (int i = 0; i < 3; ++i) {
    sources.push_back(fs::path(window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", 40 + i),
                                                              elsewhere / ("holiday " + std::to_string(i + 1) + ".jpg")))
                          .string());
  }
  std::vector<std::string> failures;
  {
    DropFrame frame(folder, sources, screenshot);
    window_program::CreateFrameWindow(frame, L"Photos", kFramePlace, kFrameSize);
    auto* target = new FolderDropTarget(session.media(), folder);
    target->AddRef();
    if (!target->Register(frame.m_hWnd)) throw std::runtime_error("the drop target could not be registered");
    frame.StartTicks(kTickMs);
    window_program::RunMessageLoop();
    target->Revoke();
    target->Release();
    failures = frame.failures;
  }
  fs::remove_all(elsewhere);
  return window_program::ReportFailures("drop_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "drop_window", Run); }
