// SPDX-License-Identifier: GPL-3.0-or-later
// Finds the JPEG streams stored inside any file (documents, archives without compression,
// memory dumps) by following the marker structure from start of image to end of image, and
// copies every complete one into a numbered JPEG file.
#pragma once

#include <string>

#include "klu/acquire/pdf/acquire_progress.h"

constexpr int kAcquireCannotOpenSource = -997;
constexpr int kAcquireCannotWrite = -995;

// targetFolder ends in a separator; files are named <folder><source name>.NNNN.jpg from 0001.
// Without keepWholeCopies a stream that is the whole source is not kept. The number of files
// written, or an error above (-995 also when files were kept before a write failed).
int ExtractJPEGStreams(const std::wstring& source, const std::wstring& targetFolder, bool keepWholeCopies,
                       const AcquireProgress& progress);
