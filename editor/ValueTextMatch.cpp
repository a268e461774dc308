/*
 * Finds the value meant by a typed text by asking for the text of each value in the range and
 * comparing. The texts are fetched once, lowest value first, and kept trimmed in one pool, which
 * the passes then search from the strictest comparison to the loosest. The first hit ends the
 * search, so the lowest value wins within a pass, and a looser pass counts only when the stricter
 * ones found nothing. The result is written only on a hit.
 */
#include "editor/ValueTextMatch.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The text without its surrounding spaces: [begin, end).
const char* TrimmedEnd(const char*& begin)
{
    // Moves the caller's pointer past leading spaces; a text of spaces alone ends up empty. Tabs
    // are kept.
    while (*begin == ' ')
        ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && end[-1] == ' ')
        --end;
    return end;
}

std::string Trimmed(const char* text)
{
    const char* end = TrimmedEnd(text);
    return std::string(text, end);
}

bool ReadsAsNumber(const std::string& text, double& number)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    number = std::strtod(text.c_str(), &end);
    // Text after the number is allowed, so "12 dB" reads as 12; only a text with no number at its
    // start fails.
    return end != text.c_str();
}

}  // namespace

bool MatchValueText(const char* typed, int low, int high,
                    const std::function<void(int value, char* out, int size)>& textOf, int& value)
{
    if (typed == nullptr || low > high)
        return false;
    const std::string wanted = Trimmed(typed);
    if (wanted.empty())
        return false;
    // Each value's text once, trimmed, one after another in one pool: the passes read them
    // again and again.
    const size_t count = static_cast<size_t>(static_cast<long>(high) - low) + 1;
    std::vector<char> pool;
    pool.reserve(count * 24);
    std::vector<size_t> starts;
    starts.reserve(count);
    for (long v = low; v <= high; ++v) {
        char text[256];
        // Emptied beforehand, so a value for which textOf writes nothing has an empty text.
        text[0] = 0;
        textOf(static_cast<int>(v), text, sizeof text);
        text[sizeof text - 1] = 0;
        const char* begin = text;
        const char* end = TrimmedEnd(begin);
        starts.push_back(pool.size());
        pool.insert(pool.end(), begin, end);
        pool.push_back(0);
    }
    // Offsets are stored instead of pointers because the pool may move as it grows.
    auto at = [&](size_t i) { return pool.data() + starts[i]; };
    auto hit = [&](size_t i) {
        value = static_cast<int>(low + static_cast<long>(i));
        return true;
    };
    const char* w = wanted.c_str();
    for (size_t i = 0; i < count; ++i)
        if (strcasecmp(at(i), w) == 0)
            return hit(i);
    auto numeric = [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    };
    const char first = wanted[0];
    if (numeric(first) || first == 'k' || first == 'K') {
        double number = 0;
        if (ReadsAsNumber(wanted, number)) {
            for (size_t i = 0; i < count; ++i) {
                const char* text = at(i);
                char* end = nullptr;
                if (numeric(text[0]) && std::strtod(text, &end) == number && end != text)
                    return hit(i);
            }
            // Both sides are cut to whole numbers here, so a typed "12" finds "12.7 dB", and "3.9"
            // finds "3.2" if no text equals 3.9.
            const long whole = std::strtol(w, nullptr, 10);
            for (size_t i = 0; i < count; ++i) {
                const char* text = at(i);
                if ((std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '+') &&
                    std::strtol(text, nullptr, 10) == whole)
                    return hit(i);
            }
        }
    }
    // Beginnings are tried before contents: with the texts Cosine and Sine, a typed "sin" finds
    // Sine, although Cosine comes first and contains it.
    for (size_t i = 0; i < count; ++i)
        if (strncasecmp(at(i), w, wanted.size()) == 0)
            return hit(i);
    for (size_t i = 0; i < count; ++i)
        if (strcasestr(at(i), w) != nullptr)
            return hit(i);
    return false;
}
