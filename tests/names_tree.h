#pragma once
// One tree of names in several scripts, surveyed by the tests of both builds:
// each of its names has to reach every view, window and output exactly as it
// is on disk. Paths are relative to the tree's root, '/'-separated, UTF-8.
#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/collation.h"
#include "results/format.h"

namespace names {

constexpr int64_t kFolder = -1;

struct Entry {
    std::string path;
    int64_t size; // kFolder for a folder
};

// 80 Japanese characters: 240 bytes in UTF-8, near the 255 bytes that a
// Linux name may take; with the folder inside it, its paths pass 259 bytes.
inline std::string LongJapaneseName() {
    std::string name;
    for (int i = 0; i < 7; ++i) name += "日本語の長いフォルダ名"; // 11 characters
    return name + "の最後";
}

// The folders come before what they hold.
inline const std::vector<Entry>& Tree() {
    static const std::vector<Entry> tree = {
        {"日本", kFolder},
        {"日本/東京", kFolder},
        {"日本/東京/地図.png", 4000},
        {"日本/メモ.txt", 300},
        {"café", kFolder},
        {"café/menu.txt", 1200},
        {"Ελληνικά", kFolder},
        {"Ελληνικά/αλφάβητο.txt", 2500},
        {"Русский", kFolder},
        {"Русский/файл.txt", 7},
        {"e\xcc\x81"
         "cole",
         kFolder}, // "école" with a combining accent
        {"e\xcc\x81"
         "cole/cours.txt",
         1024},
        {LongJapaneseName(), kFolder},
        {LongJapaneseName() + "/奥の細道", kFolder},
        {LongJapaneseName() + "/奥の細道/旅.txt", 1025},
        {"plain, with comma", kFolder},
        {"plain, with comma/a.qqq", 65537},
        {"émoji😀.txt", 65},
        {"Ecole.txt", 10},
        {"README", 99},
    };
    return tree;
}

// The files of the tree whose names end in `extension` ("txt"), as
// name-and-folder pairs with the folder relative ("" for the root).
inline std::vector<std::pair<std::string, std::string>> FilesEndingIn(const std::string& extension) {
    std::vector<std::pair<std::string, std::string>> files;
    const std::string suffix = "." + extension;
    for (const Entry& entry : Tree()) {
        if (entry.size == kFolder || entry.path.size() < suffix.size() ||
            entry.path.compare(entry.path.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const size_t slash = entry.path.rfind('/');
        files.emplace_back(slash == std::string::npos ? entry.path : entry.path.substr(slash + 1),
                           slash == std::string::npos ? "" : entry.path.substr(0, slash));
    }
    return files;
}

// Names in the order that both builds sort them by name, ignoring case:
// each group sorts before the next, and the names within one group are equal
// (letter case apart, or one accent composed and the other combining).
inline const std::vector<std::vector<std::string>>& SortedNames() {
    static const std::vector<std::vector<std::string>> groups = {
        {"abc"},
        {"ABD"},
        {"Eclair"},
        {"Ecole", "ecole"},
        {"école", "e\xcc\x81"
                  "cole"}, // accents count after the letters
        {"Ecolf"},
        {"README.TXT", "readme.txt"},
        {"zebra"},
        {"Zèbre"},
        {"Αλφα", "αλφα"},
        {"ФАЙЛ", "файл"},
        {"日本"},
    };
    return groups;
}

// Every pair of SortedNames that `compare` (negative, 0 or positive) puts
// in another order, as "a vs b"; none when it sorts them all as they stand.
template <typename Compare>
std::vector<std::string> MisorderedPairs(Compare compare) {
    std::vector<std::string> wrong;
    const auto& groups = SortedNames();
    for (size_t i = 0; i < groups.size(); ++i) {
        for (size_t j = 0; j < groups.size(); ++j) {
            const int expected = i < j ? -1 : (i > j ? 1 : 0);
            for (const std::string& a : groups[i]) {
                for (const std::string& b : groups[j]) {
                    const int order = compare(a.c_str(), b.c_str());
                    if ((order < 0 ? -1 : (order > 0 ? 1 : 0)) != expected) wrong.push_back(a + " vs " + b);
                }
            }
        }
    }
    return wrong;
}

// Two names in the order of their sort keys (AppendSortKey): byte by byte
// as unsigned values, a key that begins the other first.
inline int SortKeyOrder(const char* a, const char* b) {
    std::string x, y;
    AppendSortKey(a, x);
    AppendSortKey(b, y);
    return x.compare(y);
}

struct Tally {
    uint32_t files = 0;
    uint64_t bytes = 0;
    bool operator==(const Tally& other) const { return files == other.files && bytes == other.bytes; }
};

// The tallies of the by-folder view (each folder's own files) or, with
// `byRootFolder`, of the by-root-folder view (the root's own files, and each
// top folder with all beneath it); keyed by relative path, "" for the root.
inline std::map<std::string, Tally> Tallies(bool byRootFolder) {
    std::map<std::string, Tally> tallies{{"", Tally{}}};
    for (const Entry& entry : Tree()) {
        const size_t slash = byRootFolder ? entry.path.find('/') : entry.path.rfind('/');
        if (entry.size == kFolder) {
            if (!byRootFolder || slash == std::string::npos) tallies[entry.path];
            continue;
        }
        Tally& tally = tallies[slash == std::string::npos ? "" : entry.path.substr(0, slash)];
        tally.files += 1;
        tally.bytes += static_cast<uint64_t>(entry.size);
    }
    return tallies;
}

// A relative path with the platform's separator.
inline std::string WithSeparator(std::string relative, char separator) {
    for (char& c : relative) {
        if (c == '/') c = separator;
    }
    return relative;
}

// `relative` below `root`, with the platform's separator.
inline std::string Join(const std::string& root, const std::string& relative, char separator) {
    return relative.empty() ? root : root + separator + WithSeparator(relative, separator);
}

// The name, files and size cells of the rows that the by-folder (or, with
// `byRootFolder`, the by-root-folder) view of the tree at `root` shows, one
// tab-separated line each, sorted: the order of a listing is the platform's.
inline std::vector<std::string> ExpectedRows(const std::string& root, char separator, bool byRootFolder) {
    std::vector<std::string> rows;
    for (const auto& [relative, tally] : Tallies(byRootFolder)) {
        // As tsv carries them: plain integers, the size in bytes.
        rows.push_back(Join(root, relative, separator) + "\t" + std::to_string(tally.files) + "\t" +
                       std::to_string(tally.bytes));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The same three cells of each row of a report's tsv output, sorted.
inline std::vector<std::string> TsvRows(const std::string& tsv) {
    std::vector<std::string> rows;
    std::istringstream in(tsv);
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        size_t end = 0;
        for (int field = 0; field < 3 && end != std::string::npos; ++field) end = line.find('\t', end + (field > 0));
        rows.push_back(line.substr(0, end));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace names
