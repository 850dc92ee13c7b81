// SPDX-License-Identifier: GPL-3.0-or-later
// Colour values computed by Little CMS's command-line calculator, which tests compare
// their conversions with.
#pragma once

#include <string>
#include <vector>

namespace kelvo::test {

// Runs the calculator from `input` to `output` (profile paths, or built-ins such as
// "*sRGB" and "*Lab") with the intent (0 perceptual, 1 relative colorimetric), one
// line of input values per colour. Answers the output values of each colour in the
// calculator's units (0-255 for 8-bit RGB and grey, 0-100 for CMYK, L*a*b* for Lab).
// A missing calculator or a failed run fails the calling test and answers nothing.
std::vector<std::vector<double>> ReferenceColours(const std::string& input, const std::string& output,
                                                  const std::vector<std::vector<double>>& colours, int intent = 0);

}  // namespace kelvo::test
