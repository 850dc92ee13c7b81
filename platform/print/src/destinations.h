// SPDX-License-Identifier: GPL-3.0-or-later
// The printers the suite sees (fake ones for tests, else CUPS destinations) and the page a
// printer's settings give: the sheet and its printable area in device pixels.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/print/printers.h"

namespace kp::print {

// Whether fake printers stand in for CUPS now.
bool UsingFakeDestinations();
// Hands a job to the fake list's record.
void RecordFakeJob(FakeJob job);

// The printer's paper for a DEVMODEW paper code (DMPAPER_*), or none.
const Media* MediaForPaper(const Destination& destination, SHORT paper);
// The code of the printer's paper at `index`.
SHORT PaperCode(const Destination& destination, size_t index);

// A paper's name as a person reads it: "A4 210x297mm", "Letter 8.5x11in borderless".
std::string PaperDisplayName(const Media& media);

// The printer's default settings.
DEVMODEW DefaultDevMode(const Destination& destination);
// The defaults changed by the fields `input` sets; none when it names a paper the printer lacks
// or an orientation that is neither portrait nor landscape.
std::optional<DEVMODEW> MergeDevMode(const Destination& destination, const DEVMODEW& input);

// A printer page in device pixels: the whole sheet as the settings turn it, and the printable
// area's offset and size on it.
struct PageGeometry {
  int x_dpi = 300;
  int y_dpi = 300;
  int width = 0;
  int height = 0;
  int offset_x = 0;
  int offset_y = 0;
  int printable_width = 0;
  int printable_height = 0;
  bool landscape = false;
  std::string media;    // the paper's PWG name
  int media_width = 0;  // portrait, hundredths of a millimetre
  int media_length = 0;
};
std::optional<PageGeometry> GeometryFor(const Destination& destination, const DEVMODEW& devmode);

}  // namespace kp::print
