// SPDX-License-Identifier: GPL-3.0-or-later
// GPS positions as plane coordinates of the S-JTSK national grid (the Krovak projection,
// EPSG:5514 without the axis reversal): WGS 84 to geocentric coordinates, a seven-parameter
// Helmert transformation to the S-JTSK datum on the Bessel 1841 ellipsoid, and the projection.
// Positions far outside the grid's territory give numbers without meaning.
#pragma once

#include "kba/export.h"

// Degrees (south and west negative) and the ellipsoidal height in metres to X and Y in metres,
// both positive on the grid's territory; answers 1.
extern "C" KBA_API int KbaWgs84ToSjtsk(double latitude, double longitude, double height, double* x, double* y);
// Geocentric coordinates on the S-JTSK datum to Bessel latitude and longitude (radians) and
// height (metres).
extern "C" KBA_API void KbaGeocentricToBessel(double x, double y, double z, double* latitude, double* longitude,
                                              double* height);
// Bessel latitude and longitude (radians, east of Greenwich) to grid X and Y.
extern "C" KBA_API void KbaKrovakProjection(double latitude, double longitude, double* x, double* y);
