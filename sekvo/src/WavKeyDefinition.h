// The text form of a WavKey definition file: lines and comma fields.
#pragma once

#include <string>
#include <vector>

namespace sekvo {

constexpr size_t WAVKEY_LINE_MAX = 511;
constexpr size_t WAVKEY_FIELDS_MAX = 7;

// Splits text into lines: CR and LF end a line and runs of them are one
// break, so no line is empty. A line keeps at most 511 characters.
std::vector<std::string> WavKeyLines(const std::string& text);

// Cuts a line at commas into at most 7 fields; text after the seventh comma
// is dropped.
std::vector<std::string> WavKeyFields(const std::string& line);

// The leading decimal integer of a field (leading blanks skipped, an
// optional sign); 0 when there is none. Saturates instead of overflowing.
int WavKeyNumber(const std::string& field);

}  // namespace sekvo
