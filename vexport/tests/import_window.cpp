// SPDX-License-Identifier: GPL-3.0-or-later
// The files the pack imports, each inserted through a view of a new document in a window on the
// desktop under a virtual X server and photographed: a document of format 3.0, a KBR1X drawing,
// a bitmap, a JPEG, a Windows metafile, an enhanced metafile, and a dropped file list. The
// engine centres an inserted file on what the view shows and puts a dropped one's corner at the
// point, so the pixel at the window's centre must show the object's colour once the view has
// drawn what the insertion or the drop placed there. The KBR1X
// drawing's rectangle has a gradient fill: anything but paper; the document of format 3.0 holds
// pages and layers only: its page shows paper there. Writes each screenshot beside the path it
// is given (the last one at the path) and exits 0 only when every file showed.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/components.h"
#include "kba/orv_document.h"
#include "kba/orv_global.h"
#include "kba/orv_transport.h"
#include "kba/orv_view.h"
#include "kba/runtime.h"
#include "platform/com/com.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/started_page_engine.h"
#include "tests/support/test_support.h"
#include "vexport/plugins/tests/dropped_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLeft = 60, kTop = 60, kWidth = 640, kHeight = 480;
constexpr UINT kTickMs = 250;
constexpr int kTries = 120;  // looks at the window before a file counts as not shown

IOrvView* g_view = nullptr;

LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_view && (message == WM_PAINT || message == WM_SIZE)) {
    MSG msg{window, message, wParam, lParam, 0, {}};
    g_view->ProcessMessage(&msg);
    return 0;
  }
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

using vexport::test::DroppedFiles;
using vexport::test::Wide;

// The colour of one pixel of a picture as ImageMagick reads it; false when it cannot tell.
bool PixelOf(const std::string& png, POINT at, COLORREF* colour) {
  std::string output;
  if (!OutputOf({"convert", png, "-crop", "1x1+" + std::to_string(at.x) + "+" + std::to_string(at.y), "-depth", "8",
                 "-format", "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]", "info:"},
                output))
    return false;
  int r = 0, g = 0, b = 0;
  if (std::sscanf(output.c_str(), "%d %d %d", &r, &g, &b) != 3) return false;
  *colour = RGB(r, g, b);
  return true;
}

bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

std::string Hex(COLORREF c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

// The files, made in `dir` by the independent tools and the test data writers.
struct Files {
  fs::path dir;
  fs::path Made(const std::string& name, const std::string& program, std::vector<std::string> args) {
    const fs::path file = dir / name;
    args.push_back(file.string());
    const auto run = kelvo::test::RunProgram(program, args);
    if (run.exit_code != 0) throw std::runtime_error(name + " was not made: " + run.err);
    return file;
  }
  fs::path Picture(const std::string& name, const char* colour) {
    return Made(name, "/usr/local/bin/convert", {"-size", "100x50", std::string("xc:") + colour});
  }
  // A metafile of one rectangle of 100 x 50 units filled with the colour.
  fs::path Metafile(const std::string& name, COLORREF colour, bool enhanced) {
    const fs::path file = dir / name;
    const RECT frame{0, 0, 2540, 1270};
    HDC dc = enhanced ? CreateEnhMetaFileW(nullptr, Wide(file).c_str(), &frame, nullptr)
                      : CreateMetaFileW(Wide(file).c_str());
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ previous = SelectObject(dc, brush);
    Rectangle(dc, 0, 0, 100, 50);
    SelectObject(dc, previous);
    DeleteObject(brush);
    if (enhanced) DeleteEnhMetaFile(CloseEnhMetaFile(dc));
    else DeleteMetaFile(CloseMetaFile(dc));
    return file;
  }
  fs::path Writer(const std::string& script, std::vector<std::string> args) {
    const fs::path writer = kelvo::test::SourceDir() / "vexport/plugins/tests" / script;
    args.insert(args.begin(), writer.string());
    const fs::path file = dir / (args.size() > 1 ? args[1] + ".kbr" : "older.kvd");
    args.push_back(file.string());
    const auto run = kelvo::test::RunProgram("/usr/bin/python3", args);
    if (run.exit_code != 0) throw std::runtime_error(script + " failed: " + run.err);
    return file;
  }
};

struct Case {
  std::string name;
  std::function<HRESULT(IOrvTransportCore*, IOrvView*, POINT)> insert;
  COLORREF colour;  // at the window's centre: within the tolerance, or (`other`) beyond it
  int tolerance;
  bool other = false;
};

// The cases in turn, one a tick of the window's timer: a new document in the window with the
// case's file inserted at the client's centre, then the screen photographed at each tick until
// the centre shows the case's colour or the tries run out.
struct Script {
  IOrvGlobal* global = nullptr;
  HWND window = nullptr;
  std::vector<Case> cases;
  std::string screenshot;
  std::vector<std::string> failures;
  size_t index = 0;
  int tries = 0;
  IUnknown* document = nullptr;
  IOrvView* view = nullptr;
  COLORREF seen = 0;

  std::string Png() const {
    if (index + 1 == cases.size()) return screenshot;
    return fs::path(screenshot).replace_extension().string() + "_" + std::to_string(index + 1) + ".png";
  }
  void Open() {
    const Case& c = cases[index];
    tries = 0;
    if (global->CreateDocument(&document, 0, 0) != S_OK) {
      failures.push_back(c.name + ": no document");
      return;
    }
    IOrvViewServer* server = nullptr;
    IOrvTransportCore* core = nullptr;
    document->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&server));
    document->QueryInterface(IID_IOrvTransportCore, reinterpret_cast<void**>(&core));
    if (server && core && server->CreateView(&view, window, 0) == S_OK) {
      view->SetDrawState(0x10);
      view->SetCurrentPage(1);
      g_view = view;
      const HRESULT inserted = c.insert(core, view, POINT{kWidth / 2, kHeight / 2});
      if (inserted != S_OK) failures.push_back(c.name + ": the insertion answered " + std::to_string(inserted));
    } else {
      failures.push_back(c.name + ": no view");
    }
    if (core) core->Release();
    if (server) server->Release();
  }
  void Close() {
    g_view = nullptr;
    if (view) view->Release();
    if (document) document->Release();
    view = nullptr;
    document = nullptr;
    ++index;
  }
  void Tick() {
    if (index >= cases.size()) {
      PostQuitMessage(0);
      return;
    }
    if (!document) {
      Open();
      if (!view) Close();
      return;
    }
    const Case& c = cases[index];
    view->Synchronize();
    const std::string png = Png();
    const bool shown = kp::ui::qt_host::GrabScreenPng(png) &&
                       PixelOf(png, {kLeft + kWidth / 2, kTop + kHeight / 2}, &seen) &&
                       Near(seen, c.colour, c.tolerance) != c.other && ColoursOf(png) > 2;
    if (!shown && ++tries < kTries) return;
    std::fprintf(stderr, "import_window: %s: %s at the centre (%s%s wanted), %s\n", c.name.c_str(), Hex(seen).c_str(),
                 c.other ? "other than " : "", Hex(c.colour).c_str(), png.c_str());
    if (!shown) failures.push_back(c.name + ": the window shows " + Hex(seen) + " where the object lies");
    Close();
  }
};

