/*
 * Turns the text of a definition into lines, a line into comma fields and a field into a number,
 * the order in which the loader uses the three functions. They keep no state and report no errors:
 * excess text is dropped and a field without digits counts as 0.
 */
#include "WavKeyDefinition.h"

#include <climits>

namespace sekvo {

std::vector<std::string> WavKeyLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    bool inLine = false;
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\0') {
            if (inLine) lines.push_back(cur);
            cur.clear();
            inLine = false;
            if (c == '\0') return lines;  // the loader's terminator
            continue;
        }
        inLine = true;
        // Characters over the limit are dropped, not carried into a new line.
        if (cur.size() < WAVKEY_LINE_MAX) cur.push_back(c);
    }
    if (inLine) lines.push_back(cur);
    return lines;
}

std::vector<std::string> WavKeyFields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',') {
            // An eighth field would start here, so the rest is ignored.
            if (fields.size() == WAVKEY_FIELDS_MAX) break;
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    return fields;
}

int WavKeyNumber(const std::string& field) {
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t' || field[i] == '\v' || field[i] == '\f')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    long long v = 0;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') {
        v = v * 10 + (field[i++] - '0');
        // Clamping after each digit keeps the next multiplication within long long, however many
        // digits follow.
        if (v > INT_MAX) v = INT_MAX;
    }
    return int(negative ? -v : v);
}

}  // namespace sekvo
