// SPDX-License-Identifier: GPL-3.0-or-later
// Painting a dialog's worth of the suite's own controls in the dark scheme on the headless
// host, beside Qt's Fusion style painting an equivalent set of widgets (QWidget::grab) in
// the same run. Each side holds two columns of: a slider with its value buddy, a spin edit, a
// rating and a colour-label control, two edits, two check boxes, a combo box, two buttons and
// a panel with a histogram and an edit (about 40 windows on our side). A frame is one paint
// of everything; the benchmarks report the median and the 99th percentile frame. The goal:
// a median at most 1.5 times Qt's and under 16 ms.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyleFactory>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_main.h"
#include "bench/frame_times.h"
#include "bench/qt_peer.h"
#include "kba/kim.h"
#include "klu/controls/panels/histogram_panel.h"
#include "klu/controls/panels/panel_container.h"
#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_button.h"
#include "klu/controls/themed/theme_check_box.h"
#include "klu/controls/themed/theme_combo_box.h"
#include "klu/controls/themed/theme_edit.h"
#include "klu/controls/values/color_label_ctrl.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr int kWidth = 1120, kHeight = 300;
// Two columns of 560 fill the width of 1120. The Qt side uses the same offsets.
constexpr int kColumnWidth = 560;
// Frames in one benchmark iteration. With 300 of them, the 99th percentile rests on the slowest
// three or so.
constexpr int kFrames = 300;
constexpr int kPicWidth = 120, kPicHeight = 80;

// Sky above row 45, ground below, so the histogram gets two groups of tones. Inside the 120 x 80
// picture no sum passes 255: the largest is blue at row 44, 200 + 44 = 244. The pixel at (60, 50)
// gets blue 60, green 110 and red 75.
void PicturePixel(int x, int y, BYTE* b, BYTE* g, BYTE* r) {
  const bool sky = y < 45;
  *b = static_cast<BYTE>(sky ? 200 + y : 40 + x / 3);
  *g = static_cast<BYTE>(sky ? 150 + y : 80 + x / 2);
  *r = static_cast<BYTE>(sky ? 90 + y : 60 + x / 4);
}

// ---- The suite's controls ----

// The window under the controls, erased in the scheme's face colour as the dialogs are.
class FaceFrame : public CWnd {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Only the erase is handled here. Everything else keeps the base class's behaviour.
    if (message != WM_ERASEBKGND) return CWnd::WindowProc(message, wParam, lParam);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    FillSolidRect(reinterpret_cast<HDC>(wParam), RECT{0, 0, client.right + 1, client.bottom + 1},
                  theThemeManager.GetColorScheme(TRUE)->clrFace);
    // A nonzero result says the background is done, so painting does not ask for another erase.
    return 1;
  }
};

