// SPDX-License-Identifier: GPL-3.0-or-later
// The standard tools on a page view in a real window under a window manager (openbox), driven
// through the X server by xdotool: the engine's tool plug-in equips the document's tool host, the
// tool panel's shape command starts the rectangle tool and a drag draws a rectangle, shape
// editing starts the rectangle's own tool, whose handles are photographed, the panel's
// text command's drag makes a text frame whose editor takes a caption
// typed through the X server (the screen photographed beside the screenshot while it is edited,
// the caption's pixels found in the frame), Ctrl with the wheel zooms in at the pointer, the
// panel's zoom tool zooms to a rubber band round a second rectangle, and the panel's picker reads
// the first rectangle's colour under a click. Each step waits until its effect shows; at the end
// the screen is photographed. Exits 0 only when every step and check passed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kba/orv_document.h"
#include "kba/orv_selection.h"
#include "kba/orv_tool_host.h"
#include "kba/runtime.h"
#include "kba/tool_events.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/document/tool_host.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/render/paint.h"
#include "kba/vector/render/tests/view_scene.h"
#include "kba/vector/render/tests/whole_pixels.h"
#include "kba/vector/tests/ui_document.h"
#include "kba/vector/tools/std_tools_plugin.h"
#include "kba/vector/tools/tests/object_paragraphs.h"
#include "kba/vector/tools/tests/window_steps.h"
#include "klu/tests/child_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kTickMs = 100;
constexpr int kLeft = 60, kTop = 60, kWidth = 640, kHeight = 480;
constexpr const char* kTitle = "Standard tools";
constexpr COLORREF kYellow = RGB(240, 200, 0);
// The tool panel's items the script gives.
enum : uint32_t {
  kShapeKind = 5,
  kTextFrameItem = 6,
  kZoomToolItem = 11,
  kPickerItem = 130,
  kPickerMode = 131,
  kPicked = 133,
  kEditTextItem = 135,
  kControlToolItem = 2,
  kShapeEditingItem = 3,
};
// The host's request to the text editor to write its text back into the object.
constexpr uint32_t kStoreEditedText = 14;
constexpr wchar_t kCaption[] = L"Kelvo photos";
constexpr int32_t kNothingPicked = 12345;
constexpr uint32_t kPanelItems = 200;
constexpr uint32_t kEnabledItem = 12;

XdotoolRun g_xdotool;

class Drive {
 public:
  Drive(IOrvDocument* document, HWND window, IOrvView* view, IOrvUIManager* tools, uint32_t tool_panel)
      : document_(document), view_(view), tools_(tools), tool_panel_(tool_panel),
        runner_("std_tools_window", kTitle, view, g_xdotool), pointer_(window, g_xdotool) {
    for (uint32_t item : {kShapeKind, kPickerMode, kPicked}) {
      values_.push_back(std::make_unique<kelvo::test::ValueControl<int32_t>>(0));
      values_.back()->AddRef();
      tools_->SetControl(tool_panel_, item, values_.back().get());
    }
  }
  ~Drive() {
    for (uint32_t item : {kShapeKind, kPickerMode, kPicked}) tools_->SetControl(tool_panel_, item, nullptr);
  }
  Drive(const Drive&) = delete;
  Drive& operator=(const Drive&) = delete;

  StepRunner& runner() { return runner_; }

  // ---- The tool panel ----

  void SetValue(uint32_t item, int32_t value) { KvdSetControlValue(tools_, tool_panel_, item, value, 0); }
  int32_t Value(uint32_t item) {
    int32_t value = 0;
    KvdGetControlValue(tools_, tool_panel_, item, &value);
    return value;
  }
  void Fire(uint32_t item) { tools_->FireCommand(tool_panel_, item); }

  // ---- Input through the X server, in the view's pixels ----

  void Click(POINT pixel) { pointer_.Click(pixel); }
  POINT Screen(POINT pixel) const { return pointer_.Screen(pixel); }
  void CtrlWheelUp(POINT pixel) {
    pointer_.At(pixel, {"keydown", "Control_L", "sleep", "0.2", "click", "4", "sleep", "0.2", "keyup", "Control_L"});
  }
  void Drag(POINT from, POINT to) { pointer_.Drag(from, to); }
  // A click that gives the view the keyboard, then the text typed.
  void ClickAndType(POINT pixel, const std::string& text) {
    pointer_.At(pixel, {"click", "1", "sleep", "0.3", "type", "--delay", "60", text});
  }

  // ---- The view and the document ----

