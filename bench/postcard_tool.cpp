// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the postcard benchmark as one whole process, like ImageMagick's montage
// beside it: "postcard_tool <width> <height> <out.tif> <photo>..." lays the photos on a template
// of rows of three elements, each filled as the postcards wizard fills it (loaded, placed,
// reduced and sharpened), draws the card and writes it as a TIFF.
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/tool_main.h"
#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_saving.h"
#include "klu/wizards/postcards/postcards_preview.h"

namespace {

// Rows of three elements, as many rows as the photos need.
PostcardTemplate Grid(int photos) {
  PostcardTemplate grid{L"grid", kPostcardCompact, {}};
  const int rows = (photos + 2) / 3;
  for (int i = 0; i < photos; ++i) {
    const int row = i / 3, column = i % 3;
    grid.rects.push_back({row / double(rows), column / 3.0, (column + 1) / 3.0, (row + 1) / double(rows)});
  }
  return grid;
}

bool Build(int width, int height, const char* out, const std::vector<std::wstring>& photos) {
  const PostcardTemplate grid = Grid(static_cast<int>(photos.size()));
  CPostcardsPreview card;
  card.SetTemplate(&grid, grid.kind);
  card.SetCardSettings(width, height, 0, 0, 0, 0, FALSE, 0, 0, RGB(255, 255, 255), TRUE, 0, kRenderCard);
  card.FillEmptyElements(photos);
  card.ValidateLayout();
  card.Refresh(true);
  return card.GetCardImage() && KIMSaveImageA(card.GetCardImage(), out, kKimFormatTIFF, 0, 0, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool("postcard_tool", argc >= 5, "<width> <height> <out.tif> <photo>...", "the card was not made",
                 [&] { return Build(std::atoi(argv[1]), std::atoi(argv[2]), argv[3], WidePaths(argv + 4, argc - 4)); });
}
