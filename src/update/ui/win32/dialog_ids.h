// Control ids of the update window's three dialogs, in a form both the resource compiler and
// C++ read. The main window's ids are view.h's ControlId (win32_view.cc checks that they
// agree); the other two dialogs' ids are the face's own.
#pragma once

#define TOVIN_CLASS_NAME "TovinUpd"

/* "_UpdateDialog" */
#define IDC_VERSION_LABEL 100
#define IDC_VERSION_TEXT 101
#define IDC_BUILD_LABEL 102
#define IDC_BUILD_TEXT 103
#define IDC_PATH_LABEL 104
#define IDC_PATH_TEXT 105
#define IDC_INSTALL_GROUP 106
#define IDC_FOLDER_NAME 107
#define IDC_FOLDER_LABEL 108
#define IDC_FOLDER_BAR 109
#define IDC_FOLDER_START 110
#define IDC_FOLDER_ELAPSED 111
#define IDC_FILE_TEXT 112
#define IDC_FILE_LABEL 113
#define IDC_FILE_BAR 114
#define IDC_FILE_START 115
#define IDC_FILE_ELAPSED 116
#define IDC_FILE_REMAINING 117
#define IDC_STATUS_GROUP 118
#define IDC_UPDATE_BUTTON 119
#define IDC_CANCEL_BUTTON 120

/* "_UpdateStatusDialog" */
#define IDC_LIST_VIEW 100
#define IDC_LIST_GROUP 101
#define IDC_LIST_WARNING 102
#define IDC_LIST_HINT 103
#define IDC_LIST_OK 104

/* "_OverrideCodeDialog" */
#define IDC_CODE_GROUP 100
#define IDC_CODE_OPTION_LABEL 101
#define IDC_CODE_DESCRIPTION 102
#define IDC_CODE_LABEL 103
#define IDC_CODE_ENTRY 104
#define IDC_CODE_OK 105
#define IDC_CODE_CANCEL 106