  RECT Visible() {
    tagORVZOOMSTATE state{};
    view_->GetZoomState(&state);
    return state.zoom;
  }
  POINT ToDocument(POINT pixel) { return Map(pixel, kMapToDocument); }
  POINT ToWindow(POINT point) { return Map(point, 0); }
  size_t ObjectCount() { return PageObjectCount(document_); }
  void ShowToolMarks() {
    uint32_t state = 0;
    view_->GetDrawState(&state);
    view_->SetDrawState(state | kDrawToolFeedback);
  }
  int32_t SelectedCount() {
    IOrvSelection* selection = nullptr;
    const tagSELECTIONINFO* info = nullptr;
    int32_t count = 0;
    if (SUCCEEDED(document_->GetSelection(&selection)) && selection) {
      if (selection->GetInfo(&info) == S_OK && info) count = info->top_level;
      selection->Release();
    }
    return count;
  }
  // Whether the screen, photographed, shows a shape's centre handle (a square of 7 pixels about
  // `centre`) and the line from it to the rotation handle on the right, on the shape's fill as
  // the pixel `fill` shows it; the centre may lie a pixel off where the frame's middle lines
  // cross.
  bool ShowsHandles(const std::string& png, POINT centre, POINT fill) {
    std::vector<std::string> failures;
    PhotographScreen(png, 1, failures);
    const std::string ground = ScreenPixel(png, fill);
    const auto marked = [&](int x) {
      for (int y = centre.y - 1; y <= centre.y + 1; ++y) {
        if (ScreenPixel(png, {x, y}) != ground) return true;
      }
      return false;
    };
    return failures.empty() && !ground.empty() && marked(centre.x - 3) && marked(centre.x + 20);
  }
  // The text of the one selected object once the editor wrote back what it holds so far.
  kelvo::test::Paragraphs StoredText(IOrvToolHost* host) {
    host->OnEvent(nullptr, kStoreEditedText, nullptr);
    IOrvSelection* selection = nullptr;
    tagORVTRANSPORTHEADER_RT** packed = nullptr;
    uint32_t count = 0;
    kelvo::test::Paragraphs text;
    if (SUCCEEDED(document_->GetSelection(&selection)) && selection) {
      if (selection->PackObjects(&packed, &count, 0, 0) == S_OK) {
        if (count == 1) {
          const auto* bytes = reinterpret_cast<const uint8_t*>(packed[0]);
          text = kelvo::test::ObjectParagraphs(document_, std::vector<uint8_t>(bytes, bytes + packed[0]->size));
        }
        selection->FreePackedObjects(packed, count);
      }
      selection->Release();
    }
    return text;
  }

 private:
  std::string ScreenPixel(const std::string& png, POINT pixel) {
    const POINT at = Screen(pixel);
    std::string colour;
    OutputOf({"convert", png, "-format", "%[pixel:p{" + std::to_string(at.x) + "," + std::to_string(at.y) + "}]", "info:"},
             colour);
    return colour;
  }
  POINT Map(POINT p, unsigned direction) {
    IOrvMapper* mapper = nullptr;
    POINT out{};
    if (SUCCEEDED(view_->GetDefaultMapper(&mapper)) && mapper) {
      mapper->TransformPoints(&p, &out, 1, nullptr, nullptr, direction);
      mapper->Release();
    }
    return out;
  }

  IOrvDocument* document_;
  IOrvView* view_;
  IOrvUIManager* tools_;
  uint32_t tool_panel_;
  std::vector<std::unique_ptr<kelvo::test::ValueControl<int32_t>>> values_;
  StepRunner runner_;
  XdotoolPointer pointer_;
};

