// SPDX-License-Identifier: GPL-3.0-or-later
// The system-codec develop engine. The system imaging component with a RAW develop
// interface that it drives does not exist here, so every photo fails to open and the engine
// answers as an engine with nothing open: no previews, no files, no supported parameters.
// Nothing in the converter asks for this engine kind (README).
#pragma once

#include "kdrk/develop/base_engine.h"

namespace kdrk {

class CWICEngine final : public CBaseEngine {
 public:
  BOOL Open(const wchar_t* source, const wchar_t* dng_path) override;
  void Close() override {}
  HIMAGE DevelopPreview(DevelopProgress, void*, int, const float*) override { return 0; }
  BOOL DevelopToFile(DevelopProgress, void*) override { return FALSE; }
  void SetParamBlock(int, const void*) override {}
  void SetParamString(int, const wchar_t*) override {}
  void SetParamValue(int, float) override {}
  float GetParamValue(int) override { return 0; }
  BOOL IsParamSupported(int) override { return FALSE; }
  const wchar_t* GetSourcePath() override { return L""; }
  void ResetOrientation() override {}
  const wchar_t* GetDngPath() override { return nullptr; }
};

}  // namespace kdrk
