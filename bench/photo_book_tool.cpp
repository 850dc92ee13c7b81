// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the photo book benchmark as one whole process, like img2pdf beside it:
// "photo_book_tool <out.pdf> <photo>..." lays the photos out four to a page (two columns,
// two rows, each with its numbered title, every page with its header and footer), places the
// photos by the automatic placement, which adds the pages, and exports the book through the page
// engine's PDF writer.
#include <string>

#include "bench/publisher_engine.h"
#include "bench/tool_main.h"

namespace {

// Lays out and exports the book; false at the first step that fails.
bool MakeBook(const char* pdf, char** photos, int count) {
  CPublishDocument model;
  return model.InitEngine() == 1 && GenerateBookGrid(model, 10000) && model.BuildPublication(1) == 1 &&
         PlaceAutomatically(model, WidePaths(photos, count)) && ExportPublication(model, kp::Utf8ToWide(pdf));
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool("photo_book_tool", argc >= 3, "<out.pdf> <photo>...", "the book was not made", [&] {
    const PublisherEngine engine;
    return engine.Ready() && MakeBook(argv[1], argv + 2, argc - 2);
  });
}
