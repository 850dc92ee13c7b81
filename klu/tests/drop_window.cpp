// SPDX-License-Identifier: GPL-3.0-or-later
// The browser controls' drop target on a real desktop: another program drags photos onto the
// window as the desktop's file managers offer them (with an address that is no local file),
// first three from a folder on another file system, then two from this one. The window shows
// the photos of its open folder. The program checks that the first drop copied (the originals
// stay) and the second moved (the originals are gone), that exactly the five photos arrived
// with their bytes, and photographs the window with them. Exits 0 only when every check passes.
#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim_drawing.h"
#include "kba/media_events.h"
#include "klu/browser/drop/ctrl_drop_target.h"
#include "klu/tests/peer_drag.h"
#include "klu/tests/scripted_window.h"
#include "klu/tests/window_program.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kTickMs = 100;
// Counted in ticks of 100 ms, so a stage waits about ten seconds before it gives up.
constexpr int kPatience = 100;
constexpr int kMinColours = 200;
constexpr POINT kFramePlace{10, 10};
constexpr SIZE kFrameSize{1260, 300};
// The dragging program starts at y 400, below the frame, which ends at 10 + 300 = 310, so the drag
// has to cross from one window to the other.
constexpr POINT kPeerPlace{900, 400};

// The window's open folder receives every drop.
class FolderDropTarget final : public CKdaCtrlDropTarget {
 public:
  FolderDropTarget(tagKdaContext* context, fs::path folder) : context_(context), folder_(std::move(folder)) {}
  DropItemHandle GetDropHilite() override { return nullptr; }
  void SetDropHilite(DropItemHandle) override {}
  // No point of the window holds an item, so a drop anywhere means the open folder.
  DropItemHandle HitTestItem(POINT) override { return nullptr; }
  // The handle is ignored and a new item for the folder is made on each call. When none can be
  // made, the failure code keeps the caller from using the null target.
  HRESULT GetDropTargetItem(DropItemHandle, IKdaItem** target, DWORD) override {
    *target = KdaCreateShellItem(context_, folder_.wstring().c_str(), KDA_ITEM_OPTIONS_FOLDER);
    return *target ? S_OK : E_FAIL;
  }

 private:
  tagKdaContext* context_;
  fs::path folder_;
};

// Directory order is unspecified, so sorting keeps the photos in the same cells from one painting
// to the next. Every entry is taken, whatever its type, so a stray file shows up in the count.
std::vector<fs::path> PhotosIn(const fs::path& folder) {
  std::vector<fs::path> photos;
  for (const auto& entry : fs::directory_iterator(folder)) photos.push_back(entry.path());
  std::sort(photos.begin(), photos.end());
  return photos;
}

