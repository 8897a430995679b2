/* The private messages of a graph window (C macros only: res/resource.h
   lists them with every other number of the program). WM_USER is 1024. */
#ifndef PLINKARD_GRAPH_MESSAGES_H
#define PLINKARD_GRAPH_MESSAGES_H

/* lParam: a SliceRecord* (graph/slice_record.h), sent. */
#define GM_ADDSLICE (1024 + 110)
/* lParam: the chart's title, a NUL-terminated text, sent. */
#define GM_SETTITLE (1024 + 111)
/* lParam: a SliceRecord* whose value is that of the rest of the rows, sent:
   the "Others" slice, in its own colour. */
#define GM_ADDOTHERS (1024 + 112)

#endif
