#include "sim/decimal.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kMaxDigits = 9;  // every float reads back from 9 significant digits

struct Decimal {
  uint32_t digits = 0;  // without trailing zeros
  int count = 0;        // how many digits
  int exponent = 0;     // of the first digit
};

// A whole number of up to 384 bits, enough for every float scaled as shortest() scales
// it: the float's exact value against powers of ten needs no library's long double,
// which a WebAssembly build emulates in software, many times slower.
struct Big {
  std::array<uint32_t, 12> words{};  // lowest first
  int used = 0;
};

Big big(uint64_t value) {
  Big b;
  for (; value != 0; value >>= 32) b.words[b.used++] = static_cast<uint32_t>(value);
  return b;
}

void multiply(Big& b, uint32_t factor) {
  uint64_t carry = 0;
  for (int i = 0; i < b.used; ++i) {
    const uint64_t product = static_cast<uint64_t>(b.words[i]) * factor + carry;
    b.words[i] = static_cast<uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) b.words[b.used++] = static_cast<uint32_t>(carry);
}

void multiplyByPowerOf2(Big& b, int power) {
  for (; power >= 31; power -= 31) multiply(b, 1u << 31);
  multiply(b, 1u << power);
}

void multiplyByPowerOf10(Big& b, int power) {
  constexpr uint32_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                  100000000, 1000000000};
  for (; power >= 9; power -= 9) multiply(b, kPowers[9]);
  multiply(b, kPowers[power]);
}

int compare(const Big& a, const Big& b) {
  if (a.used != b.used) return a.used < b.used ? -1 : 1;
  for (int i = a.used - 1; i >= 0; --i)
    if (a.words[i] != b.words[i]) return a.words[i] < b.words[i] ? -1 : 1;
  return 0;
}

Big sum(const Big& a, const Big& b) {
  Big s;
  uint64_t carry = 0;
  s.used = std::max(a.used, b.used);
  for (int i = 0; i < s.used; ++i) {
    carry += static_cast<uint64_t>(i < a.used ? a.words[i] : 0) + (i < b.used ? b.words[i] : 0);
    s.words[i] = static_cast<uint32_t>(carry);
    carry >>= 32;
  }
  if (carry != 0) s.words[s.used++] = static_cast<uint32_t>(carry);
  return s;
}

void subtract(Big& a, const Big& b) {  // a >= b
  int64_t borrow = 0;
  for (int i = 0; i < a.used; ++i) {
    borrow += static_cast<int64_t>(a.words[i]) - (i < b.used ? b.words[i] : 0);
    a.words[i] = static_cast<uint32_t>(borrow);
    borrow = borrow < 0 ? -1 : 0;
  }
  while (a.used > 0 && a.words[a.used - 1] == 0) --a.used;
}

Decimal normalised(uint32_t digits, int exponent) {
  Decimal d;
  while (digits % 10 == 0) digits /= 10;
  d.digits = digits;
  for (uint32_t rest = digits; rest > 0; rest /= 10) ++d.count;
  d.exponent = exponent;
  return d;
}

// The fewest digits that read back; of those, the ones nearest the value, and of two as
// near the even one. The value is rest / scale in units of its first digit's place, and
// it reads back from anything less than below / scale under it or above / scale over it,
// or exactly that far when its mantissa is even (a tie reads as the even float). Next to
// a power of two the float below is nearer than the one above.
Decimal shortest(float magnitude) {
  uint32_t bits = 0;  // std::bit_cast, which not every standard library has yet
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 23);
  const uint32_t mantissa = biased == 0 ? bits & 0x7fffff : (bits & 0x7fffff) | 0x800000;
  const int power = (biased == 0 ? 1 : biased) - 150;  // magnitude = mantissa * 2^power
  const bool lopsided = mantissa == 0x800000 && biased > 1;
  Big rest = big(mantissa);
  Big scale = big(1);
  Big below = big(1);
  Big above = big(1);
  multiply(rest, lopsided ? 4 : 2);
  multiply(above, lopsided ? 2 : 1);
  if (power >= 0) {
    multiplyByPowerOf2(rest, power);
    multiplyByPowerOf2(below, power);
    multiplyByPowerOf2(above, power);
    multiply(scale, lopsided ? 4 : 2);
  } else {
    multiplyByPowerOf2(scale, (lopsided ? 2 : 1) - power);
  }
  int exponent = static_cast<int>(std::floor(std::log10(static_cast<double>(magnitude))));
  if (exponent >= 0) {
    multiplyByPowerOf10(scale, exponent);
  } else {
    multiplyByPowerOf10(rest, -exponent);
    multiplyByPowerOf10(below, -exponent);
    multiplyByPowerOf10(above, -exponent);
  }
  // The estimate can miss by one next to a power of ten.
  if (compare(rest, scale) < 0) {
    --exponent;
    multiply(rest, 10);
    multiply(below, 10);
    multiply(above, 10);
  } else {
    Big tenScales = scale;
    multiply(tenScales, 10);
    if (compare(rest, tenScales) >= 0) {
      ++exponent;
      scale = tenScales;
    }
  }
  const bool inclusive = mantissa % 2 == 0;
  uint32_t digits = 0;
  for (int count = 1;; ++count) {
    if (count > 1) {
      multiply(rest, 10);
      multiply(below, 10);
      multiply(above, 10);
    }
    uint32_t digit = 0;
    while (compare(rest, scale) >= 0) {
      subtract(rest, scale);
      ++digit;
    }
    digits = digits * 10 + digit;
    const int low = compare(rest, below);
    const int high = compare(sum(rest, above), scale);
    const bool downReadsBack = inclusive ? low <= 0 : low < 0;
    const bool upReadsBack = inclusive ? high >= 0 : high > 0;
    if (!downReadsBack && !upReadsBack && count < kMaxDigits) continue;
    bool up = upReadsBack && !downReadsBack;
    if (downReadsBack == upReadsBack) {
      const int half = compare(sum(rest, rest), scale);
      up = half > 0 || (half == 0 && digit % 2 == 1);
    }
    if (up) ++digits;
    // Rounding up 9s carries into a new first digit: 9.99 becomes 10.0.
    uint32_t whole = 1;
    for (int i = 0; i < count; ++i) whole *= 10;
    if (digits == whole) ++exponent;
    return normalised(digits, exponent);
  }
}

