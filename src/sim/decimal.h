// Floats as the runner writes them.
#pragma once

#include <cstddef>

// The shortest decimal that reads back to the same float, written as std::to_chars writes
// it with no format given: plain or scientific, whichever is shorter, plain on a tie.
// For a standard library without that overload. Returns the end; `out` holds 32 chars.
char* writeShortest(char* out, float value);

// The float that the whole of `word` gives, read as std::from_chars reads it: an optional
// minus, digits with an optional point and exponent, or inf or nan; no blanks, no plus,
// nothing left over, nothing out of range. For a standard library without that overload.
bool readFloat(const char* first, const char* last, float& value);
