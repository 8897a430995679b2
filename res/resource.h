// Every number shared between the resource script and the code. Kept free of
// C++ so that the resource compiler can read it too.
#ifndef PLINKARD_RESOURCE_H
#define PLINKARD_RESOURCE_H

#define IDI_APP          101
#define IDR_MAINMENU     102
#define IDI_DEFAULTFILE  104
#define IDD_SEARCHING    105
#define IDR_CONTEXTMENU  106
#define IDD_ABOUT        107
#define IDR_ACCELERATORS 108

#define IDC_RESULTS      1001
#define IDC_STATUS       1002
#define IDC_PROGRESS     1003
#define IDC_PROGRESSTEXT 1004

#define IDM_NEW            40001
#define IDM_EXIT           40002
#define IDM_BYTYPE         40003
#define IDM_BYFOLDER       40004
#define IDM_GRAPH          40005
#define IDM_FIND           40006
#define IDM_OPEN           40007
#define IDM_STARTHERE      40008
#define IDM_BYROOTFOLDER   40009
#define IDM_HELPTOPICS     40010
#define IDM_ABOUT          40011
#define IDM_REFRESH        40012
#define IDM_SAVEAS         40013
#define IDM_COPY           40014
#define IDM_SELECTALL      40015
#define IDM_COMPARE        40016
#define IDM_SAVESURVEYAS   40017
#define IDM_HIDECOMPARISON 40018
#define IDM_SHOWFOLDERS    40019
#define IDM_SHOWTYPES      40020
#define IDM_BACK           40021
#define IDM_DOTFOLDERS     40022
#define IDM_FOLDERSNOTREAD 40023
#define IDM_SIZESINKB      40024
#define IDM_LARGESTFILES   40025
#define IDM_BYAGE          40026
#define IDM_SHOWFILES      40027
#define IDM_SHOWAGES       40028
#define IDM_OPENCONTAINING 40029
#define IDM_COPYPATH       40030
#define IDM_FIRST          IDM_NEW
#define IDM_LAST           IDM_COPYPATH

#define IDS_TYPE     1
#define IDS_FILES    2
#define IDS_SIZE     3
#define IDS_AVERAGE  4
#define IDS_PCTTOTAL 5
#define IDS_PCTDISK  6
#define IDS_FOLDER   7
#define IDS_CHANGE   8
#define IDS_ONDISK   9
#define IDS_PERIOD   10
#define IDS_NAME     11
#define IDS_MODIFIED 12

/* Help texts, in res/help_topics.rc. Contents topic k (from 0, ending at the
   first missing title) has its title at IDS_HELPTITLE_FIRST + k and its text
   at IDS_HELPTEXT_FIRST + k; the popup text for help context id n (0 to 999)
   is IDS_HELPCONTEXT_FIRST + n; IDS_HELPNOTOPIC is the popup text for an id
   without a topic. */
#define IDS_HELPTITLE_FIRST   5000
#define IDS_HELPTEXT_FIRST    5500
#define IDS_HELPNOTOPIC       5999
#define IDS_HELPCONTEXT_FIRST 6000

#define HELPID_MAINMENU    200
#define HELPID_TYPESMENU   400
#define HELPID_FOLDERSMENU 401
#define HELPID_PERIODSMENU 402
#define HELPID_FILESMENU   403

/* The private window messages are in ui/window_messages.h. */

#endif
