// SPDX-License-Identifier: GPL-3.0-or-later
// The work a worker thread is handed: a preview or a develop to file of a develop slot, or the
// background conversion of a RAW photo into a DNG.
#pragma once

#include <string>

#include "kba/kim.h"
#include "kdrk/develop/base_engine.h"

namespace kdrk {

// Receives a developed preview on the worker thread; the image (or 0) passes to the callee.
using PreviewDone = void (*)(void* context, int slot, HIMAGE image, int scale);

struct tagPreviewRequest {
  int slot = 0;
  PreviewDone done = nullptr;
  void* done_context = nullptr;
  DevelopProgress progress = nullptr;
  void* progress_context = nullptr;
  int scale = 1;
  float roi[4] = {0, 0, 0, 0};
  // The caller's progress pair, moved here when the request is handed to the worker.
  DevelopProgress moved_progress = nullptr;
  void* moved_progress_context = nullptr;
};

struct tagOutputRequest;
// Progress of a develop to file: (slot, done, total, context); negative stops.
using OutputProgress = int (*)(int slot, int done, int total, void* context);
// Runs on the worker thread once a develop to file ended with `result` set.
using OutputDone = void (*)(void* context, tagOutputRequest* request);

constexpr int kOutputSucceeded = 200;
constexpr int kOutputFailed = -200;

struct tagOutputRequest {
  int slot = 0;
  OutputDone done = nullptr;
  void* done_context = nullptr;
  OutputProgress progress = nullptr;
  void* progress_context = nullptr;
  int result = 0;
};

struct tagConversionJob;
// Runs on the conversion worker once the job's conversion ended; the job passes to the callee.
using ConversionDone = void (*)(void* context, tagConversionJob* job);

struct tagConversionJob {
  std::wstring source;
  std::wstring dng_path;  // the converted file, empty when none was made
  ConversionDone done = nullptr;
  void* done_context = nullptr;
};

}  // namespace kdrk
