// SPDX-License-Identifier: GPL-3.0-or-later
// The measured side of the first-paint benchmark, a whole process like pdftoppm beside it, on
// the headless window host with the page engine and its plug-ins started as the Vector editor's
// window program starts them, the vector pack beside the support library:
//   package_first_paint make PACKAGE PDF  a page of 10,000 rectangles in four colours, saved as
//                                        a package and exported as PDF;
//   package_first_paint open PACKAGE [PPM] the package opened and its first page shown in a view
//                                        of an A4 window at 96 dots per inch until the view's
//                                        first paint is complete (the window then written into
//                                        the PPM file when one is named, to be looked at);
//   package_first_paint load PACKAGE      the package opened as a document alone, without a view;
//   package_first_paint start             the library and the engine started and stopped alone.
// Exits 0 when the step did what it says (a shown page must show rectangles at its top and its
// bottom).
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "bench/page_views.h"
#include "klu/tests/page_packages.h"
#include "kba/object_packers.h"
#include "kba/orv_document.h"
#include "kba/orv_transport.h"
#include "kba/orv_view.h"
#include "kba/style_create.h"
#include "kba/styles.h"
#include "platform/com/com.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"

namespace {

constexpr int kColumns = 100, kRows = 100;
// A4 at 96 dots per inch, as pdftoppm renders the page at -r 96.
constexpr int kWindowWidth = 794, kWindowHeight = 1123;
constexpr COLORREF kColours[] = {RGB(200, 30, 40), RGB(20, 140, 60), RGB(30, 60, 200), RGB(240, 200, 0)};

template <typename Interface>
Interface* Query(IUnknown* object, REFIID iid) {
  void* found = nullptr;
  return object && SUCCEEDED(object->QueryInterface(iid, &found)) ? static_cast<Interface*>(found) : nullptr;
}

// The rectangles of the grid over the page, each filled with one of the colours.
bool DrawGrid(IUnknown* made) {
  auto* document = Query<IOrvDocument>(made, IID_IOrvDocument);
  auto* core = Query<IOrvTransportCore>(made, IID_IOrvTransportCore);
  RECT page{};
  bool drawn = document && core && document->GetPageRect(&page) == S_OK;
  uint32_t fills[std::size(kColours)] = {};
  for (size_t i = 0; drawn && i < std::size(kColours); ++i) {
    drawn = styleCreateSolidFill(&fills[i], document, kColours[i], kRecordFill, 0) == S_OK;
  }
  void* channel = nullptr;
  drawn = drawn && core->OpenMappedDocumentChannel(&channel) == S_OK;
  const LONG cell_x = (page.right - page.left) / kColumns, cell_y = (page.bottom - page.top) / kRows;
  for (int i = 0; drawn && i < kColumns * kRows; ++i) {
    const LONG left = page.left + (i % kColumns) * cell_x + cell_x / 8, top = page.top + (i / kColumns) * cell_y + cell_y / 8;
    drawn = objTransportRectangleSimple(core, channel, 0, kNoStyle, fills[i % std::size(kColours)], kNoStyle, kNoStyle,
                                        left, top, left + cell_x * 3 / 4, top + cell_y * 3 / 4, 0, 0.0f) == S_OK;
  }
  if (channel) core->CloseChannel(channel, 0);
  if (core) core->Release();
  if (document) document->Release();
  return drawn;
}

bool Make(IOrvGlobal* global, const char* package, const char* pdf) {
  IUnknown* made = nullptr;
  if (global->CreateDocument(&made, 0, 0) != S_OK) return false;
  auto* core = Query<IOrvTransportCore>(made, IID_IOrvTransportCore);
  const bool written = DrawGrid(made) && core &&
                       core->SaveDocument(kp::Utf8ToWide(package).c_str(), 0, nullptr, nullptr, 0) == S_OK &&
                       core->ExportFile(kp::Utf8ToWide(pdf).c_str(), 1, 0, 0, nullptr, nullptr, 0) == S_OK;
  if (core) core->Release();
  made->Release();
  return written;
}

bool IsRectangleColour(COLORREF at) {
  for (const COLORREF colour : kColours) {
    if (std::abs(GetRValue(at) - GetRValue(colour)) + std::abs(GetGValue(at) - GetGValue(colour)) +
            std::abs(GetBValue(at) - GetBValue(colour)) <= 12) {
      return true;
    }
  }
  return false;
}

// Whether rows from `top` to `bottom` of the window show a rectangle's colour somewhere.
bool RowsShowRectangles(HDC dc, int top, int bottom) {
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < kWindowWidth; ++x) {
      if (IsRectangleColour(GetPixel(dc, x, y))) return true;
    }
  }
  return false;
}

// Rectangles shown in the top and in the bottom tenth of the window: the page painted whole.
bool WindowShowsPage(HWND window) {
  HDC dc = GetDC(window);
  const bool shown = RowsShowRectangles(dc, 0, kWindowHeight / 10) &&
                     RowsShowRectangles(dc, kWindowHeight - kWindowHeight / 10, kWindowHeight);
  ReleaseDC(window, dc);
  return shown;
}

void WriteWindow(HWND window, const char* path) {
  HDC dc = GetDC(window);
  std::string picture = "P6\n" + std::to_string(kWindowWidth) + " " + std::to_string(kWindowHeight) + "\n255\n";
  for (int y = 0; y < kWindowHeight; ++y) {
    for (int x = 0; x < kWindowWidth; ++x) {
      const COLORREF at = GetPixel(dc, x, y);
      picture += {static_cast<char>(GetRValue(at)), static_cast<char>(GetGValue(at)), static_cast<char>(GetBValue(at))};
    }
  }
  ReleaseDC(window, dc);
  if (std::FILE* file = std::fopen(path, "wb")) {
    std::fwrite(picture.data(), 1, picture.size(), file);
    std::fclose(file);
  }
}

// The package opened as a document, with one reference; null when it does not open.
IUnknown* Load(IOrvGlobal* global, const char* package) {
  IUnknown* made = nullptr;
  if (global->LoadDocument(nullptr, kp::Utf8ToWide(package).c_str(), &made, 0, 0, 0, 0, 0) == S_OK) return made;
  if (made) made->Release();
  return nullptr;
}

bool Open(IOrvGlobal* global, const char* package, const char* picture) {
  IUnknown* made = Load(global, package);
  if (!made) return false;
  auto* server = Query<IOrvViewServer>(made, IID_IOrvViewServer);
  const HWND window = page_bench::NewViewWindow(kWindowWidth, kWindowHeight);
  IOrvView* view = server && window ? page_bench::ShowFirstPage(server, window) : nullptr;
  const bool shown = view && WindowShowsPage(window);
  if (shown && picture) WriteWindow(window, picture);
  if (view) view->Release();
  if (server) server->Release();
  if (window) DestroyWindow(window);
  made->Release();
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const kp::ui::null_host::Scope host;
  const page_packages::Engine engine;
  if (!engine.global()) return 1;
  const std::string step = argv[1];
  bool done = false;
  if (step == "make" && argc == 4) {
    done = Make(engine.global(), argv[2], argv[3]);
  } else if (step == "open" && (argc == 3 || argc == 4)) {
    done = Open(engine.global(), argv[2], argc == 4 ? argv[3] : nullptr);
  } else if (step == "load" && argc == 3) {
    IUnknown* made = Load(engine.global(), argv[2]);
    done = made != nullptr;
    if (made) made->Release();
  } else if (step == "start") {
    done = true;
  }
  if (!done) std::fprintf(stderr, "package_first_paint: %s failed\n", step.c_str());
  return done ? 0 : 1;
}
