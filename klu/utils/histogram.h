// SPDX-License-Identifier: GPL-3.0-or-later
// The tonal histogram of an image: luminance, red, green and blue counts of 256 levels,
// optionally only where a mask is set, with statistics over one table and the guide lines of
// the curves editor.
#pragma once

#include <cstdint>

#include "kba/histogram_data.h"
#include "kba/kim.h"
#include "platform/win/types.h"

class CTIEDocument;

// Counts the image into the four tables (which the caller clears first). A null image sets
// the tables to zero and leaves the count alone. Without a mask the count is width x height;
// with one it is the number of pixels whose mask byte is 128 or more.
void ComputeHistogram(const QIMAGE* image, const QIMAGE* mask, double* luminance, double* red, double* green,
                      double* blue, int* pixelCount);
void ComputeHistogram(HIMAGE image, HIMAGE mask, double* luminance, double* red, double* green, double* blue,
                      int* pixelCount);
// Clears the record and counts the views into it (the mask view may be null).
void FillHistogramDataFromViews(const QIMAGE* image, const QIMAGE* mask, SHistogramData* data);
// Clears the record and counts the image (a null image gives an all-zero record).
void FillHistogramData(HIMAGE image, HIMAGE mask, SHistogramData* data);
// Clears the record and lets the layered document count its blended image into it (with the
// grey flag for a grey document); a null document, or one that cannot count now, leaves it
// cleared.
void FillHistogramDataFromDocument(CTIEDocument* document, SHistogramData* data);

// TRUE when luminance levels 250 to 255 hold more than 1.5 percent of the pixels.
BOOL IsOverexposed(const SHistogramData& data);

// Statistics over one table of 256 levels; a null table answers as each says.
double HistogramMaximum(const double* table);
void HistogramToCumulativePercent(double* table, int total);
double HistogramMean(const double* table, int count);
double HistogramStdDev(const double* table, double mean, int count);
int HistogramMedian(const double* cumulativePercent);
int HistogramLevelCount(const double* table);
double HistogramScaleStep(const double* table, double step);

// Guide lines of the curves editor: single pixels `spacing` apart, or dashes with the DC's pen.
void DrawDottedLine(HDC dc, const POINT& from, const POINT& to, int spacing, COLORREF color);
void DrawDashedLine(HDC dc, const POINT& from, const POINT& to, unsigned dash, unsigned gap);
