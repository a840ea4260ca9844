; The removal of Kelvora Tovin, run by Uninstall.exe (uninstall_win32.cc), which carries it,
; from a copy in a temporary folder with the installation's folder as /D=, and waits for it.
; Exactly what was installed goes: a folder the user put files in stays, with them. Uninstall.exe
; itself, running meanwhile, is its starter's to remove. Exit codes: 0 removed, 1 cancelled,
; 32 a program of the installation is running (nothing is removed), 740 not an administrator.
; Built by installer.cmake with the defines of tovin.nsi but UNINSTALLER_EXE.
!define TOVIN_ACTION "removed"
!include "common.nsh"

Name "${PRODUCT} ${VERSION}"
Caption "${PRODUCT} ${VERSION} Uninstall"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${PRODUCT}"
SubCaption 3 ": Removing"
SubCaption 4 ": Removed"
CompletedText "Removed"
ShowInstDetails show
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} Uninstall"

Page instfiles

Function .onInit
  !insertmacro TOVIN_REQUIRE_ADMIN "removed"
  MessageBox MB_YESNO|MB_ICONQUESTION "Remove ${PRODUCT} ${VERSION} from $INSTDIR?$\r$\n$\r$\nThe data path and its installations are not touched." /SD IDYES IDYES +3
  SetErrorLevel 1
  Quit
  Call TovinWaitUntilFree
FunctionEnd

!macro TOVIN_FILE NAME
  Delete "$INSTDIR\${NAME}"
  ${If} ${FileExists} "$INSTDIR\${NAME}"
    StrCpy $R0 "$R0$\r$\n      ${NAME}"
  ${EndIf}
!macroend
!macro TOVIN_DOCUMENT SOURCE NAME
  !insertmacro TOVIN_FILE "${NAME}"
!macroend

Section "-Remove"
  SetShellVarContext all
  Delete "${START_MENU}\Kelvora Tovin (CCMS) Data Update.lnk"
  Delete "${START_MENU}\Read Me.lnk"
  Delete "${START_MENU}\Documents.lnk"
  RMDir "${START_MENU}"

  StrCpy $R0 ""
  !include "${LISTS}/program_files.nsh"
  !include "${LISTS}/developer_files.nsh"
  !include "${LISTS}/document_files.nsh"
  !include "${LISTS}/developer_document_files.nsh"
  RMDir "$INSTDIR\Docs"
  RMDir "$INSTDIR\Include"
  ${If} $R0 != ""
    ; Taken by a program since the check: the entry stays, so that it can be removed again.
    DetailPrint "Could not remove:$R0"
    MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT} could not be removed completely. Still in $INSTDIR:$R0$\r$\n$\r$\nClose the programs that use them and remove ${PRODUCT} again." /SD IDOK
    SetErrorLevel ${EXIT_IN_USE}
    Return
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
