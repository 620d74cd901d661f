#pragma once
// Numbers in the saved level texts (army records): the general decimal form of a 32-bit float
// with at most 7 significant digits. Integers carry no decimal point ("12", not "12.0"),
// fractions use '.', very large or very small magnitudes use an exponent ("1.5E+07", "1E-05").
// A value read back from its text and written again gives the same text.
#include <string>

// Non-finite values have no JSON form: they are written as 0 (the caller logs why).
std::string formatNumberG7(float v);

// v rounded to what formatNumberG7 writes, so values kept in memory equal their saved form.
float roundToG7(float v);
