// SPDX-License-Identifier: GPL-3.0-or-later
// The brush latency session both brush latency benchmarks share: a 24-megapixel photo open in
// the image editor's view over a window that fills the screen, the solid brush (75 pixels, hard, spacing 20 %)
// pressed in the view, and each step a pointer move of 40 view pixels along a row, timed from
// the move to the view's paint of its dabs. Beside it, in the same run, the peer does the same
// pixel work with OpenCV: the move's dabs drawn as smoothed circles into an overlay and blended
// over each dab's box in the 24-megapixel array (cv::circle with LINE_AA, addWeighted), then
// the touched area brought to the screen at the view's scale (cv::resize with INTER_AREA at
// fit, a copy at 100 %) into a screen-sized array. The peer has no window to present to.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"
#include "bench/median_times.h"
#include "kba/runtime.h"
#include "klu/editor/brush_tool.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace brush_latency {

const int kWidth = BenchWork(6000, 600);
const int kHeight = BenchWork(4000, 400);
const int kMoves = BenchWork(300, 4);
// The window fills the screen: 1920 x 1080 on the headless host, the X server's own size there.
inline int ScreenWidth() { return ::GetSystemMetrics(SM_CXSCREEN); }
inline int ScreenHeight() { return ::GetSystemMetrics(SM_CYSCREEN); }
constexpr int kStep = 40;  // view pixels a pointer move travels
constexpr int kSolidBrush = 14;
const SKluBrushSettings kBrush{75, 100, 100, 0, 20};
constexpr int kNoFlags[kPressureFlagCount] = {};

// The photo: a plasma made small and enlarged, so that it has detail everywhere.
inline std::string MakePhoto() {
  const std::string photo = (BenchFolder() / "brush24.jpg").string();
  if (!RunReference({"convert", "-seed", "5", "-size", std::to_string(kWidth / 4) + "x" + std::to_string(kHeight / 4),
                     "plasma:fractal", "-resize", std::to_string(kWidth) + "x" + std::to_string(kHeight) + "!",
                     "-quality", "92", photo})) {
    std::fprintf(stderr, "convert did not make the photo\n");
    std::exit(1);
  }
  return photo;
}

// An editor view over the whole screen in the window `top`, the photo open in it at the zoom
// command given; the program ends when the photo does not open.
inline std::unique_ptr<CKluEditorView> OpenPhotoFullScreen(CWnd& top, const std::string& photo, UINT zoom) {
  top.CreateEx(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, ScreenWidth(), ScreenHeight(), nullptr, nullptr);
  auto view = std::make_unique<CKluEditorView>(nullptr, nullptr, nullptr, nullptr);
  if (!view->CreateView(&top, RECT{0, 0, ScreenWidth(), ScreenHeight()}, 100) ||
      FAILED(view->OpenFile(std::wstring(photo.begin(), photo.end()).c_str()))) {
    std::fprintf(stderr, "the photo did not open in the view\n");
    std::exit(1);
  }
  ::SendMessageW(view->GetSafeHwnd(), WM_COMMAND, zoom, 0);
  return view;
}

