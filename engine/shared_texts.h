/* Texts that more than one layer shows, each defined once here: the windows,
   the graph, the report command and the resource script (which reads this
   file too, so it holds nothing but C macros). */
#ifndef PLINKARD_SHARED_TEXTS_H
#define PLINKARD_SHARED_TEXTS_H

/* The program's name: window titles, message-box captions, the About box
   and the version block. */
#define PROGRAM_NAME "Plinkard"

/* The version the About box and the report command's --version show. */
#define PROGRAM_VERSION "1.0"

/* How a survey that did not complete is reported, in the window and by the
   report command. */
#define SURVEY_NOT_COMPLETE_TEXT "Search cancelled or failed to complete"

#endif
