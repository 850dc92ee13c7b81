// SPDX-License-Identifier: GPL-3.0-or-later
// A floating layer dragged over a 24-megapixel photo in the editor's view on the headless host,
// timed from each pointer move to the view presenting it: a picture of 1500 x 1000 moved by its
// inside (the layer stays an upright rectangle) and distorted by a corner (the layer is warped),
// at fit. Beside it, in the same run, OpenCV does the same pixel work for each move: the layer
// warped into its new bounding box (warpPerspective, cubic) or copied there for a move, blended
// over the photo, and the touched area brought to the screen at the view's scale (resize with
// INTER_AREA). The photo and the screen are the brush latency benchmark's. Medians of the
// moves; the goal is under 16 ms a move.
// Run from the optimised build: build-release/bench/floating_drag_bench.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "bench/brush_latency.h"
#include "bench/bench_run.h"
#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"
#include "bench/median_times.h"
#include "kba/runtime.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/image_layer_tool.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

using brush_latency::kHeight;
using brush_latency::kWidth;
using brush_latency::ScreenHeight;
using brush_latency::ScreenWidth;
const int kLayerW = BenchWork(1500, 150);
const int kLayerH = BenchWork(1000, 100);
const int kMoves = BenchWork(60, 3);
constexpr int kStep = 6;  // view pixels a pointer move travels

std::vector<uint8_t> LayerPixels() {
  std::vector<uint8_t> pixels(static_cast<size_t>(kLayerW) * kLayerH * 3);
  std::mt19937 random(7);
  for (uint8_t& value : pixels) value = static_cast<uint8_t>(random());
  return pixels;
}

