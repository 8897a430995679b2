#include "engine/root_path.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

bool NormaliseRootPath(const std::string& path, char separator, std::string* root) {
    const bool slashToo = separator == '\\';
    auto isSeparator = [&](char c) { return c == separator || (slashToo && c == '/'); };

    root->clear();
    size_t end = path.size();
    while (end > 0 && IsBlank(path[end - 1])) --end;
    if (end == 0) return false;

    size_t at = 0;
    // Two separators open a network path on Windows; they are kept as two.
    if (slashToo && end >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        root->append(2, separator);
        at = 2;
        while (at < end && isSeparator(path[at])) ++at;
    }
    for (; at < end; ++at) {
        const char c = path[at];
        if (!isSeparator(c)) {
            root->push_back(c);
        } else if (root->empty() || root->back() != separator) {
            root->push_back(separator);
        }
    }
    // What is left at the end, in any mix, goes: "X\ \" is "X".
    while (!root->empty() && (IsBlank(root->back()) || root->back() == separator)) root->pop_back();
    return true;
}