// The editor's side. `move` hands the view a pointer move to a client point (the left button
// held); `presented` waits until the view has painted what the move changed.
class Session {
 public:
  Session(const std::string& photo, UINT zoom) {
    view_ = OpenPhotoFullScreen(top_, photo, zoom);
    ::UpdateWindow(view_->GetSafeHwnd());
    view_->SelectTool(kSolidBrush, kSelectNormal);
    auto* brush = static_cast<CKluEditorToolBrush*>(view_->CurrentTool());
    brush->SetDiameterValue(kBrush.diameter);
    brush->SetOpacityValue(kBrush.opacity);
    brush->SetFlowValue(kBrush.flow);
    brush->SetBlurValue(kBrush.blur);
    brush->SetSpacingValue(kBrush.spacing);
  }
  ~Session() {
    view_.reset();
    top_.DestroyWindow();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  HWND View() const { return view_->GetSafeHwnd(); }
  const SKluViewMapping& Mapping() const { return view_->ViewMapping(); }

  // The moves' times in seconds: strokes along the rows of the displayed picture, each begun
  // and ended outside the timing.
  std::vector<double> TimeMoves(const std::function<void(POINT)>& press, const std::function<void(POINT)>& move,
                                const std::function<void(POINT)>& release, const std::function<void()>& presented) {
    const SKluViewMapping& m = Mapping();
    const int left = std::max(m.left, 0) + 100, right = std::min(m.right, ScreenWidth()) - 100;
    int y = std::max(m.top, 0) + 100;
    std::vector<double> times;
    POINT at{left, y};
    press(at);
    presented();
    for (int i = 0; i < kMoves; ++i) {
      if (at.x + kStep > right) {
        release(at);
        presented();
        y = y + 60 < std::min(m.bottom, ScreenHeight()) - 100 ? y + 60 : std::max(m.top, 0) + 100;
        at = POINT{left, y};
        press(at);
        presented();
      }
      at.x += kStep;
      const auto start = std::chrono::steady_clock::now();
      move(at);
      presented();
      times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    release(at);
    return times;
  }

 private:
  CWnd top_;
  std::unique_ptr<CKluEditorView> view_;
};

// The peer's side on the same moves, mapped to image pixels as the view maps them.
inline std::vector<double> TimePeerMoves(const SKluViewMapping& mapping) {
  cv::Mat image(kHeight, kWidth, CV_8UC3);
  cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(255));
  cv::Mat overlay = image.clone();
  cv::Mat screen(ScreenHeight(), ScreenWidth(), CV_8UC3, cv::Scalar::all(0));
  const double scale = static_cast<double>(mapping.DisplayedWidth()) / kWidth;
  const auto toImage = [&](POINT client) {
    POINT p{};
    mapping.ClientToImage(client, 0, 0, &p);
    return p;
  };
  std::vector<double> times;
  const int left = std::max(mapping.left, 0) + 100, right = std::min(mapping.right, ScreenWidth()) - 100;
  POINT at{left, std::max(mapping.top, 0) + 100};
  float carry = 0;
  bool first = true;
  for (int i = 0; i < kMoves; ++i) {
    if (at.x + kStep > right) {
      at.x = left;
      first = true;
      carry = 0;
    }
    const POINT from = toImage(at);
    at.x += kStep;
    const POINT to = toImage(at);
    const auto start = std::chrono::steady_clock::now();
    CKluDabArray dabs;
    dabs.SetSize(0, 256);
    PlaceStrokeDabs(kBrush, kNoFlags, from, to, -1, 0, first, carry, dabs);
    first = false;
    cv::Rect touched;
    for (int d = 0; d < dabs.GetSize(); ++d) {
      const SKluDab& dab = dabs[d];
      const int side = dab.right - dab.left + 1;
      cv::circle(overlay, cv::Point(dab.left + side / 2, dab.top + side / 2), side / 2, cv::Scalar(255, 102, 0),
                 cv::FILLED, cv::LINE_AA);
      const cv::Rect box = cv::Rect(dab.left, dab.top, side, side) & cv::Rect(0, 0, kWidth, kHeight);
      cv::Mat target = image(box);
      cv::addWeighted(overlay(box), dab.strength, target, 1 - dab.strength, 0, target);
      touched = touched.area() == 0 ? box : (touched | box);
    }
    if (touched.area() > 0) {
      const cv::Rect shown(static_cast<int>(touched.x * scale), static_cast<int>(touched.y * scale),
                           std::max(1, static_cast<int>(touched.width * scale)),
                           std::max(1, static_cast<int>(touched.height * scale)));
      const cv::Rect on = shown & cv::Rect(0, 0, ScreenWidth(), ScreenHeight());
      if (on.area() > 0) {
        cv::Mat area = screen(on);
        if (scale < 1) {
          cv::resize(image(touched), area, on.size(), 0, 0, cv::INTER_AREA);
        } else {
          image(touched)(cv::Rect(0, 0, on.width, on.height)).copyTo(area);
        }
      }
    }
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return times;
}

// Both sides at fit and at 100 %, the medians printed per zoom; `run` gives the editor's
// times for a zoom command on a session.
inline int RunBothZooms(const char* host, const std::function<std::vector<double>(Session&)>& run) {
  const std::string photo = MakePhoto();
  for (const auto& [zoom, name] : {std::pair{static_cast<UINT>(IDM_EDITOR_ZOOM_FIT), "fit"},
                                   std::pair{static_cast<UINT>(IDM_EDITOR_ZOOM_100), "100 %"}}) {
    const std::string ours = std::string("editor ") + name, peer = std::string("OpenCV ") + name;
    {
      Session session(photo, zoom);
      SideTimes(ours) = run(session);
      SideTimes(peer) = TimePeerMoves(session.Mapping());
    }
    const std::string what = std::string("brush move to the dab presented, ") + host + ", " + name;
    PrintMedianRatio(what.c_str(), ours, peer);
  }
  return 0;
}

}  // namespace brush_latency
