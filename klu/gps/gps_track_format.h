// SPDX-License-Identifier: GPL-3.0-or-later
// What the track file readers share: number and time fields, coordinates, the line reader, and
// the readers of each format.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "klu/gps/gps_track.h"

namespace gps_track {

// A number as the C library's "%lf" reads it, locale-independent: leading white space skipped;
// the text advances past it. False (text unchanged) when none stands there or it is not finite.
bool ReadNumber(std::string_view& text, double& value);
// An integer as "%d" reads it, within the range of int.
bool ReadInteger(std::string_view& text, int& value);
// An optional '-', digits and optionally '.' or ',' with more digits; 0 when the text starts
// with neither a digit nor '-'.
double ParseTrackNumber(std::string_view text);

// The local file time of a UTC date and time under the time-zone rules for that date; false for
// a date or time that does not exist.
bool UtcToLocalTime(int year, int month, int day, int hour, int minute, int second, int milliseconds, FILETIME& time);
// A UTC file time count as local time; false when out of the file time range.
bool UtcTicksToLocalTime(double ticks, FILETIME& time);
// The same date and time, taken as local already.
bool LocalTime(int year, int month, int day, int hour, int minute, int second, FILETIME& time);

// Sets both coordinates from signed decimal degrees; false (point unchanged) when either is not
// a position on the earth.
bool SetPosition(GPSTrackPoint& point, double latitude, double longitude);
// Whole degrees and decimal minutes as a coordinate with the letter.
GPSCoordinate MinutesToTrackCoordinate(double degrees, double minutes, char letter);

// Lines of at most 1022 bytes without their line ends; a longer line comes in pieces.
class LineReader {
 public:
  explicit LineReader(std::FILE* file) : file_(file) {}
  bool Next(std::string& line);

 private:
  std::FILE* file_;
};

bool StartsWith(std::string_view text, std::string_view prefix);

void ReadTrackNMEA(std::FILE* file, CGPSTrackList& list);
void ReadTrackOziPLT(std::FILE* file, CGPSTrackList& list);
void ReadTrackPCX5(std::FILE* file, CGPSTrackList& list);
void ReadTrackServiceCSV(std::FILE* file, CGPSTrackList& list);
void ReadTrackWgs84CSV(std::FILE* file, CGPSTrackList& list);
void ReadTrackLoggerCSV(std::FILE* file, CGPSTrackList& list);
void ReadTrackGPX(std::FILE* file, CGPSTrackList& list);
void ReadTrackCMap(std::FILE* file, CGPSTrackList& list);

}  // namespace gps_track