// One column of controls at x.
class OurColumn {
 public:
  // Builds the controls as children of the parent, which must already have its window. Coordinates
  // are relative to the column, and x shifts them.
  OurColumn(CWnd* parent, int x, HIMAGE picture) {
    // Plain static windows that hold a control's place, as a dialog template would. They must
    // exist before the CreateFromPlaceholder calls below, which refer to them by id. For a child
    // window the menu argument carries that id.
    const auto placeholder = [&](UINT id, RECT r) {
      CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, x + r.left, r.top, r.right - r.left, r.bottom - r.top,
                      parent->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    };
    // Keeps the ids of the two columns apart: x = 0 gives 101 to 114, x = 560 gives 661 to 674.
    const UINT base = static_cast<UINT>(x) + 100;
    placeholder(base + 1, RECT{15, 15, 240, 36});
    placeholder(base + 2, RECT{15, 50, 90, 70});
    placeholder(base + 3, RECT{105, 53, 190, 67});
    placeholder(base + 4, RECT{15, 84, 155, 98});
    slider_.CreateFromPlaceholder(base + 1, parent, 0, 100, 1, 40, L"%3.0f%%", ESF_EDIT);
    spin_.CreateFromPlaceholder(base + 2, parent, 0, 100, 0.5f, L"%1.1f", 0, FALSE);
    rating_.CreateFromPlaceholder(parent, base + 3, 4, TRUE, TRUE);
    // Here and below, the scheme flags are set before the window is created, so they are already
    // in place when its first messages arrive.
    label_.useScheme = 1;
    label_.CreateFromPlaceholder(parent, base + 4, L"Red", TRUE);
    for (CThemeEdit* edit : {&title_, &place_}) {
      edit->useScheme = 1;
      edit->ownFrame = 1;
    }
    title_.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, RECT{x + 15, 110, x + 215, 132}, parent, base + 5);
    place_.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, RECT{x + 15, 138, x + 215, 160}, parent, base + 6);
    title_.SetWindowText(L"Harbour at dusk");
    place_.SetWindowText(L"North pier");
    keep_.useScheme = subfolders_.useScheme = 1;
    keep_.Create(parent, L"Keep the originals", RECT{x + 15, 168, x + 215, 188}, base + 7);
    subfolders_.Create(parent, L"Include subfolders", RECT{x + 15, 190, x + 215, 210}, base + 8);
    keep_.SetCheck(1);
    sort_.useScheme = 1;
    // The height of a drop-down combo box includes its open list, so 216 to 400 leaves room for
    // the list while the closed field stays one line high.
    sort_.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS,
                 RECT{x + 15, 216, x + 215, 400}, parent, base + 9);
    // Without CBS_SORT the entries stay in the order added, so index 1 is "By date taken", as on
    // the Qt side.
    for (const wchar_t* text : {L"By name", L"By date taken", L"By rating"}) sort_.AddString(text);
    sort_.SetCurSel(1);
    apply_.useScheme = reset_.useScheme = 1;
    apply_.Create(parent, L"Apply", RECT{x + 260, 230, x + 350, 256}, base + 10, TRUE);
    reset_.Create(parent, L"Reset", RECT{x + 360, 230, x + 450, 256}, base + 11, TRUE);
    // No dialog hands its font to these controls, so each is sent it here. The FALSE asks for no
    // redraw, since the whole frame is painted later.
    const HFONT font = theThemeManager.GetDialogFont();
    // The list's type is spelled out because the controls are of different classes, and a bare
    // braced list could not settle on one pointer type.
    for (CWnd* control :
         std::initializer_list<CWnd*>{&title_, &place_, &keep_, &subfolders_, &sort_, &apply_, &reset_}) {
      ::SendMessageW(control->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      control->ShowWindow(SW_SHOW);
    }
    panel_.Create(parent, RECT{x + 250, 10, x + 550, 215}, base + 12, L"", FALSE, FALSE);
    // The group is opened before its items are added, and the items are added before they are
    // looked up by id. The layout is recalculated once, when both are in.
    panel_.BeginGroup(L"Histogram", L"", TRUE);
    panel_.AddHistogram(base + 13, L"");
    panel_.SetItemChanged(base + 13, 1);
    panel_.AddEdit(base + 14, L"Camera:", 1, TRUE, 0x100);
    panel_.SetItemText(base + 14, L"Field camera");
    panel_.RecalcLayout();
    panel_.GetHistogram(base + 13)->SetImage(picture, 0);
  }

 private:
  // The controls are held by value, so the column object must live as long as its windows are
  // painted.
  CExtSliderCtrl slider_;
  CExtSpinEdit spin_;
  CExtRatingCtrl rating_;
  CExtColorLabelCtrl label_;
  CThemeEdit title_, place_;
  CThemeCheckBox keep_, subfolders_;
  CThemeComboBox sort_;
  CThemeButton apply_, reset_;
  CExtPanelContainer panel_;
};

