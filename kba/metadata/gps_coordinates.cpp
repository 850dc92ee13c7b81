// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/gps_coordinates.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "kba/metadata/xmp_packet.h"

namespace {

// Converts GPS positions between decimal degrees, fractions of degrees, minutes and seconds, and
// XMP text. Fractions are first folded into one decimal value by DecimalOf, which normalising,
// signing and XMP output all start from. Where a value is split into degrees and smaller parts
// again, it is mostly done on a whole count of small steps, so that rounding carries upwards. XMP
// input keeps each part as its own fraction instead. The functions share no state.
constexpr int64_t kMicrosecondsPerSecond = 1000000;
// Beyond this many degrees a value is no angle; it is limited so that its microseconds fit.
constexpr double kLargestDegrees = 1e9;

// A zero denominator counts as 0, so an unfilled part adds nothing instead of giving infinity or
// NaN.
double Part(uint32_t numerator, uint32_t denominator) {
  return denominator == 0 ? 0.0 : static_cast<double>(numerator) / denominator;
}

double DecimalOf(const GPSCoordinate& c) {
  return Part(c.degrees_numerator, c.degrees_denominator) +
         (Part(c.minutes_numerator, c.minutes_denominator) + Part(c.seconds_numerator, c.seconds_denominator) / 60.0) /
             60.0;
}

// Caps only the upper end, so callers must pass no negative value. Normalising needs it because
// large minutes carried into degrees can pass 32 bits.
uint32_t Limited(int64_t value) { return static_cast<uint32_t>(std::min<int64_t>(value, UINT32_MAX)); }

bool IsReference(char letter) { return letter == 'N' || letter == 'S' || letter == 'E' || letter == 'W'; }

struct Rational {
  uint32_t numerator;
  uint32_t denominator;
};

// An unsigned decimal number ("51", "51.25") as a rational that fits 32 bits, fraction digits
// dropped from the end while it would not.
std::optional<Rational> DecimalRational(std::string_view text) {
  int64_t numerator = 0;
  int64_t denominator = 1;
  if (text.empty() || text.front() == '-' || text.find('/') != std::string_view::npos ||
      !KimXMPParseRational(text, numerator, denominator))
    return std::nullopt;
  // With 12345678901 over 1000000000, one pass gives 1234567890 over 100000000, which fits; the
  // digit is cut, not rounded. A whole number that is too large has no digits to drop and is
  // refused below.
  for (; numerator > UINT32_MAX && denominator > 1; denominator /= 10) numerator /= 10;
  if (numerator > UINT32_MAX) return std::nullopt;
  return Rational{static_cast<uint32_t>(numerator), static_cast<uint32_t>(denominator)};
}

std::string DecimalText(double value, int decimals) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string text(buffer, result.ptr);
  // Zeros are stripped only behind a decimal point; otherwise "100" written with no decimals would
  // shrink to "1".
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

}  // namespace

// The value 1 or a letter S or W in either case makes the sum negative; anything else leaves it
// positive. 48, 51, 30 with 'S' gives about -48.858333.
double GPSCoordinateToDegree(double degrees, double minutes, double seconds, int hemisphere) {
  const double value = degrees + (minutes + seconds / 60.0) / 60.0;
  const bool negative = hemisphere == 1 || hemisphere == 'S' || hemisphere == 'W' || hemisphere == 's' || hemisphere == 'w';
  return negative ? -value : value;
}

double GPSCoordinateToDegree(const GPSCoordinate* coordinate) {
  if (!coordinate) return 0.0;
  const double value = DecimalOf(*coordinate);
  return GPSCoordinateToDegree(value, 0.0, 0.0, static_cast<int>(coordinate->reference));
}

