/*
 * Turns a tally's numbers into the texts of its cells and puts two tallies in order for a sort.
 * The share texts and the numeric shares take their denominators from the same two helpers, so a
 * sort by share follows the same basis as the cells. The functions only read the node and what it
 * points to, and keep no state between calls.
 */
#include "results/tally_display.h"

#include <cstring>

#include "engine/survey.h"
#include "engine/tally.h"
#include "results/column_titles.h"
#include "results/format.h"

namespace {

// The enclosing tally wins over the survey: 50 bytes in a part of 200 are measured against 200,
// however large the whole survey is.
uint64_t SurveyTotal(const TallyNode& node) {
    if (node.partOf != nullptr) return node.partOf->totalBytes;
    return node.owner != nullptr ? node.owner->GetTotalBytes() : 0;
}
// Ignores partOf, so even within a part the disk share is of the whole survey's capacity.
uint64_t SurveyCapacity(const TallyNode& node) { return node.owner != nullptr ? node.owner->GetCapacityOrTotal() : 0; }

// Compares instead of subtracting, since an unsigned difference would wrap and a 64-bit one need
// not fit an int.
template <typename T>
int Order(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

std::string NameText(const TallyNode& node) { return node.name != nullptr ? node.name->Text() : ""; }

std::string NameText(const TallyNode& node, int32_t capacity) {
    const char* name = node.name != nullptr ? node.name->Text() : "";
    // Strictly less, to leave room for the terminator: a name of 5 bytes needs a capacity of 6 to
    // be returned whole.
    if (static_cast<int64_t>(std::strlen(name)) < capacity) return name;
    // At least one byte, so that &cut[0] is a real zero byte even for a capacity of 0 or less.
    std::string cut(static_cast<size_t>(capacity > 0 ? capacity : 1), '\0');
    CopyBoundedText(&cut[0], name, capacity);
    // Going through c_str() ends the result at the first terminator; returning the buffer itself
    // would keep its zero padding in the length.
    return cut.c_str();
}

std::string CountText(const TallyNode& node) { return FormatGrouped(node.fileCount); }

std::string TotalText(const TallyNode& node, SizeUnits units) { return FormatSize(node.totalBytes, units); }

std::string AverageText(const TallyNode& node, SizeUnits units) { return FormatSize(node.average, units); }

std::string ShareOfTotalText(const TallyNode& node) { return FormatShare(node.totalBytes, SurveyTotal(node)); }

std::string ShareOfDiskText(const TallyNode& node) { return FormatShare(node.totalBytes, SurveyCapacity(node)); }

std::string OnDiskText(const TallyNode& node, SizeUnits units) { return FormatSize(node.bytesOnDisk, units); }

double ShareOfTotal(const TallyNode& node) { return ShareRatio(node.totalBytes, SurveyTotal(node)); }

double ShareOfDisk(const TallyNode& node) { return ShareRatio(node.totalBytes, SurveyCapacity(node)); }

std::string PatternsText(const TallyNode& node) {
    const size_t limit = static_cast<size_t>(kPatternsTextLimit);
    std::string text;
    for (const std::string& pattern : node.patterns) {
        if (text.empty() && pattern.size() <= limit) {
            // The 1 counts the blank that joins the next pattern.
            text = pattern;
        } else if (!text.empty() && text.size() + 1 + pattern.size() <= limit) {
            text += ' ';
            text += pattern;
        } else {
            // Whole patterns only: back to a blank until "..." fits after them.
            static const char more[] = "...";
            // sizeof counts the terminator, so the blank and dots take 4: a text of 257 would
            // reach 261, over 259, and loses its last pattern. Without a blank left, the text
            // empties and the loop ends.
            while (!text.empty() && text.size() + 1 + (sizeof more - 1) > limit) {
                const size_t blank = text.rfind(' ');
                text.erase(blank == std::string::npos ? 0 : blank);
            }
            text += text.empty() ? more : std::string(" ") + more;
            break;
        }
    }
    return text;
}

int CompareTo(const TallyNode& node, const TallyNode& other, int column, int ascending) {
    int result = 0;
    switch (column) {
    // Both nodes must have a name here; unlike NameText, this does not check for null.
    case 0: result = node.name->Compare(*other.name); break;
    case 1: result = Order(node.fileCount, other.fileCount); break;
    case 2: result = Order(node.totalBytes, other.totalBytes); break;
    case 3: result = Order(node.average, other.average); break;
    // Single precision, so shares that differ only in far digits tie. A zero
    // denominator gives every share 0, so all such rows tie.
    case 4: result = Order(static_cast<float>(ShareOfTotal(node)), static_cast<float>(ShareOfTotal(other))); break;
    case 5: result = Order(static_cast<float>(ShareOfDisk(node)), static_cast<float>(ShareOfDisk(other))); break;
    case ON_DISK_COLUMN: result = Order(node.bytesOnDisk, other.bytesOnDisk); break;
    default: result = 0; break;
    }
    // Ties stay 0 in both directions.
    return ascending ? result : -result;
}
