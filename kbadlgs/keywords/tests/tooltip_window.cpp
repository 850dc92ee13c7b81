// SPDX-License-Identifier: GPL-3.0-or-later
// The multi-line tooltip on a real desktop: a window shows a keyword row whose name is cut
// short, with the row as the tip's tool. The pointer is brought to rest on the row through
// the X server (XTEST); the window relays its mouse messages to the tip, as the keyword tree
// does, and gives the full name when the tip asks. The program checks that the tip asked,
// showed, has the size of the name's three lines and drew them, photographs the screen and
// checks that the picture is not blank. Exits 0 only when every check passes.
#include <algorithm>
#include <string>
#include <vector>

#include "kbadlgs/keywords/multiline_tooltip.h"
#include "kbadlgs/keywords/tests/tip_line_sizes.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/notify.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"

namespace {

constexpr POINT kFramePlace{60, 60};
constexpr SIZE kFrameSize{440, 280};
constexpr UINT_PTR kToolId = 1;
constexpr RECT kRow{24, 40, 200, 62};
constexpr const wchar_t* kShortName = L"Holidays 2024 \u2013 Sunset at\u2026";
constexpr const wchar_t* kFullName = L"Holidays 2024\r\nSunset at the beach of Le Conquet\nFamily and friends";
constexpr COLORREF kTipBack = RGB(255, 255, 225);
constexpr COLORREF kTipText = RGB(20, 20, 90);

class TipFrame : public ScriptedFrame {
 public:
  explicit TipFrame(std::string screenshot) : ScriptedFrame(std::move(screenshot)) {}
  ~TipFrame() override { KwgFreeMultiLineToolTip(tip_); }

  // Makes the tip over the window's row, shown at once when the pointer rests there.
  void MakeTip() {
    tip_ = KwgAllocateMultiLineToolTip();
    if (!tip_ || !tip_->Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX)) throw std::runtime_error("no tip window");
    frame_ = RECT{};
    tip_->AdjustRect(&frame_, TRUE);
    tip_->SetDelayTime(TTDT_INITIAL, 200);
    tip_->SetDelayTime(TTDT_AUTOPOP, 60000);
    tip_->SetTipBkColor(kTipBack);
    tip_->SetTipTextColor(kTipText);
    RECT extra{0, 0, 0, 2};
    tip_->SetMarginAux(&extra);
    if (!tip_->AddTool(this, LPSTR_TEXTCALLBACKW, &kRow, kToolId)) throw std::runtime_error("no tool");
  }

  // The middle of the row on the screen, a pixel to the side on every other try so that a
  // try again is a move.
  POINT RowPoint() {
    const POINT at = ScreenPoint(m_hWnd, (kRow.left + kRow.right) / 2 + (tries_++ % 2), (kRow.top + kRow.bottom) / 2);
    return at;
  }

  bool Shown() const { return asked_ > 0 && tip_->IsWindowVisible(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && tip_ && tip_->m_hWnd) {
      MSG relayed{m_hWnd, message, wParam, lParam, 0, {}};
      tip_->RelayEvent(&relayed);
    }
    if (message == WM_NOTIFY) {
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
      if (info->hdr.code == TTN_GETDISPINFOW && info->hdr.hwndFrom == tip_->m_hWnd) {
        ++asked_;
        tip_->SetToolTipText(kFullName);
        info->lpszText = const_cast<LPWSTR>(tip_->GetToolTipPlaceholderText());
        return 0;
      }
    }
    if (message == WM_PAINT) {
      Paint();
      return 0;
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }

  void Check() override {
    if (!Shown()) return failures_.push_back("the tip did not show");
    tip_->UpdateWindow();
    RECT window{};
    tip_->GetWindowRect(&window);
    const HDC dc = ::GetDC(tip_->m_hWnd);
    const std::vector<SIZE> lines = tip_lines::LineSizes(dc, kFullName);
    const SIZE box = tip_lines::TextBox(dc, kFullName);
    const LONG width = box.cx, height = box.cy;
    const LONG shown_width = window.right - window.left, shown_height = window.bottom - window.top;
    if (shown_width != frame_.right - frame_.left + width + 2 ||
        shown_height != frame_.bottom - frame_.top + height + 2 + 2) {
      failures_.push_back("the tip is " + std::to_string(shown_width) + " by " + std::to_string(shown_height) +
                          " for text of " + std::to_string(width) + " by " + std::to_string(height));
    }
    // Each line has ink of the text colour's kind in its own band, from x 3 on.
    LONG top = 2;
    for (size_t i = 0; i < lines.size(); ++i) {
      int ink = 0;
      for (LONG y = top; y < top + lines[i].cy; ++y) {
        for (LONG x = 0; x < shown_width; ++x) {
          const COLORREF pixel = GetPixel(dc, x, y);
          if (pixel != kTipBack && GetBValue(pixel) > GetRValue(pixel)) ink += x >= 3 ? 1 : -1000;
        }
      }
      if (ink <= 0) failures_.push_back("line " + std::to_string(i + 1) + " of the tip is not drawn at x 3");
      top += lines[i].cy;
    }
    ::ReleaseDC(tip_->m_hWnd, dc);
  }

 private:
  // A soft gradient with the row: its frame and its short name.
  void Paint() {
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    RECT client{};
    GetClientRect(&client);
    for (LONG y = 0; y < client.bottom; ++y) {
      const RECT band{0, y, client.right, y + 1};
      const HBRUSH brush = CreateSolidBrush(RGB(250 - y / 3, 248 - y / 4, 255 - (y * 4) / 5));
      FillRect(dc, &band, brush);
      DeleteObject(brush);
    }
    const HBRUSH row = CreateSolidBrush(RGB(214, 228, 250));
    FillRect(dc, &kRow, row);
    DeleteObject(row);
    const HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT text = kRow;
    text.left += 4;
    DrawTextW(dc, kShortName, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    SelectObject(dc, previous);
    ::EndPaint(m_hWnd, &paint);
  }

  CKwgMultiLineToolTip* tip_ = nullptr;
  RECT frame_{};
  int asked_ = 0;
  int tries_ = 0;
};

int Run(const std::string& screenshot) {
  const window_program::Session session({});
  std::vector<std::string> failures;
  {
    TipFrame frame(screenshot);
    window_program::CreateFrameWindow(frame, L"Keywords", kFramePlace, kFrameSize);
    frame.MakeTip();
    frame.SetSteps({{"the pointer rests on the keyword row and its tip shows",
                     [&] { kp::ui::qt_host::FakeMouse(frame.RowPoint(), 0, false); }, [&] { return frame.Shown(); }}});
    failures = frame.Run();
  }
  return window_program::ReportFailures("kbadlgs_tooltip_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "kbadlgs_tooltip_window", Run); }
