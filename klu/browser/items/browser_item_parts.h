// SPDX-License-Identifier: GPL-3.0-or-later
// The parts a browser cell is made of: rectangles in cell coordinates, each with a kind and a
// parameter, kept in drawing order.
#pragma once

#include <cstdint>
#include <list>

namespace klu::browser {

enum BrowserPartKind : int32_t {
  kPartNone = 0,
  kPartBackground = 1,
  kPartFocusRect = 2,
  kPartTextMark = 3,
  kPartCameraMark = 4,
  kPartVoiceNoteMark = 5,
  kPartTwoStateMark = 6,
  kPartKeywordsMark = 7,
  kPartBackupMark = 8,
  kPartSignatureMark = 9,
  kPartFileTypeIcon = 10,
  kPartRating = 11,
  kPartColorLabel = 12,
  kPartGpsMark = 13,
  kPartLabel = 14,
  kPartPicture = 15,
  kPartInfoText = 16,
  kPartColumnValue = 17,
  kPartSeparator = 18,
};

// Parameter bits of the text parts (label, information text, column value).
constexpr uint32_t kTextAlignMask = 0x3;
constexpr uint32_t kTextAlignLeft = 1;
constexpr uint32_t kTextAlignCentre = 2;
constexpr uint32_t kTextAlignRight = 3;
constexpr uint32_t kTextHighlightWhenSelected = 0x80000000u;
// Parameter bits of the picture part.
constexpr uint32_t kPictureIconOnly = 0x10;
constexpr uint32_t kPictureFramedGlow = 0x20;
constexpr uint32_t kPictureAlignBottom = 0x40;
constexpr uint32_t kPictureOverlayAtPart = 0x80;
constexpr uint32_t kPictureFileFrame = 0x200;
// Parameter bit of the background: tint also cells that are neither selected nor hot.
constexpr uint32_t kBackgroundAlwaysTinted = 0x100;

// Every metadata mark is one cell of the overlay strip.
constexpr int32_t kMarkSize = 14;

// The browser commands a double click on a mark sends; the GPS mark sends the viewer's command
// or the positions command as the GPS viewer option says.
struct MarkCommand {
  int32_t kind;
  uint32_t command;
};
inline constexpr MarkCommand kMarkCommands[] = {
    {kPartCameraMark, 10041},    {kPartVoiceNoteMark, 10071}, {kPartKeywordsMark, 10025},
    {kPartBackupMark, 10039},    {kPartSignatureMark, 10098}, {kPartTextMark, 10027},
    {kPartRating, 10027},        {kPartColorLabel, 10027},
};
constexpr uint32_t kGpsViewerCommand = 10440;
constexpr uint32_t kGpsPositionsCommand = 10439;
// A plain middle click on an entry: the slide show of every kind of file, posted.
constexpr uint32_t kMiddleClickCommand = 10101;

struct BrowserItemPart {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t kind = kPartNone;
  uint32_t parameter = 0;
  // The information text's folder data slot, or a details column index; else 0.
  uintptr_t data = 0;

  bool Contains(int32_t px, int32_t py) const {
    return px >= x && px <= x + width - 1 && py >= y && py <= y + height - 1;
  }
};

using BrowserItemPartList = std::list<BrowserItemPart>;

}  // namespace klu::browser
