// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the photo book benchmark as one whole process, like img2pdf beside it:
// "photo_book_tool <out.pdf> <photo>..." lays the photos out four to a page (two columns,
// two rows, each with its numbered title, every page with its header and footer), places the
// photos by the automatic placement, which adds the pages, and exports the book through the page
// engine's PDF writer.
#include <cstdio>
#include <string>

#include "bench/publisher_engine.h"
#include "kba/runtime.h"

namespace {

// Lays out and exports the book; false at the first step that fails.
bool MakeBook(const char* pdf, char** photos, int count) {
  CPublishDocument model;
  return model.InitEngine() == 1 && GenerateBookGrid(model, 10000) && model.BuildPublication(1) == 1 &&
         PlaceAutomatically(model, WidePaths(photos, count)) && ExportPublication(model, kp::Utf8ToWide(pdf));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: photo_book_tool <out.pdf> <photo>...\n");
    return 2;
  }
  KbaInit();
  bool made = false;
  {
    const PublisherEngine engine;
    made = engine.Ready() && MakeBook(argv[1], argv + 2, argc - 2);
  }
  if (!made) std::fprintf(stderr, "photo_book_tool: the book was not made\n");
  KbaDone();
  return made ? 0 : 1;
}
