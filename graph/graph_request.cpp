#include "engine/survey.h"

// Placeholder until the graph request lands.
void Survey::ShowGraph(WindowHandle) {}
