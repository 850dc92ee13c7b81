// SPDX-License-Identifier: GPL-3.0-or-later
// The record every page of the anaglyph wizard reads and writes: the two views of a stereo pair
// with their small previews and working copies, the points matched between them, the alignment
// of the right view onto the left one and the output settings; and the loading of a view from a
// pair of photos, a side-by-side stereo file or a multi-picture file.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "platform/win/types.h"

constexpr int kAnaglyphPointCount = 12;

// Which part of its file a view is.
enum AnaglyphSplitMode : int32_t {
  kSplitWhole = 0,        // the whole picture (a pair of ordinary photos)
  kSplitLeftHalf = 1,     // the left half of a side-by-side picture
  kSplitRightHalf = 2,    // the right half
  kSplitFirstPicture = 3, // the first picture of a multi-picture file
  kSplitSecondPicture = 4 // its second picture
};

// Colour methods of the anaglyph (formulas with the composition).
enum AnaglyphType : int32_t { kAnaglyphGrey = 0, kAnaglyphColour = 1, kAnaglyphHalfColour = 2, kAnaglyphOptimised = 3 };

// The picture at 24 bits (the argument is deleted when a copy is made), or 0.
HIMAGE To24Bits(HIMAGE picture);
// The factor that brings a picture larger than 500 pixels on a side to 400 on its longer side;
// 1 for smaller ones.
float ReductionFactor(int width, int height);
// The preview and working copy of a 24-bit picture, which they take over: below a factor of 0.9
// the preview reduced by it and the working copy twice that (below 0.5) or the picture itself;
// else the picture as preview and a copy of it. False, both 0 and the picture gone, when one
// cannot be made.
bool MakeViewCopies(HIMAGE full, float factor, HIMAGE* preview, HIMAGE* work);

struct AnaglyphImage {
  wchar_t path[MAX_PATH];
  HIMAGE preview;  // owned, 24 bits: the view reduced for the point pages and the alignment
  HIMAGE work;     // owned, 24 bits: the working copy of the anaglyph preview
  float previewFactor;  // preview width over full width, the same for both views
  int32_t previewWidth, previewHeight;
  int32_t matchRadius;  // half size of the search square of a point set by hand, preview pixels
  float points[kAnaglyphPointCount][2];  // preview pixels of this view, top-down
  int32_t pointCount;
  int32_t splitMode;

  // Loads `path` into `preview` and `work`, with the given factor when there is one. The images
  // held before stay when the load fails. FALSE on failure.
  BOOL Load(const float* givenFactor = nullptr);
  // Copies up to 12 points in; copies the points out and answers their count.
  void SetPoints(const float (*source)[2], int count);
  int GetPoints(float (*target)[2]) const;
  // Takes the other view's path, image handles (shared, not copied), factor, preview size,
  // points and split mode.
  void CopyFrom(const AnaglyphImage& other);
  void FreeImages();
};

struct AnaglyphData {
  AnaglyphImage left, right;  // the right view is moved and rotated onto the left one
  HIMAGE result;              // the full-size anaglyph, owned until handed over
  int32_t anaglyphType;
  int32_t redChannelValue;  // percent of the left red in the optimised type's red, 30..100
  int32_t cropToCommonArea;
  float dx, dy;   // the right view's top-left corner from the left view's, left preview pixels
  float angle;    // degrees the right view is turned
  float angleThreshold;  // a turn of at most this many degrees either way is not applied
  float maxAngle;        // the largest turn estimated from the points, either way
  float rotationStep;    // degrees per press of a rotate button
  float horizontalStep, verticalStep;  // preview pixels per press of a move button

  void Init();
  void FreeImages();
  // Two separate photos: the first is the left view. Answers the second load's result.
  BOOL LoadPair(const wchar_t* first, const wchar_t* second);
  // One file holding both views: a multi-picture file's first and second picture are the left
  // and right view; a side-by-side file holds the right eye's picture in its left half.
  BOOL LoadStereoFile(const wchar_t* path, BOOL multiPicture);
  void SwapImages();
};

// The view's part of a loaded picture by its split mode. Takes the picture; answers the view's
// picture (the loaded one or a new one, the loaded one then deleted) or 0.
HIMAGE SplitStereoImage(HIMAGE picture, const AnaglyphImage& view);
// The view at full size and 24 bits for the final anaglyph (the caller owns it), or 0.
HIMAGE LoadFullImage(const AnaglyphImage& view);
