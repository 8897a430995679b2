#include "engine/survey.h"
#include "engine/tally.h"
#include "results/format.h"

void TallyNode::GetNameText(char* buffer, int32_t capacity) const {
    if (name != nullptr) name->CopyTo(buffer, capacity);
}

void TallyNode::GetCountText(char* buffer) const { FormatGrouped(buffer, fileCount); }

void TallyNode::GetTotalText(char* buffer) const { FormatKilobytes(buffer, totalBytes); }

void TallyNode::GetAverageText(char* buffer) const { FormatKilobytes(buffer, average); }

void TallyNode::GetShareOfTotalText(char* buffer) const {
    FormatShare(buffer, totalBytes, owner != nullptr ? owner->GetTotalBytes() : 0);
}

void TallyNode::GetShareOfDiskText(char* buffer) const {
    FormatShare(buffer, totalBytes, owner != nullptr ? owner->GetCapacityOrTotal() : 0);
}

double TallyNode::ShareOfTotal() const {
    return ShareRatio(totalBytes, owner != nullptr ? owner->GetTotalBytes() : 0);
}

double TallyNode::ShareOfDisk() const {
    return ShareRatio(totalBytes, owner != nullptr ? owner->GetCapacityOrTotal() : 0);
}

namespace {

template <typename T>
int Order(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

int TallyNode::CompareTo(const TallyNode& other, int column, int ascending) const {
    int result = 0;
    switch (column) {
    case 0: result = name->Compare(*other.name); break;
    case 1: result = Order(fileCount, other.fileCount); break;
    case 2: result = Order(totalBytes, other.totalBytes); break;
    case 3: result = Order(average, other.average); break;
    // Single precision, so shares that differ only in far digits tie. A zero
    // denominator gives every share 0, so all such rows tie.
    case 4: result = Order(static_cast<float>(ShareOfTotal()), static_cast<float>(other.ShareOfTotal())); break;
    case 5: result = Order(static_cast<float>(ShareOfDisk()), static_cast<float>(other.ShareOfDisk())); break;
    default: result = 0; break;
    }
    return ascending ? result : -result;
}
