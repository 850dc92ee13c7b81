// SPDX-License-Identifier: GPL-3.0-or-later
// The 35-mm-equivalent focal length of a panorama's photos, decided from the camera facts the
// image list read, and the five most recently used cameras with their crop factors, kept under
// the application's settings root ("Cameras\Recent1" .. "Cameras\Recent5", the newest first).
#pragma once

#include "klu/wizards/panorama/panorama_data.h"

constexpr int kRecentCameraCount = 5;
constexpr int kDefaultCropFactor = 160;  // crop factors are kept times 100

// A stored 35-mm value wins; otherwise a focal length of a remembered camera is multiplied by
// its crop factor; otherwise focal35 becomes 0 (the stitching run searches it).
void DetermineFocalLength(CPanoramaData* project);
// focal35 = the focal length times the crop factor, limited to 10..5000; nothing with factor 0.
void CalcFocal35(CPanoramaData* project);
// Reads up to five entries (maker, model, crop factor) and answers how many there are.
int LoadRecentCameras(CPanoramaData* project, sCameraInfo* entries);
// Puts the project's camera at the head of the list and writes the list back.
void SaveRecentCamera(CPanoramaData* project);
// 160 gives "1.6", 865 gives "8.65"; text has room for 32 characters.
void FormatCropFactor(int value, wchar_t* text);
// The decimal text times 100, rounded; 0 for a text that is not a number.
int ParseCropFactor(const wchar_t* text);
