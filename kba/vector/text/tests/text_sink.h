// SPDX-License-Identifier: GPL-3.0-or-later
// An export sink that writes no file: it records the glyph runs that reach it and counts the
// paths drawn, for the text tests.
#pragma once

#include <string>
#include <vector>

#include "kba/vector/tests/quiet_export_sink.h"

// Records the glyph runs and the filled paths that reach it.
class TextSink final : public QuietExportSink {
 public:
  struct Run {
    std::vector<POINT> positions;
    std::wstring text;
    LOGFONTA font;
    int colour;
  };
  EXPORT_ERROR DrawPath() override { return ++paths, EXPORT_OK; }
  EXPORT_ERROR FillPath() override { return ++paths, EXPORT_OK; }
  EXPORT_ERROR StrokePath() override { return ++paths, EXPORT_OK; }
  EXPORT_ERROR DrawText(const POINT* p, const float*, const wchar_t* text, unsigned count, const LOGFONTA* font,
                        int colour) override {
    runs.push_back({std::vector<POINT>(p, p + count), std::wstring(text, count), *font, colour});
    return EXPORT_OK;
  }
  std::vector<Run> runs;
  int paths = 0;
};
