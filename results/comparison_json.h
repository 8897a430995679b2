#pragma once
#include <string>

struct SurveyComparison;

// A comparison of two surveys as JSON (README: "Comparing with a saved
// survey"): both sides' dates, roots, completeness and totals, the changes of
// the totals, and each view's rows with both sides' numbers, the change, the
// per cent (null without a size then), the state and the eight texts.
std::string ComparisonJsonText(const SurveyComparison& comparison);