void OurControlsPaint(benchmark::State& state) {
  // Declared first so that it is destroyed last, after the windows and the theme manager's
  // resources have gone.
  kp::ui::null_host::Scope host;
  kp::ui::RegisterStandardControlClasses();
  theThemeManager.Initialize(3, 0, 100, 0);
  const HIMAGE picture = KIMCreateImage(kPicWidth, kPicHeight, 24);
  BYTE* bits = KIMGetBits(picture);
  for (int y = 0; y < kPicHeight; ++y) {
    for (int x = 0; x < kPicWidth; ++x) {
      // Rows are padded to a multiple of 4 bytes: 120 pixels take 360 bytes and need no padding,
      // while 121 would take 363 and be padded to 364.
      BYTE* p = bits + y * ((kPicWidth * 3 + 3) & ~3) + x * 3;
      PicturePixel(x, y, &p[0], &p[1], &p[2]);
    }
  }
  // Declared outside the block below so that the times can be reported after the windows are gone.
  FrameTimes times;
  {
    FaceFrame frame;
    // WS_CLIPCHILDREN keeps the frame's erase off the area of its controls, so that area is not
    // filled first by the frame and then again by each control.
    frame.CreateEx(0, nullptr, L"Bench", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kWidth, kHeight, nullptr,
                   nullptr);
    // Held by pointer so that the columns can be destroyed at a chosen moment, before the frame.
    auto left = std::make_unique<OurColumn>(&frame, 0, picture);
    auto right = std::make_unique<OurColumn>(&frame, kColumnWidth, picture);
    ::RedrawWindow(frame.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // The redraw above is not timed, so work done only on a first paint stays out of the results.
    // The count covers the frame's children and their children, not the frame itself.
    int windows = 0;
    for (HWND child = ::GetWindow(frame.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      ++windows;
      for (HWND inner = ::GetWindow(child, GW_CHILD); inner; inner = ::GetWindow(inner, GW_HWNDNEXT)) ++windows;
    }
    state.counters["windows"] = windows;
    for (auto _ : state) {
      for (int i = 0; i < kFrames; ++i) {
        // RDW_UPDATENOW makes the painting happen before the call returns. Without it the timer
        // would measure little more than the invalidation.
        times.Time([&] {
          ::RedrawWindow(frame.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        });
      }
    }
    // The columns go while their parent window still exists, and the picture is deleted further
    // down, once the histograms that were given it are gone.
    left.reset();
    right.reset();
    frame.DestroyWindow();
  }
  times.Report(state);
  KIMDeleteImage(picture);
  theThemeManager.Release();
}

// ---- Qt ----

void AddQtColumn(QWidget* parent, int x, const QPixmap& histogram) {
  // Widgets created with a parent are deleted by it, so nothing here is freed by hand. The slider
  // and its spin box together span 15 to 240, the width of our slider's placeholder.
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setGeometry(x + 15, 15, 165, 21);
  slider->setValue(40);
  auto* buddy = new QSpinBox(parent);
  buddy->setGeometry(x + 182, 15, 58, 21);
  buddy->setSuffix("%");
  buddy->setValue(40);
  auto* spin = new QDoubleSpinBox(parent);
  spin->setGeometry(x + 15, 50, 75, 20);
  spin->setValue(42.5);
  // Six buttons, "-" and 1 to 5, stand for the rating control. At 14 pixels each they run from 105
  // to 189, within its placeholder of 105 to 190.
  for (int i = 0; i < 6; ++i) {
    auto* star = new QToolButton(parent);
    star->setGeometry(x + 105 + i * 14, 53, 14, 14);
    star->setText(i ? QString::number(i) : QString("-"));
  }
  // Ten squares at a step of 14 end at 15 + 9 * 14 + 13 = 154, matching the colour-label
  // placeholder that ends at 155.
  for (int i = 0; i < 10; ++i) {
    auto* square = new QToolButton(parent);
    square->setGeometry(x + 15 + i * 14, 84, 13, 13);
  }
  (new QLineEdit("Harbour at dusk", parent))->setGeometry(x + 15, 110, 200, 22);
  (new QLineEdit("North pier", parent))->setGeometry(x + 15, 138, 200, 22);
  auto* keep = new QCheckBox("Keep the originals", parent);
  keep->setGeometry(x + 15, 168, 200, 20);
  keep->setChecked(true);
  (new QCheckBox("Include subfolders", parent))->setGeometry(x + 15, 190, 200, 20);
  auto* sort = new QComboBox(parent);
  sort->addItems({"By name", "By date taken", "By rating"});
  sort->setCurrentIndex(1);
  sort->setGeometry(x + 15, 216, 200, 22);
  (new QPushButton("Apply", parent))->setGeometry(x + 260, 230, 90, 26);
  (new QPushButton("Reset", parent))->setGeometry(x + 360, 230, 90, 26);
  // Takes the same rectangle as our panel. The layout places the picture and the edit inside it,
  // so they have no geometry of their own.
  auto* panel = new QGroupBox("Histogram", parent);
  panel->setGeometry(x + 250, 10, 300, 205);
  auto* layout = new QVBoxLayout(panel);
  auto* picture = new QLabel(panel);
  picture->setPixmap(histogram);
  layout->addWidget(picture);
  auto* camera = new QLineEdit("Field camera", panel);
  camera->setReadOnly(true);
  layout->addWidget(camera);
}

void QtFusionPaint(benchmark::State& state) {
  // Comes first because Qt needs its application object before a pixmap or widget is made.
  QtPeerApplication();
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  // A ready-made image takes the histogram's place, so Qt only draws a pixmap here. Red starts
  // again from 0 at column 256.
  QImage image(262, 112, QImage::Format_RGB32);
  for (int y = 0; y < 112; ++y) {
    for (int x = 0; x < 262; ++x) image.setPixel(x, y, qRgb(x % 256, (x + y) % 256, y * 2));
  }
  const QPixmap histogram = QPixmap::fromImage(image);
  QWidget window;
  window.resize(kWidth, kHeight);
  AddQtColumn(&window, 0, histogram);
  AddQtColumn(&window, kColumnWidth, histogram);
  // Showing the window and handling the pending events settles style and layout before the timing
  // starts.
  window.show();
  QApplication::processEvents();
  // The search goes through all levels, so it includes the inner widgets Qt makes for itself, such
  // as a spin box's line edit, but not the window.
  state.counters["windows"] = static_cast<double>(window.findChildren<QWidget*>().size());
  FrameTimes times;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      // Each grab renders the window and its children into a new pixmap. DoNotOptimize keeps the
      // unused result from being optimised away.
      times.Time([&] { benchmark::DoNotOptimize(window.grab()); });
    }
  }
  times.Report(state);
}

// One iteration is enough because it already holds kFrames frames, and the median and percentile
// come from those.
BENCHMARK(OurControlsPaint)->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);
BENCHMARK(QtFusionPaint)->Iterations(BenchIterations(1))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarksOffScreen(argc, argv); }
