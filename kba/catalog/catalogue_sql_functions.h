// SPDX-License-Identifier: GPL-3.0-or-later
// What the catalogue registers on each of its connections besides the tokenizers: the name
// collation "klu_coll_lwcsicmp_num", the rank of a full-text result "klu_rank" and the distance
// of a photo from a point "klu_gpscalcdist".
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>

// The radius of the sphere on which distances are measured, in metres.
inline constexpr double kKluEarthRadius = 6372000.0;

// The haversine distance in metres of two points given in radians; below 1 m it is 0.
double KluGpsDistance(double longitude1, double latitude1, double longitude2, double latitude2);

// The rank of a full-text row from its matchinfo() blob: the hits of every phrase in every
// column of this row, summed. The blob is matchinfo's default one (three values for each
// phrase and column, the first being this row's hits) or its 'pcy' one (this row's hits
// alone, which spares SQLite counting the hits of every row). 0 for a blob too short for its
// own counts.
double KluRankFromMatchInfo(const void* blob, size_t bytes);

// Registers the collation and the two functions; SQLite's result code.
int KluRegisterIndexFunctions(sqlite3* db);