class Session {
 public:
  explicit Session(const std::string& photo) {
    view_ = brush_latency::OpenPhotoFullScreen(top_, photo, IDM_EDITOR_ZOOM_FIT);
    view_->SelectTool(kToolPasteImage, kSelectNormal);
    tool_ = static_cast<CKluEditorTool_PasteLayerImage*>(view_->CurrentTool());
  }
  ~Session() {
    view_.reset();
    top_.DestroyWindow();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void Paste(std::vector<uint8_t>& pixels) {
    STIEImageDataBufferEx buffer;
    buffer.nWidth = kLayerW;
    buffer.nHeight = kLayerH;
    buffer.eType = TIEImageBufferType_BGR8;
    buffer.nStride = kLayerW * 3;
    buffer.pData = pixels.data();
    buffer.rcROI = RECT{0, 0, kLayerW - 1, kLayerH - 1};
    const POINT at{kWidth / 3, kHeight / 3};
    if (FAILED(tool_->CreateLayer(&buffer, nullptr, &at))) {
      std::fprintf(stderr, "the layer could not be made\n");
      std::exit(1);
    }
    Present();
  }

  // A drag from the client point by kStep view pixels a move; the moves' times.
  std::vector<double> Drag(POINT from, int mode) {
    tool_->SetTransformMode(mode);
    const HWND view = view_->GetSafeHwnd();
    ::SendMessageW(view, WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
    ::SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    Present();
    std::vector<double> times;
    POINT at = from;
    for (int i = 0; i < kMoves; ++i) {
      at.x += kStep;
      at.y += kStep / 2;
      const auto start = std::chrono::steady_clock::now();
      ::SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
      Present();
      times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    ::SendMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    Present();
    return times;
  }

  POINT Inside() const {
    POINT handles[5];
    tool_->HandlePoints(handles);
    return POINT{(handles[0].x + handles[2].x) / 2, (handles[0].y + handles[2].y) / 2};
  }
  POINT Corner(int i) const {
    POINT handles[5];
    tool_->HandlePoints(handles);
    return handles[i];
  }
  const SKluViewMapping& Mapping() const { return view_->ViewMapping(); }

 private:
  void Present() {
    ::UpdateWindow(view_->GetSafeHwnd());
    kp::ui::null_host::TakePresented(top_.GetSafeHwnd());
  }

  CWnd top_;
  std::unique_ptr<CKluEditorView> view_;
  CKluEditorTool_PasteLayerImage* tool_ = nullptr;
};

// OpenCV on the same moves: the layer placed (warped when `warp`) into its bounding box,
// blended over the photo and that area brought to the screen.
std::vector<double> TimePeer(const SKluViewMapping& mapping, const std::vector<uint8_t>& pixels, bool warp) {
  cv::Mat photo(kHeight, kWidth, CV_8UC3);
  cv::randu(photo, cv::Scalar::all(0), cv::Scalar::all(255));
  const cv::Mat layer(kLayerH, kLayerW, CV_8UC3, const_cast<uint8_t*>(pixels.data()));
  cv::Mat screen(ScreenHeight(), ScreenWidth(), CV_8UC3, cv::Scalar::all(0));
  const double scale = static_cast<double>(mapping.DisplayedWidth()) / kWidth;
  const double step = kStep / scale;
  const cv::Point2f source[4] = {{0, 0}, {kLayerW - 1.0f, 0}, {kLayerW - 1.0f, kLayerH - 1.0f}, {0, kLayerH - 1.0f}};
  std::vector<double> times;
  for (int i = 1; i <= kMoves; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const float x = kWidth / 3.0f, y = kHeight / 3.0f, d = static_cast<float>(step * i);
    cv::Point2f corners[4] = {{x, y}, {x + kLayerW - 1, y}, {x + kLayerW - 1, y + kLayerH - 1}, {x, y + kLayerH - 1}};
    if (warp) {
      corners[2] += cv::Point2f(d, d / 2);
    } else {
      for (cv::Point2f& c : corners) c += cv::Point2f(std::round(d), std::round(d / 2));
    }
    const cv::Rect box = cv::boundingRect(std::vector<cv::Point2f>(corners, corners + 4)) & cv::Rect(0, 0, kWidth, kHeight);
    cv::Mat placed;
    if (warp) {
      cv::Point2f local[4];
      for (int k = 0; k < 4; ++k) local[k] = corners[k] - cv::Point2f(static_cast<float>(box.x), static_cast<float>(box.y));
      cv::warpPerspective(layer, placed, cv::getPerspectiveTransform(source, local), box.size(), cv::INTER_CUBIC);
    } else {
      placed = layer(cv::Rect(0, 0, std::min(kLayerW, box.width), std::min(kLayerH, box.height)));
    }
    cv::Mat composite = photo(box).clone();
    cv::Mat target = composite(cv::Rect(0, 0, placed.cols, placed.rows));
    cv::addWeighted(placed, 1.0, target, 0.0, 0, target);
    const cv::Rect shown(static_cast<int>(box.x * scale), static_cast<int>(box.y * scale),
                         std::max(1, static_cast<int>(box.width * scale)), std::max(1, static_cast<int>(box.height * scale)));
    const cv::Rect on = shown & cv::Rect(0, 0, ScreenWidth(), ScreenHeight());
    if (on.area() > 0) {
      cv::Mat area = screen(on);
      cv::resize(composite, area, on.size(), 0, 0, cv::INTER_AREA);
    }
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return times;
}

}  // namespace

int main() {
  KbaInit();
  kp::ui::null_host::Scope host;
  if (!kp::ui::RegisterStandardControlClasses()) return 1;
  const std::string photo = brush_latency::MakePhoto();
  std::vector<uint8_t> pixels = LayerPixels();
  {
    Session session(photo);
    session.Paste(pixels);
    SideTimes("editor move") = session.Drag(session.Inside(), kFloatTransform);
    SideTimes("OpenCV move") = TimePeer(session.Mapping(), pixels, false);
    SideTimes("editor distort") = session.Drag(session.Corner(2), kFloatDistort);
    SideTimes("OpenCV distort") = TimePeer(session.Mapping(), pixels, true);
  }
  PrintMedianRatio("floating layer moved, pointer move to the view presented, 24 MP at fit", "editor move",
                   "OpenCV move");
  PrintMedianRatio("floating layer corner distorted, pointer move to the view presented, 24 MP at fit",
                   "editor distort", "OpenCV distort");
  return 0;
}
