// SPDX-License-Identifier: GPL-3.0-or-later
// The outcome of one burner operation and the single place where a failure reaches the log.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/hresult.h"

class CKRE;

// The size of the text buffer a disc-writing call fills when it fails.
constexpr size_t kSdkErrorTextSize = 4096;

struct SKREError {
  HRESULT result = S_OK;         // a failure of the program or the system
  uint32_t sdkError = 0;         // the number a disc-writing call returned; 0 success
  char sdkErrorText[kSdkErrorTextSize] = {};
  uint32_t systemError = 0;      // the system error the disc-writing layer met
  int reported = 0;              // written to the log already

  bool Failed() const;
  // Counts a cancel of the engine as a failure (E_ABORT), writes a failure to the engine's log
  // once, and answers whether the operation failed. Without an engine only the last part.
  bool Report(CKRE* engine);
};

// The name of a disc-writing error number in the log ("EN_UNKNOWN" for numbers it has none).
const char* SdkErrorName(uint32_t number);
// The system's words for a result: the text of the matching errno value; empty when none fits.
std::string SystemMessage(HRESULT result);