void DegreeToGPSCoordinate(double value, int axis, double* degrees, double* minutes, double* seconds, char* hemisphere) {
  if (!std::isfinite(value)) value = 0.0;
  const double magnitude = std::min(std::fabs(value), kLargestDegrees);
  // Rounding once to whole microseconds of arc, before splitting, keeps minutes and seconds below
  // 60. The cap above holds this product to 3.6e18, within int64_t. 51.5 degrees becomes
  // 185400000000, split into 51, 30 and 0.
  const int64_t total = std::llround(magnitude * 3600.0 * kMicrosecondsPerSecond);
  const int64_t per_minute = 60 * kMicrosecondsPerSecond;
  const int64_t per_degree = 60 * per_minute;
  if (degrees) *degrees = static_cast<double>(total / per_degree);
  if (minutes) *minutes = static_cast<double>(total % per_degree / per_minute);
  if (seconds) *seconds = static_cast<double>(total % per_minute) / kMicrosecondsPerSecond;
  // A negative value that rounds to zero gets 'N' or 'E', so no zero is marked south or west.
  const bool negative = value < 0 && total != 0;
  if (hemisphere) *hemisphere = axis == 0 ? (negative ? 'S' : 'N') : (negative ? 'W' : 'E');
}

// Form 0 gives degrees, minutes and seconds, form 1 degrees and decimal minutes; another form or
// null returns 0 and changes nothing. The reference is left as it was. 48 degrees 51.5 minutes
// becomes 48/1, 51/1, 30000/1000 in form 0 and 48/1, 5150000/100000, 0/1 in form 1.
int KimNormalizeGPSCoordinate(GPSCoordinate* coordinate, int form) {
  if (!coordinate || (form != 0 && form != 1)) return 0;
  const double value = DecimalOf(*coordinate);
  // The smallest step of the form: thousandths of a second, or hundred-thousandths of a minute.
  const int64_t steps_per_minute = form == 0 ? 60000 : 100000;
  const int64_t steps_per_degree = 60 * steps_per_minute;
  const int64_t total = std::llround(value * static_cast<double>(steps_per_degree));
  coordinate->degrees_numerator = Limited(total / steps_per_degree);
  coordinate->degrees_denominator = 1;
  const int64_t rest = total % steps_per_degree;
  if (form == 0) {
    coordinate->minutes_numerator = static_cast<uint32_t>(rest / steps_per_minute);
    coordinate->minutes_denominator = 1;
    coordinate->seconds_numerator = static_cast<uint32_t>(rest % steps_per_minute);
    coordinate->seconds_denominator = 1000;
  } else {
    coordinate->minutes_numerator = static_cast<uint32_t>(rest);
    coordinate->minutes_denominator = 100000;
    coordinate->seconds_numerator = 0;
    coordinate->seconds_denominator = 1;
  }
  return 1;
}

bool KimGPSCoordinateFromXmp(std::string_view text, GPSCoordinate& coordinate) {
  if (text.size() < 3 || !IsReference(text.back())) return false;
  const char reference = text.back();
  text.remove_suffix(1);
  const size_t first = text.find(',');
  if (first == std::string_view::npos) return false;
  const size_t second = text.find(',', first + 1);
  const auto degrees = DecimalRational(text.substr(0, first));
  const auto minutes = DecimalRational(text.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
  const auto seconds =
      second == std::string_view::npos ? std::optional<Rational>(Rational{0, 1}) : DecimalRational(text.substr(second + 1));
  // The output is assigned only after every part has parsed, so a refused text leaves the caller's
  // coordinate untouched.
  if (!degrees || !minutes || !seconds) return false;
  coordinate = {degrees->numerator, degrees->denominator, minutes->numerator, minutes->denominator,
                seconds->numerator, seconds->denominator, static_cast<uint32_t>(reference)};
  return true;
}

std::string KimGPSCoordinateToXmp(const GPSCoordinate& coordinate) {
  const auto reference = static_cast<char>(coordinate.reference);
  // The range is tested on the full number because the cast keeps only its low byte: 0x14E would
  // otherwise pass as 'N'.
  if (coordinate.reference > 0x7F || !IsReference(reference)) return {};
  const double value = DecimalOf(coordinate);
  const double whole = std::floor(value);
  return DecimalText(whole, 0) + "," + DecimalText((value - whole) * 60.0, 8) + reference;
}
