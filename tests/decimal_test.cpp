// The runner's own float writer must give exactly the text of std::to_chars, which the
// native runner uses, or the runner built for WebAssembly writes other bytes.
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "sim/decimal.h"

namespace {

std::string expected(float v) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

std::string written(float v) {
  char buffer[32];
  return std::string(buffer, writeShortest(buffer, v));
}

struct Case {
  const char* name;
  float value;
  const char* text;
};

// Where plain and scientific meet, whole numbers past 2^24, powers of two (whose interval
// is lopsided) and the ends of the range.
constexpr Case kCases[] = {
    {"zero", 0.0f, "0"},
    {"negative zero", -0.0f, "-0"},
    {"one", 1.0f, "1"},
    {"a tenth", 0.1f, "0.1"},
    {"a field coordinate", 591.35f, "591.35"},
    {"negative step", -1.05f, "-1.05"},
    {"fleet step", 32.0f / 30.0f, "1.0666667"},
    {"plain ties scientific", 1e-3f, "0.001"},
    {"scientific is shorter by one", 1e-4f, "1e-04"},
    {"whole, plain", 1e4f, "10000"},
    {"whole, scientific", 1e6f, "1e+06"},
    {"whole past 2^24 written exactly", 123456792.0f, "123456792"},
    {"power of two", 0.00048828125f, "0.00048828125"},
    {"largest", std::numeric_limits<float>::max(), "3.4028235e+38"},
    {"smallest normal", std::numeric_limits<float>::min(), "1.1754944e-38"},
    {"smallest subnormal", std::numeric_limits<float>::denorm_min(), "1e-45"},
    {"infinity", std::numeric_limits<float>::infinity(), "inf"},
};

class ShortestFloat : public testing::TestWithParam<Case> {};

TEST_P(ShortestFloat, WritesWhatToCharsWrites) {
  const Case& c = GetParam();
  EXPECT_EQ(expected(c.value), c.text);
  EXPECT_EQ(written(c.value), c.text);
  EXPECT_EQ(written(-c.value), expected(-c.value));
}

INSTANTIATE_TEST_SUITE_P(Edges, ShortestFloat, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Every power of two and of ten with its neighbours (where the first digit's place is
// easiest to get wrong), a stride through every finite float and a finer one through the
// magnitudes a game's values have.
TEST(ShortestFloatSweep, AgreesWithToCharsAcrossTheRange) {
  int differences = 0;
  auto check = [&](uint32_t bits) {
    const float v = std::bit_cast<float>(bits);
    if (!std::isfinite(v)) return;
    if (written(v) != expected(v) && ++differences <= 10)
      ADD_FAILURE() << "bits " << std::hex << bits << ": " << written(v) << " vs " << expected(v);
  };
  for (uint32_t exponent = 0; exponent < 255; ++exponent) {
    const uint32_t power = exponent << 23;
    for (uint32_t bits : {power, power + 1, power - 1}) check(bits);
  }
  for (int exponent = -45; exponent <= 38; ++exponent) {
    const std::string text = "1e" + std::to_string(exponent);
    const uint32_t power = std::bit_cast<uint32_t>(std::strtof(text.c_str(), nullptr));
    for (uint32_t bits : {power, power + 1, power - 1}) check(bits);
  }
  for (uint64_t bits = 0; bits < 0x7f800000u; bits += 40009) check(static_cast<uint32_t>(bits));
  // Denser where a game's values lie, which the writer takes in 64-bit words.
  for (uint32_t bits = std::bit_cast<uint32_t>(1e-5f); bits <= std::bit_cast<uint32_t>(1e7f); bits += 997)
    check(bits);
  EXPECT_EQ(differences, 0);
}

// Script words: what std::from_chars takes whole, and what it refuses.
constexpr const char* kWords[] = {
    "1", "-2.5", "591.35", "1e3", "1E-3", ".5", "5.", "-0", "0.000001", "inf", "nan",
    "", "-", "+1", " 1", "1 ", "0x10", "1e", "e5", "1.2.3", "abc", "1e99", "-1e99",
};

class ReadFloat : public testing::TestWithParam<const char*> {};

TEST_P(ReadFloat, TakesWhatFromCharsTakes) {
  const std::string word = GetParam();
  const char* end = word.data() + word.size();
  float expectedValue = 7;
  const auto [ptr, ec] = std::from_chars(word.data(), end, expectedValue);
  const bool expectedOk = ec == std::errc() && ptr == end;
  float value = 7;
  ASSERT_EQ(readFloat(word.data(), end, value), expectedOk) << "'" << word << "'";
  if (expectedOk && !std::isnan(expectedValue)) {
    EXPECT_EQ(std::bit_cast<uint32_t>(value), std::bit_cast<uint32_t>(expectedValue));
  }
}

INSTANTIATE_TEST_SUITE_P(Words, ReadFloat, testing::ValuesIn(kWords));

}  // namespace