Drive* g_drive = nullptr;

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " to " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The script, in the view's pixels.
std::vector<Step> Script(Drive& drive, IOrvToolHost* host, const std::string& screenshot) {
  const POINT drawn_from{100, 100}, drawn_to{260, 200};
  const auto box = std::make_shared<RECT>();       // the rectangle in document units
  const auto before = std::make_shared<RECT>();    // the visible rectangle before a zoom
  const auto band = std::make_shared<RECT>();      // the rubber band in document units
  const auto frame = std::make_shared<RECT>(RECT{330, 240, 630, 330});  // the text frame's drag
  const std::string edited = (std::filesystem::path(screenshot).parent_path() / "std_tools_window_text.png").string();
  const std::string handles =
      (std::filesystem::path(screenshot).parent_path() / "std_tools_window_handles.png").string();
  return {
      {"the tool panel's shape command starts the rectangle tool and a drag draws one",
       [&drive, drawn_from, drawn_to, box] {
         const POINT a = drive.ToDocument(drawn_from), b = drive.ToDocument(drawn_to);
         *box = RECT{a.x, a.y, b.x, b.y};
         drive.SetValue(kShapeKind, 0);
         drive.Fire(kShapeKind);
         drive.Drag(drawn_from, drawn_to);
       },
       [&drive] { return drive.ObjectCount() == 2; }},
      {"the control tool's click selects the rectangle",
       [&drive] {
         drive.Fire(kControlToolItem);
         drive.Click({140, 120});
       },
       [&drive] { return drive.SelectedCount() == 1; }},
      {"shape editing starts the rectangle's own tool, which shows its handles",
       [&drive] {
         // The view draws the tools' marks, as the editor's views do.
         drive.ShowToolMarks();
         drive.Fire(kShapeEditingItem);
       },
       [&drive, handles] { return drive.ShowsHandles(handles, {180, 150}, {120, 120}); }},
      {"the control tool's command ends the rectangle's tool and its marks go",
       [&drive] { drive.Fire(kControlToolItem); },
       [&drive, screenshot] {
         return !drive.ShowsHandles(
             (std::filesystem::path(screenshot).parent_path() / "std_tools_window_no_handles.png").string(), {180, 150},
             {120, 120});
       }},
      {"the text command's drag makes a text frame", [&drive, frame] {
         drive.Fire(kTextFrameItem);
         drive.Drag({frame->left, frame->top}, {frame->right, frame->bottom});
       },
       [&drive] { return drive.ObjectCount() == 3; }},
      {"a caption typed through the X server goes into the frame",
       [&drive, frame] {
         drive.Fire(kEditTextItem);
         drive.ClickAndType({(frame->left + frame->right) / 2, (frame->top + frame->bottom) / 2},
                            kp::WideToUtf8(kCaption));
       },
       [&drive, host] { return drive.StoredText(host) == kelvo::test::Paragraphs{kCaption}; }},
      {"the caption shows in its frame while it is edited", [] {},
       [&drive, frame, edited] {
         // The frame's inside on the screen, clear of its marker line.
         const POINT a = drive.Screen({frame->left + 4, frame->top + 4});
         const POINT b = drive.Screen({frame->right - 4, frame->bottom - 4});
         const RECT inside{a.x, a.y, b.x, b.y};
         std::vector<std::string> failures;
         PhotographScreen(edited, 1, failures);
         return failures.empty() && ColoursOf(edited, &inside) > 8;
       }},
      {"Ctrl and the wheel zoom in at the pointer",
       [&drive, before] {
         *before = drive.Visible();
         drive.CtrlWheelUp({180, 150});
       },
       [&drive, before] { return !EqualRect(before.get(), std::make_unique<RECT>(drive.Visible()).get()); },
       [&drive, before] {
         const RECT after = drive.Visible();
         const double ratio = double(after.right - after.left) / double(before->right - before->left);
         return std::abs(ratio - 0.5) < 0.1 ? std::string()
                                            : "the visible width went from " + RectText(*before) + " to " + RectText(after);
       }},
      {"the zoom tool's rubber band zooms to the dragged rectangle",
       [&drive, before, band] {
         *before = drive.Visible();
         const POINT a = drive.ToDocument({200, 150}), b = drive.ToDocument({420, 300});
         *band = RECT{a.x, a.y, b.x, b.y};
         drive.Fire(kZoomToolItem);
         drive.Drag({200, 150}, {420, 300});
       },
       [&drive, before] { return !EqualRect(before.get(), std::make_unique<RECT>(drive.Visible()).get()); },
       [&drive, band] {
         // The band now fills the view's width or height and lies inside the view.
         const POINT a = drive.ToWindow({band->left, band->top}), b = drive.ToWindow({band->right, band->bottom});
         const bool inside = a.x >= -1 && a.y >= -1 && b.x <= kWidth + 1 && b.y <= kHeight + 1;
         const bool fills = (b.x - a.x) >= kWidth * 8 / 10 || (b.y - a.y) >= kHeight * 8 / 10;
         return inside && fills ? std::string()
                                : "the band shows at " + RectText(RECT{a.x, a.y, b.x, b.y}) + " in the view";
       }},
      {"the picker reads the rectangle's colour under a click",
       [&drive, box] {
         drive.SetValue(kPicked, kNothingPicked);
         drive.SetValue(kPickerMode, 0);
         drive.Fire(kPickerItem);
         // The rectangle's part inside the zoomed view.
         POINT inner{std::clamp((box->left + box->right) / 2, drive.Visible().left, drive.Visible().right),
                     std::clamp((box->top + box->bottom) / 2, drive.Visible().top, drive.Visible().bottom)};
         POINT pixel = drive.ToWindow(inner);
         pixel.x = std::clamp<LONG>(pixel.x, 10, kWidth - 10);
         pixel.y = std::clamp<LONG>(pixel.y, 10, kHeight - 10);
         drive.Click(pixel);
       },
       [&drive] { return drive.Value(kPicked) != kNothingPicked; },
       [&drive] {
         const auto picked = static_cast<COLORREF>(drive.Value(kPicked));
         return picked == kYellow ? std::string() : "the picker read " + std::to_string(picked);
       }},
  };
}

