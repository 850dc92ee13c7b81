// SPDX-License-Identifier: GPL-3.0-or-later
// ImageMagick's colour histogram of a picture ("convert <png> ... -format %c histogram:info:-")
// read into counts keyed "#RRGGBB".
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

// The arguments after the program's name that print the histogram of `png`, or of the part of
// it given as "WxH+X+Y", at 8 bits a channel.
inline std::vector<std::string> HistogramArguments(const std::string& png, const std::string& crop = {}) {
  std::vector<std::string> args{png};
  if (!crop.empty()) args.insert(args.end(), {"-crop", crop, "+repage"});
  args.insert(args.end(), {"-depth", "8", "-format", "%c", "histogram:info:-"});
  return args;
}

inline std::map<std::string, long> HistogramCounts(const std::string& output) {
  std::map<std::string, long> counts;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) counts[line.substr(hash, 7)] += std::stol(line);
  }
  return counts;
}
