// SPDX-License-Identifier: GPL-3.0-or-later
// The developer's driver of the filter engine (not shipped): a chain given as text or stored
// under a registry key, run by a filter queue over files as the batch dialog runs it. Tests
// and benchmarks use it as their harness.
//
// Chain text: elements separated by "|", each its UID followed by name=value settings; a value
// of digits (with a sign) is an integer, one with a "." a float, anything else a string:
//   Size PSNoCropWidth=1920 PSNoCropHeight=1920 | Format PFPalette=90 PFJpegQuality=85
#pragma once

#include <string>
#include <vector>

class CFilterQueue;

struct FilterRunResult {
  std::vector<int> saveResults;  // per file: 0 failed, 1 written, 2 nothing to do, 3 cancelled
  int pendingMovesCommitted = 1;
  bool chainValid = true;        // every element of the text was made
};

// Replaces the queue's chain with the one the text describes; false when a UID names no
// kind or a setting cannot be read (the chain then holds what could be made).
bool LoadChainText(CFilterQueue& queue, const std::wstring& text);

// Runs the queue's chain over the files, one after the other, with the worker started: each
// file is selected, its result saved, the counters advanced and the file removed; the worker
// is stopped at the end, which moves results written under temporary names.
FilterRunResult RunChainOverFiles(CFilterQueue& queue, const std::vector<std::wstring>& files);