int Run(const std::string& screenshot) {
  return RunDesktopSession("std_tools_window", [&screenshot](IOrvDocument* document) {
    std::vector<std::string> failures;
    const std::vector<uint32_t> fills = kelvo::test::SolidFills(document, {kYellow, RGB(30, 60, 200)});
    // A blue rectangle where the zooms go, on the pixels (200, 160) to (300, 220) at the start.
    constexpr int32_t kUnits = kWholePixelUnits;
    if (!kelvo::test::Insert(document, kelvo::test::Box(document, RECT{200 * kUnits, 160 * kUnits, 300 * kUnits,
                                                                       220 * kUnits}, fills[1]))) {
      throw std::runtime_error("the blue rectangle was not placed");
    }

    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(screenshot).parent_path(), ignored);
    std::optional<DesktopPageView> shown;
    shown.emplace(document, L"Standard tools", RECT{kLeft, kTop, kLeft + kWidth, kTop + kHeight});
    CPaint::XOrvView* view = shown->view();

    // The panels as the editor's windows register them, then the engine's plug-in on the host.
    IOrvUIManager* tool_commands = nullptr;
    document->GetUIManager(&tool_commands);
    // Every item starts enabled and not checked.
    std::vector<uint32_t> tool_states(kPanelItems, kEnabledItem), view_states(kPanelItems, kEnabledItem);
    uint32_t tool_panel = 0;
    tool_commands->RegisterGroup(&GUID_UIDocument, kPanelItems, tool_states.data(), 0, &tool_panel);
    IOrvUIManager* view_commands = nullptr;
    view->GetViewUIManager(&view_commands, 1);
    uint32_t view_panel = 0;
    view_commands->RegisterGroup(&GUID_UIView, kPanelItems, view_states.data(), 0, &view_panel);
    IOrvToolHost* tools = nullptr;
    document->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&tools));
    // In the engine's list for the standard shapes; on this host after the panels exist.
    if (KvdLoadToolPlugin(CLSID_StdToolsPlugIn) != S_OK) throw std::runtime_error("the plug-in did not load");
    auto* plugin = static_cast<IOrvPlugIn*>(static_cast<IUnknown*>(KvdConstructStdToolsPlugIn(0)));
    plugin->AddRef();
    intptr_t chain = 0;
    if (plugin->AttachToolHost(tools, &chain) != S_OK) throw std::runtime_error("the plug-in did not attach");
    static_cast<CToolHost*>(tools)->SetProviderData(reinterpret_cast<void*>(chain));
    tools->Start();
    CurrentStyles styles(fills[0], kNoStyle);
    tools->AddTool(&styles, nullptr, nullptr, nullptr, 0, nullptr);
    KvdSetKeyTrackingHost(tools);
    {
      Drive drive(document, shown->window(), view, tool_commands, tool_panel);
      tagORVEVENT_VIEW active{sizeof active, 1, view};
      tools->OnEvent(nullptr, kToolViewActive, &active);
      drive.runner().SetSteps(Script(drive, tools, screenshot));
      g_drive = &drive;
      view->DrawDocument(nullptr);
      // A thread timer: the view's window hands its own timers to the tools.
      const UINT_PTR timer = SetTimer(nullptr, 0, kTickMs, [](HWND, UINT, UINT_PTR, DWORD) {
        if (g_drive && !g_drive->runner().Tick()) PostQuitMessage(0);
      });
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      KillTimer(nullptr, timer);
      g_drive = nullptr;
      view->Synchronize();
      PhotographScreen(screenshot, 4, drive.runner().failures());
      failures = drive.runner().failures();
    }
    KvdSetKeyTrackingHost(nullptr);
    tools->RemoveTool(&styles);
    tools->Release();
    plugin->Release();
    tool_commands->UnregisterGroup(tool_panel);
    tool_commands->Release();
    view_commands->UnregisterGroup(view_panel);
    view_commands->Release();
    shown.reset();
    return failures;
  });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "std_tools_window", Run); }
