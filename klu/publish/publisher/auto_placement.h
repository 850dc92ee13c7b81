// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic placement of the chosen photos: frame after frame in the order of the list,
// each as it is or turned to its frame's orientation, with pages added when the frames run out,
// while a progress window counts the photos and may be cancelled between them.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

class CPublishDocument;
class CPublishProgress;
class CPublishTemplate;

// How the photos are placed.
enum PlaceMethod { kPlaceAsTheyAre = 0, kPlaceTurnedToFrames = 1, kPlaceNothing = 2 };
// How a photo fills its frame, as the page offers it.
enum PlaceFitting { kFittingTrim = 0, kFittingFit = 1, kFittingStretch = 2 };

// The model's fit mode of a fitting: trim 2, fit 1, stretch 0.
int FitModeOfFitting(int fitting);
// The fitting a template asks for ("DefTrim" of its description: "Trim", "Fit" or "Stretch",
// in any case); -1 for any other value.
int FittingOfDefTrim(const std::wstring& value);
int TemplateDefaultFitting(const CPublishTemplate& chosen);

// The orientation code for the photo in the frame: 1 (a quarter turn) when the method turns
// photos and the photo's landscape state (width at least height) differs from the frame's,
// else 0; a photo whose size cannot be read is not turned.
int PlacementOrientation(const CPublishDocument& model, int frame, const wchar_t* path, int method);

// Places every photo into the frame of its index (its index is the frame's value too), adding a
// page made from the last template page whenever the frames run out; after each photo the
// waiting messages go through and the progress window's cancel flag is read. TRUE when every
// photo went in (then the headers and footers are filled and page 1 is prepared for showing);
// FALSE when a placement failed or the user cancelled, keeping the pages and photos so far.
BOOL PlacePhotos(CPublishDocument& model, const std::vector<std::wstring>& paths, int method, int fitMode,
                 CPublishProgress& progress);
