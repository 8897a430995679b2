#pragma once
#include <cstdint>
#include <string>

#include "engine/text_string.h"
#include "results/format.h"

class TallyNode;

// How a tally is shown in the seven columns of the results list (and by the
// report). The share of the
// total is taken of the tally the node is part of (TallyNode::partOf), else
// of its survey's total; that of the disk of the survey's capacity. A node
// without a survey has shares of 0.

// The name whole, or cut between characters to fit a buffer of `capacity`
// bytes, terminator included.
std::string NameText(const TallyNode& node);
std::string NameText(const TallyNode& node, int32_t capacity);
std::string CountText(const TallyNode& node);
std::string TotalText(const TallyNode& node, SizeUnits units = SizeUnits::Automatic);
std::string AverageText(const TallyNode& node, SizeUnits units = SizeUnits::Automatic);
std::string ShareOfTotalText(const TallyNode& node);
std::string ShareOfDiskText(const TallyNode& node);
// What the files take on disk, in the units the Size column shows sizes in.
std::string OnDiskText(const TallyNode& node, SizeUnits units = SizeUnits::Automatic);
double ShareOfTotal(const TallyNode& node);
double ShareOfDisk(const TallyNode& node);

// The longest text of a type's patterns that is handed on: the search
// window's name field, as the list's cells, holds at most this many
// characters.
constexpr int32_t kPatternsTextLimit = 259;

// The type's patterns in the order first seen, blank-separated and whole, as
// many as fit in kPatternsTextLimit characters; when some do not, the text
// ends with "..." after those that fit before the first that does not.
std::string PatternsText(const TallyNode& node);

// The order of two rows for a sort by `column` (0 to 6; any other gives 0):
// negative when `node` sorts before `other`, reversed when `ascending` is 0.
int CompareTo(const TallyNode& node, const TallyNode& other, int column, int ascending);
