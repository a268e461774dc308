#include "editor/ValueTextMatch.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

std::string Trimmed(const char* text)
{
    const char* begin = text;
    while (*begin == ' ')
        ++begin;
    const char* end = begin + std::strlen(begin);
    while (end > begin && end[-1] == ' ')
        --end;
    return std::string(begin, end);
}

bool ReadsAsNumber(const std::string& text, double& number)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    number = std::strtod(text.c_str(), &end);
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
    // Each value's text once: the passes read them again and again.
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(high - low) + 1);
    for (long v = low; v <= high; ++v) {
        char text[256] = {};
        textOf(static_cast<int>(v), text, sizeof text);
        text[sizeof text - 1] = 0;
        texts.push_back(Trimmed(text));
    }
    auto hit = [&](size_t i) {
        value = static_cast<int>(low + static_cast<long>(i));
        return true;
    };
    for (size_t i = 0; i < texts.size(); ++i)
        if (strcasecmp(texts[i].c_str(), wanted.c_str()) == 0)
            return hit(i);
    const char first = wanted[0];
    if (std::isdigit(static_cast<unsigned char>(first)) || first == '+' || first == '-' || first == '.' ||
        first == 'k' || first == 'K') {
        double number = 0;
        if (ReadsAsNumber(wanted, number)) {
            for (size_t i = 0; i < texts.size(); ++i)
                if (double each = 0; ReadsAsNumber(texts[i], each) && each == number)
                    return hit(i);
            const long whole = std::strtol(wanted.c_str(), nullptr, 10);
            for (size_t i = 0; i < texts.size(); ++i)
                if (!texts[i].empty() && (std::isdigit(static_cast<unsigned char>(texts[i][0])) ||
                                          texts[i][0] == '-' || texts[i][0] == '+') &&
                    std::strtol(texts[i].c_str(), nullptr, 10) == whole)
                    return hit(i);
        }
    }
    for (size_t i = 0; i < texts.size(); ++i)
        if (strncasecmp(texts[i].c_str(), wanted.c_str(), wanted.size()) == 0)
            return hit(i);
    for (size_t i = 0; i < texts.size(); ++i)
        if (strcasestr(texts[i].c_str(), wanted.c_str()) != nullptr)
            return hit(i);
    return false;
}