Script* g_script = nullptr;

int Run(const std::string& screenshot) {
  KbaInit();
  std::vector<std::string> failures;
  {
    kp::ui::qt_host::Scope host;
    kelvo::test::StartedPageEngine engine;
    if (engine.Start(kelvo::test::StartedPageEngine::Global::kMade) != S_OK)
      throw std::runtime_error("the page engine did not start");
    Files files{fs::absolute(kelvo::test::MakeTempDir("import-window"))};
    const auto file = [](fs::path path) {
      return [path](IOrvTransportCore* core, IOrvView* view, POINT at) {
        return core->InsertFile(view, Wide(path).c_str(), &at, 0);
      };
    };
    const fs::path blue = files.Picture("Blätter.bmp", "#3366CC");
    const std::vector<Case> cases = {
        {"format 3.0 document", file(files.Writer("kvd30_writer.py", {})), RGB(255, 255, 255), 8},
        {"KBR1X drawing", file(files.Writer("kbr_writer.py", {"gradient"})), RGB(255, 255, 255), 16, true},
        {"bitmap", file(blue), RGB(0x33, 0x66, 0xCC), 8},
        {"JPEG", file(files.Made("red.jpg", "/usr/local/bin/convert", {"-size", "100x50", "xc:#CC3333"})),
         RGB(0xCC, 0x33, 0x33), 24},
        {"Windows metafile", file(files.Metafile("green.wmf", RGB(0, 160, 0), false)), RGB(0, 160, 0), 8},
        {"enhanced metafile", file(files.Metafile("violet.emf", RGB(160, 0, 160), true)), RGB(160, 0, 160), 8},
        {"dropped file list",
         [&](IOrvTransportCore* core, IOrvView* view, POINT at) {
           IDataObject* data = DroppedFiles({blue});
           if (!data) return E_FAIL;
           const HRESULT dropped = core->DropData(view, data, &at, 0, nullptr);
           data->Release();
           return dropped;
         },
         RGB(0x33, 0x66, 0xCC), 8},
    };
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = Proc;
    window_class.lpszClassName = L"ImportWindow";
    RegisterClassW(&window_class);
    std::error_code ignored;
    fs::create_directories(fs::path(screenshot).parent_path(), ignored);
    HWND window = CreateWindowExW(0, L"ImportWindow", L"Imports", WS_POPUP | WS_VISIBLE, kLeft, kTop, kWidth, kHeight,
                                  nullptr, nullptr, nullptr, nullptr);
    if (!window) throw std::runtime_error("the window could not be made");
    Script script;
    script.global = engine.global();
    script.window = window;
    script.cases = cases;
    script.screenshot = screenshot;
    g_script = &script;
    SetTimer(window, 1, kTickMs, [](HWND, UINT, UINT_PTR, DWORD) {
      if (g_script) g_script->Tick();
    });
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    g_script = nullptr;
    KillTimer(window, 1);
    DestroyWindow(window);
    failures = script.failures;
    engine.Stop();
  }
  KbaDone();
  for (const std::string& failure : failures) std::fprintf(stderr, "import_window: %s\n", failure.c_str());
  return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "import_window", Run); }
