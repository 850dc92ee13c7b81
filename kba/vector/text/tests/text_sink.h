// SPDX-License-Identifier: GPL-3.0-or-later
// An export sink that writes no file: it records the glyph runs that reach it and counts the
// paths drawn, for the text tests.
#pragma once

#include <string>
#include <vector>

#include "kba/vector/pdf/export_sink.h"

// Records the glyph runs and the filled paths that reach it.
class TextSink final : public CExportBase {
 public:
  struct Run {
    std::vector<POINT> positions;
    std::wstring text;
    LOGFONTA font;
    int colour;
  };
  TextSink() : CExportBase(&types_, 0) {}
  EXPORT_ERROR ClipPath(const tagFMEGAPPLINE_RT*, int, void*) override { return EXPORT_OK; }
  EXPORT_ERROR BeginPage(const RECT&, const RECT&) override { return EXPORT_OK; }
  EXPORT_ERROR EndPage() override { return EXPORT_OK; }
  EXPORT_ERROR WritePath(const tagFMEGAPPLINE_RT*) override { return EXPORT_OK; }
  EXPORT_ERROR WriteFillColor(const tagFillStylePack*) override { return EXPORT_OK; }
  EXPORT_ERROR WriteStrokeState(const tagPenStylePack*) override { return EXPORT_OK; }
  EXPORT_ERROR DrawPath() override { return ++paths, EXPORT_OK; }
  EXPORT_ERROR FillPath() override { return ++paths, EXPORT_OK; }
  EXPORT_ERROR StrokePath() override { return ++paths, EXPORT_OK; }
  EXPORT_ERROR DrawText(const POINT* p, const float*, const wchar_t* text, unsigned count, const LOGFONTA* font,
                        int colour) override {
    runs.push_back({std::vector<POINT>(p, p + count), std::wstring(text, count), *font, colour});
    return EXPORT_OK;
  }
  EXPORT_ERROR PlaceImage(HIMAGE, const RECT&, int) override { return EXPORT_OK; }
  std::vector<Run> runs;
  int paths = 0;

 private:
  CompressionTypes types_{};
};
