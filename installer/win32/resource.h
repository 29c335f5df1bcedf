// Resource identifiers of Kestrin.exe: the wizard's three page templates and
// their controls. Shared by kestrin.rc and the view (kestrin_sheet.cpp).
#pragma once

// Page templates, in the order the wizard shows them.
#define IDD_KESTRIN_OPERATION 102
#define IDD_KESTRIN_EXTRACT 101
#define IDD_KESTRIN_FINISH 103

// Page 1, operation.
#define IDC_KESTRIN_INTRO 1014
#define IDC_KESTRIN_SELECT_OPERATION 1101
#define IDC_KESTRIN_PROGRAM_FOLDER 1004
#define IDC_KESTRIN_DATA_FOLDER 1005
#define IDC_KESTRIN_EXTRACT_ONLY 1007
#define IDC_KESTRIN_CAUTION_FRAME 1012
#define IDC_KESTRIN_CAUTION 1013

// Page 2, extract.
#define IDC_KESTRIN_EXTRACT_INTRO 1102
#define IDC_KESTRIN_SPECIFY_FOLDER 1103
#define IDC_KESTRIN_FOLDER 1008
#define IDC_KESTRIN_BROWSE 1009
#define IDC_KESTRIN_OPEN_FOLDER 1010

// Page 3, finish.
#define IDC_KESTRIN_FINISHED 1016
#define IDC_KESTRIN_FAILED 1017
#define IDC_KESTRIN_RUN_HOST 1018
#define IDC_KESTRIN_OPEN_README 1011
