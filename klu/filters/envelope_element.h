// SPDX-License-Identifier: GPL-3.0-or-later
// The filter element that puts every page into a frame: a frame picture from the frames folder
// (categories of pictures, each with a "preview_" file beside it), or one of four frames drawn
// here: a postage stamp with perforated edges, a jigsaw puzzle, a film strip with sprocket holes
// and notepaper with punched holes.
#pragma once

#include <string>

#include "kba/kim_puzzle.h"
#include "klu/filters/filter_base.h"

class CFE_Envelope : public CFilterBaseClass {
 public:
  CFE_Envelope();
  ~CFE_Envelope() override;
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  bool WantsBlankTarget() override { return false; }

  // The frame picture's rectangle over a w x h picture (edges included).
  static RECT FrameRect(int w, int h, int frameWidth, int frameHeight, int proportion, int left, int top, int adjust);
  // The frame picture of frame `item` of the category at index `category` of the folder (both
  // counted as the envelope page lists them), or empty.
  static std::wstring FramePath(const std::wstring& folder, int category, int item);

 private:
  HIMAGE FramePicture();
  HIMAGE Stamp(HIMAGE picture);
  HIMAGE Notepaper(HIMAGE picture);
  HIMAGE FilmStrip(HIMAGE picture);
  HIMAGE Puzzle(HIMAGE picture);
  HIMAGE FromFrameFolder(HIMAGE picture);

  HIMAGE frame_ = 0;
  std::wstring framePath_;
  int frameTransform_ = 0;
  puzzleRandCell* puzzleCells_ = nullptr;
  int puzzleMissing_ = -1;
  int puzzlePieces_ = -1;
};
