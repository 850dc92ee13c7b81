// SPDX-License-Identifier: GPL-3.0-or-later
// The paper and the printer's marks drawn before a page's objects: on screen the surroundings
// of the sheet, the page with its drop shadow, colour and frame; on any output the optional
// registration targets, crop marks, grey and colour control strip with the plate's name, page
// text with page number, and the date. Measures are millimetres through the mapper.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/win/types.h"
#include "vexport/view/mapper.h"
#include "vexport/view/output_device.h"

namespace vexport {
class CColor;
class CKWDoc;
}  // namespace vexport

namespace vexport::view {

class CViewMarks;

// What the painter keeps of the marks to draw; `text` is the painter's own copy or null.
struct tagMARKSETTINGS {
  int32_t registration;
  int32_t crop;
  int32_t paper_frame;
  int32_t page_text;
  char* text;
  int32_t page_number;
  int32_t page_count;
  int32_t date;
  int32_t colour_bar;
};

// The page text a rendering passes on to the marks.
struct tagPAGETEXT {
  const char* text;
  int32_t page_count;
  int32_t page_number;
};

// The flag bits of the marks of a rendering.
constexpr uint32_t kMarkPaperFrame = 0x10;
constexpr uint32_t kMarkRegistration = 0x20;
constexpr uint32_t kMarkCrop = 0x40;
constexpr uint32_t kMarkPageText = 0x80;
constexpr uint32_t kMarkDate = 0x100;
constexpr uint32_t kMarkColourBar = 0x2000;

// The flag bits the settings record stands for.
uint32_t MarkFlagsOf(const tagMARKSETTINGS& settings);

// The date as the marks write it: day/month/year, hour:minute, without leading zeros.
std::string FormatMarkDate(const std::tm& when);

// What the marks need besides the DC: the mapper, the paper colour, the device kind and plate,
// the flags, the page text, the grid drawer of a screen view and the moment the date shows.
struct MarkJob {
  const CScrMapper* mapper;
  const CColor* paper;
  DeviceType type;
  uint32_t flags;
  tagPAGETEXT text;
  CViewMarks* grid;
  HRGN grid_region;
  std::tm when;
};

// Every mark the job asks for, drawn straight into the DC.
void DrawMarks(HDC dc, const MarkJob& job);

// The paper and the marks of the settings into the device's buffer under its lock, clipped to
// the region (when given); a screen device's buffer is cleared to white first and its marks
// draw the grid on the paper.
void DrawPaper(CDestDevice* device, HRGN region, const CColor* paper, const tagMARKSETTINGS* settings,
               CViewMarks* marks);

// The document's paper and the marks of the flags straight into the DC, after selecting `first`
// into it when given; 0.
int32_t DrawPageMarks(CKWDoc* document, HDC dc, const CScrMapper* mapper, HGDIOBJ first, const CColor* paper,
                      const DeviceType* type, uint32_t flags, const tagPAGETEXT* text);

}  // namespace vexport::view