// A file that can't be opened gives an empty string, so a photo that never arrived is reported as
// having the wrong bytes.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Works as a state machine, one stage per tick. A round starts the other program, waits until it
// is ready, drags and waits for the files; after the last round the result is checked and
// photographed. Tick only sets done_, and OnScriptTick then destroys the window, which ends the
// message loop.
class DropFrame : public ScriptedWindow<CWnd> {
 public:
  // `rounds`: the files of each drag; the first from another file system, the second from this one.
  DropFrame(fs::path folder, std::vector<std::vector<std::string>> rounds, std::string screenshot)
      : folder_(std::move(folder)), rounds_(std::move(rounds)), screenshot_(std::move(screenshot)) {
    // The bytes are read before any drag, because the second round takes its originals away.
    for (const auto& round : rounds_) {
      for (const std::string& source : round) bytes_[source] = Bytes(source);
    }
  }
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
    // Lets waiting media events be handled before the stage looks at the folder.
    KdaCheckForEvents(0);
    Tick();
    if (done_) ::DestroyWindow(m_hWnd);
  }

 private:
  enum class Stage { kStartPeer, kAwaitPeer, kDrag, kAwaitCopies, kPhotograph };

  // Reads the folder and loads the pictures anew each time, so an invalidated window shows what
  // has arrived since. Each image is deleted right after it is drawn.
  void Paint() {
    PAINTSTRUCT ps{};
    const HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(dc, &client, reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    int x = 10;
    for (const fs::path& photo : PhotosIn(folder_)) {
      const HIMAGE image = window_program::LoadPicture(photo);
      // Cells are 240 wide and 250 apart, so the fifth runs from 1010 to 1250, within the frame's
      // width of 1260. At 240 by 180 the 480 by 360 photos keep their proportions.
      RECT cell{x, 10, x + 240, 190};
      KIMStretchBlt(dc, &cell, image, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
      KIMDeleteImage(image);
      RECT label{x, 196, x + 240, 220};
      ::DrawTextW(dc, photo.filename().wstring().c_str(), -1, &label, DT_CENTER | DT_SINGLELINE);
      x += 250;
    }
    ::EndPaint(m_hWnd, &ps);
  }

  // Both counters start again, so each stage has its full patience and each drag begins at step 0.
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
      case Stage::kStartPeer:
        // Replaces the first round's program, which has already exited by then: kAwaitCopies
        // doesn't move on before that.
        peer_ = peer_drag::Start(kPeerPlace, rounds_[round_]);
        if (!peer_->Started()) return Fail("the dragging program could not be started");
        return Next(Stage::kAwaitPeer);
      case Stage::kAwaitPeer:
        if (peer_->Output().find("ready") != std::string::npos) return Next(Stage::kDrag);
        if (++waited_ > kPatience) Fail("the dragging program never showed its window");
        return;
      case Stage::kDrag:
        // Called with 0, 1, 2 and so on, one step per tick, until it reports the end. The drop
        // point is the middle of the frame: 10 + 630 = 640 and 10 + 150 = 160.
        if (peer_drag::Step(step_++, kPeerPlace, POINT{kFramePlace.x + kFrameSize.cx / 2, kFramePlace.y + kFrameSize.cy / 2})) Next(Stage::kAwaitCopies);
        return;
      case Stage::kAwaitCopies:
        // ExitCode is -1 while the program runs. Both its exit and the files are awaited: 3 after
        // the first round, 5 after the second. "At least" lets a surplus through to Check, which
        // wants the exact number.
        if (peer_->ExitCode() != -1 && PhotosIn(folder_).size() >= Arrived(round_ + 1)) {
          ::InvalidateRect(m_hWnd, nullptr, TRUE);
          // Kept now because the next round replaces peer_ and its output with it.
          if (round_ == 0) seenFirst_ = peer_->Output();
          // After the first round round_ becomes 1 and the second begins; at 2 no round is left.
          return Next(++round_ < rounds_.size() ? Stage::kStartPeer : Stage::kPhotograph);
        }
        if (++waited_ > kPatience) Fail("the copies never arrived: " + std::to_string(PhotosIn(folder_).size()));
        return;
      case Stage::kPhotograph:
        // Four ticks pass before the picture, which gives the invalidated window time to paint.
        if (++waited_ < 5) return;  // the copies painted
        Check();
        PhotographScreen(screenshot_, kMinColours, failures);
        done_ = true;
        return;
    }
  }

  // The photos the first `rounds` drags bring.
  size_t Arrived(size_t rounds) const {
    size_t count = 0;
    for (size_t i = 0; i < rounds; ++i) count += rounds_[i].size();
    return count;
  }

  // Goes through all checks without stopping at the first failure, so one run reports everything
  // that went wrong.
  void Check() {
    if (seenFirst_.find("copy") == std::string::npos) failures.push_back("the other program saw no copy");
    const std::vector<fs::path> photos = PhotosIn(folder_);
    if (photos.size() != Arrived(rounds_.size())) {
      failures.push_back(std::to_string(photos.size()) + " files arrived, not the " +
                         std::to_string(Arrived(rounds_.size())) + " photos");
    }
    for (size_t round = 0; round < rounds_.size(); ++round) {
      for (const std::string& source : rounds_[round]) {
        // A photo must arrive under its own name, space included: "holiday 4.jpg" is looked for as
        // "holiday 4.jpg".
        const fs::path arrived = folder_ / fs::path(source).filename();
        if (round == 0 && !fs::exists(source)) failures.push_back(source + " was taken away: a copy keeps it");
        if (round == 1 && fs::exists(source)) failures.push_back(source + " stayed: a move on one file system takes it");
        // Compares with the bytes read in the constructor, since a moved original can no longer be
        // read.
        if (Bytes(arrived) != bytes_.at(source)) failures.push_back(arrived.string() + " does not hold the photo's bytes");
      }
    }
  }

  const fs::path folder_;
  const std::vector<std::vector<std::string>> rounds_;
  std::map<std::string, std::string> bytes_;  // each photo's bytes before the drags
  const std::string screenshot_;
  size_t round_ = 0;
  std::string seenFirst_;  // what the other program printed after the first drag
  Stage stage_ = Stage::kStartPeer;
  int waited_ = 0, step_ = 0;
  bool done_ = false;
  std::unique_ptr<window_program::Child> peer_;
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("drop-window");
  // /dev/shm is a file system in memory, apart from the scratch folder's, which makes the first
  // drag one between file systems. The process id keeps runs at the same time out of each other's
  // folder.
  const fs::path elsewhere = fs::path("/dev/shm") / ("kelvo-drop-window-" + std::to_string(getpid()));
  fs::create_directories(elsewhere);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoDropWindow", .media = true, .scheme = -1, .language = true});
  const fs::path folder = scratch.path() / "photos";
  fs::create_directories(folder);
  const fs::path inbox = scratch.path() / "inbox";
  fs::create_directories(inbox);
  std::vector<std::vector<std::string>> rounds(2);
  for (int i = 0; i < 5; ++i) {
    const fs::path from = i < 3 ? elsewhere : inbox;
    // Photos 1 to 3 go to the other file system and into round 0, photos 4 and 5 into the inbox
    // and round 1. The inbox lies beside the target folder, so that round stays on one file
    // system.
    rounds[i < 3 ? 0 : 1].push_back(
        fs::path(window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", 40 + i),
                                                from / ("holiday " + std::to_string(i + 1) + ".jpg")))
            .string());
  }
  std::vector<std::string> failures;
  {
    DropFrame frame(folder, rounds, screenshot);
    window_program::CreateFrameWindow(frame, L"Photos", kFramePlace, kFrameSize);
    auto* target = new FolderDropTarget(session.media(), folder);
    // Holds a reference of this function's own until the Release below, so the target outlives its
    // registration with the window.
    target->AddRef();
    if (!target->Register(frame.m_hWnd)) throw std::runtime_error("the drop target could not be registered");
    // The ticks start only when the drop target is registered, so no drag can reach a window that
    // takes no drops.
    frame.StartTicks(kTickMs);
    window_program::RunMessageLoop();
    target->Revoke();
    target->Release();
    // Copied out because the frame ends with this block.
    failures = frame.failures;
  }
  // This folder lies outside the scratch folder and has to be removed by itself.
  fs::remove_all(elsewhere);
  return window_program::ReportFailures("drop_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "drop_window", Run); }