// For the magnitudes a game's coordinates and speeds have, from 1e-5 to 1e7, the value
// scaled to nine whole digits, its interval and every decimal step fit 64 bits: the same
// choice as shortest() without its long numbers. Says false for any other magnitude.
bool shortestIn64Bits(float magnitude, Decimal& result) {
  if (!(magnitude >= 1e-5f && magnitude < 1e7f)) return false;
  uint32_t bits = 0;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const uint64_t mantissa = (bits & 0x7fffff) | 0x800000;  // every such float is normal
  const int power = static_cast<int>(bits >> 23) - 150;
  const bool lopsided = mantissa == 0x800000;
  // magnitude * 10^(8 - exponent) = value / 2^shift, between 10^8 and 10^9; value counts
  // quarters of the float's own unit, so that its interval's ends are whole numbers too.
  int exponent = static_cast<int>(std::floor(std::log10(static_cast<double>(magnitude))));
  uint64_t five = 0;
  uint64_t value = 0;
  int shift = 0;
  for (int tries = 0;; ++tries) {
    const int tens = 8 - exponent;
    shift = 2 - power - tens;
    if (tries == 2 || tens < 0 || tens > 15 || shift < 0 || shift > 33) return false;
    five = 1;
    for (int i = 0; i < tens; ++i) five *= 5;
    value = 4 * mantissa * five;
    if (value < (uint64_t{100000000} << shift)) {
      --exponent;
    } else if (value >= (uint64_t{1000000000} << shift)) {
      ++exponent;
    } else {
      break;
    }
  }
  const uint64_t above = 2 * five;
  const uint64_t below = lopsided ? five : 2 * five;
  const bool inclusive = mantissa % 2 == 0;
  uint64_t step = uint64_t{100000000} << shift;  // one unit of the first digit
  uint64_t whole = 10;
  for (int count = 1;; ++count, step /= 10, whole *= 10) {
    uint64_t digits = value / step;
    const uint64_t rest = value - digits * step;
    const bool downReadsBack = inclusive ? rest <= below : rest < below;
    const bool upReadsBack = inclusive ? step - rest <= above : step - rest < above;
    if (!downReadsBack && !upReadsBack && count < kMaxDigits) continue;
    bool up = upReadsBack && !downReadsBack;
    if (downReadsBack == upReadsBack) up = 2 * rest > step || (2 * rest == step && digits % 2 == 1);
    if (up) ++digits;
    if (digits == whole) ++exponent;  // 9.99 rounded up is 10.0
    result = normalised(static_cast<uint32_t>(digits), exponent);
    return true;
  }
}

char* put(char* out, const char* text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return out + n;
}

// Its decimal digits, most significant first; returns the end.
char* putWhole(char* out, uint64_t value) {
  char reversed[24];
  int n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *out++ = reversed[--n];
  return out;
}

}  // namespace

char* writeShortest(char* out, float value) {
  if (std::signbit(value)) *out++ = '-';
  const float magnitude = std::fabs(value);
  if (std::isnan(value)) return put(out, "nan");
  if (std::isinf(value)) return put(out, "inf");
  if (magnitude == 0) return put(out, "0");

  Decimal d;
  if (!shortestIn64Bits(magnitude, d)) d = shortest(magnitude);
  char digits[kMaxDigits + 2];
  *putWhole(digits, d.digits) = '\0';

  char exponent[16];
  char* e = exponent;
  *e++ = 'e';
  *e++ = d.exponent < 0 ? '-' : '+';
  if (std::abs(d.exponent) < 10) *e++ = '0';
  *putWhole(e, static_cast<uint64_t>(std::abs(d.exponent))) = '\0';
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
  // decimals of that length it is the nearest. Plain is never chosen past 14 digits, so
  // the value fits 64 bits.
  if (d.exponent >= d.count - 1) return putWhole(out, static_cast<uint64_t>(magnitude));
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
