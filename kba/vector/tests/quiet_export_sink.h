// SPDX-License-Identifier: GPL-3.0-or-later
// An export sink that writes no file and takes every call quietly: the base of the tests' sinks,
// which override just the calls they record.
#pragma once

#include "kba/vector/pdf/export_sink.h"

class QuietExportSink : public CExportBase {
 public:
  QuietExportSink() : CExportBase(&types_, 0) {}
  EXPORT_ERROR ClipPath(const tagFMEGAPPLINE_RT*, int, void*) override { return EXPORT_OK; }
  EXPORT_ERROR BeginPage(const RECT&, const RECT&) override { return EXPORT_OK; }
  EXPORT_ERROR EndPage() override { return EXPORT_OK; }
  EXPORT_ERROR WritePath(const tagFMEGAPPLINE_RT*) override { return EXPORT_OK; }
  EXPORT_ERROR WriteFillColor(const tagFillStylePack*) override { return EXPORT_OK; }
  EXPORT_ERROR WriteStrokeState(const tagPenStylePack*) override { return EXPORT_OK; }
  EXPORT_ERROR DrawPath() override { return EXPORT_OK; }
  EXPORT_ERROR FillPath() override { return EXPORT_OK; }
  EXPORT_ERROR StrokePath() override { return EXPORT_OK; }
  EXPORT_ERROR DrawText(const POINT*, const float*, const wchar_t*, unsigned, const LOGFONTA*, int) override {
    return EXPORT_OK;
  }
  EXPORT_ERROR PlaceImage(HIMAGE, const RECT&, int) override { return EXPORT_OK; }

 private:
  CompressionTypes types_{};
};
