// The value a typed text names among a control's value texts.
#pragma once

#include <functional>

// The value from low to high whose text the typed text names, found by the first pass that
// hits, every text and the typed one trimmed of surrounding spaces: the same text (case
// ignored); for a typed number (it begins with a digit, "+", "-", "." or "k") the same
// floating-point number, then the same whole number; a text that begins with it (case
// ignored); a text that contains it (case ignored). False when no pass finds one.
// textOf(value, out, size) writes a value's text into out.
bool MatchValueText(const char* typed, int low, int high,
                    const std::function<void(int value, char* out, int size)>& textOf, int& value);
