#include "sim/decimal.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kMaxDigits = 9;  // every float reads back from 9 significant digits

struct Decimal {
  long long digits = 0;  // without trailing zeros
  int count = 0;         // how many digits
  int exponent = 0;      // of the first digit
};

bool readsBack(long long digits, int scale, float value) {
  char text[40];
  std::snprintf(text, sizeof text, "%llde%d", digits, scale);
  return std::strtof(text, nullptr) == value;
}

Decimal normalised(long long digits, int scale) {
  Decimal d;
  while (digits % 10 == 0) {
    digits /= 10;
    ++scale;
  }
  d.digits = digits;
  for (long long rest = digits; rest > 0; rest /= 10) ++d.count;
  d.exponent = scale + d.count - 1;
  return d;
}

// The fewest digits that read back; of those, the ones nearest the value. Next to a power
// of two the float's interval is narrower below it than above, so the nearest decimal of
// a length can miss it while its neighbour across the value is inside.
Decimal shortest(float magnitude) {
  for (int count = 1;; ++count) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", count - 1, static_cast<double>(magnitude));
    const char* e = std::strchr(text, 'e');
    long long digits = 0;
    for (const char* c = text; c < e; ++c)
      if (*c != '.') digits = digits * 10 + (*c - '0');
    const int scale = std::atoi(e + 1) - (count - 1);
    if (readsBack(digits, scale, magnitude) || count == kMaxDigits) return normalised(digits, scale);
    const long long across = std::strtod(text, nullptr) > magnitude ? digits - 1 : digits + 1;
    if (across > 0 && readsBack(across, scale, magnitude)) return normalised(across, scale);
  }
}

char* put(char* out, const char* text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return out + n;
}

}  // namespace

char* writeShortest(char* out, float value) {
  if (std::signbit(value)) *out++ = '-';
  const float magnitude = std::fabs(value);
  if (std::isnan(value)) return put(out, "nan");
  if (std::isinf(value)) return put(out, "inf");
  if (magnitude == 0) return put(out, "0");

  const Decimal d = shortest(magnitude);
  char digits[kMaxDigits + 2];
  std::snprintf(digits, sizeof digits, "%lld", d.digits);

  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
  const int scientificLength = d.count + (d.count > 1 ? 1 : 0) + static_cast<int>(std::strlen(exponent));
  const int plainLength = d.exponent >= d.count - 1 ? d.exponent + 1
                          : d.exponent >= 0        ? d.count + 1
                                                   : d.count + 1 - d.exponent;
  if (scientificLength < plainLength) {
    *out++ = digits[0];
    if (d.count > 1) {
      *out++ = '.';
      out = put(out, digits + 1);
    }
    return put(out, exponent);
  }
  // A plain whole number longer than its shortest digits is written exactly: of the
  // decimals of that length it is the nearest.
  if (d.exponent >= d.count - 1) {
    char whole[48];
    std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude));
    return put(out, whole);
  }
  if (d.exponent >= 0) {
    std::memcpy(out, digits, d.exponent + 1);
    out += d.exponent + 1;
    *out++ = '.';
    return put(out, digits + d.exponent + 1);
  }
  out = put(out, "0.");
  for (int i = -1; i > d.exponent; --i) *out++ = '0';
  return put(out, digits);
}

bool readFloat(const char* first, const char* last, float& value) {
  const std::string word(first, last);
  const char* text = word.c_str();
  const char* body = text[0] == '-' ? text + 1 : text;
  // strtof would also take blanks, a plus and hexadecimal.
  if (!(std::isdigit(static_cast<unsigned char>(body[0])) || body[0] == '.' ||
        std::isalpha(static_cast<unsigned char>(body[0]))) ||
      word.find_first_of("xX") != std::string::npos)
    return false;
  errno = 0;
  char* end = nullptr;
  const float read = std::strtof(text, &end);
  if (end != text + word.size() || end == text || errno == ERANGE) return false;
  value = read;
  return true;
}
