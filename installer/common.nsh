; What the installer (tovin.nsi) and the uninstaller (uninstall.nsi) share: the product's
; names, its entry in "Programs and Features", its Start-menu folder, and the check that no
; program holds a file of the installation. The lists of files are made by installer.cmake
; in LISTS; each line is "!insertmacro TOVIN_FILE name" (a file of BINDIR) or
; "!insertmacro TOVIN_DOCUMENT source name" (a document of DOCDIR, installed as name), and
; whoever includes a list defines those macros for what it does with them.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUCT "Kelvora Tovin"
!define PUBLISHER "Kelvora Software"
; The uninstaller's entry only. The data path key below SOFTWARE\Kelvora Software\Tovin
; belongs to the system's own installation and is never written nor removed here.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define UNINSTALLER "Uninstall.exe"
!define START_MENU "$SMPROGRAMS\${PRODUCT}"
; Exit codes beside NSIS's own (0 done, 1 cancelled, 2 aborted): Windows' codes of the cause.
!define EXIT_IN_USE 32          ; ERROR_SHARING_VIOLATION
!define EXIT_NOT_ADMIN 740      ; ERROR_ELEVATION_REQUIRED

!include LogicLib.nsh

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

; Without administrator rights the files could not go to or leave Program Files, nor the
; entry HKLM: say so and end with ERROR_ELEVATION_REQUIRED rather than do half of it.
!macro TOVIN_REQUIRE_ADMIN WHAT
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP|MB_OK "${PRODUCT} can only be ${WHAT} by an administrator." /SD IDOK
    SetErrorLevel ${EXIT_NOT_ADMIN}
    Quit
  ${EndIf}
!macroend

; A file of the installation that a running program holds (one of the programs, or the
; report library loaded by the report designer) can be neither replaced nor removed:
; opening it for writing fails while it runs. Adds its name to $R0.
!macro TOVIN_NOTE_IF_IN_USE NAME
  ${If} ${FileExists} "$INSTDIR\${NAME}"
    ClearErrors
    FileOpen $R1 "$INSTDIR\${NAME}" a
    ${If} ${Errors}
      StrCpy $R0 "$R0$\r$\n      ${NAME}"
    ${Else}
      FileClose $R1
    ${EndIf}
  ${EndIf}
!macroend

; Until no program holds a file of the installation nothing is touched: the user is asked
; to close them and try again; silently, or on Cancel, the run ends with EXIT_IN_USE. The
; including script defines TOVIN_ACTION ("installed", "removed").
!macro TOVIN_FILE NAME
  !insertmacro TOVIN_NOTE_IF_IN_USE "${NAME}"
!macroend
Function TovinWaitUntilFree
  retry:
  StrCpy $R0 ""
  !include "${LISTS}/program_files.nsh"
  !include "${LISTS}/developer_files.nsh"
  ${If} $R0 != ""
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} cannot be ${TOVIN_ACTION} while its programs run. In use in $INSTDIR:$R0$\r$\n$\r$\nClose the update program (Kelvora Tovin (CCMS) Data Update), the report designer of Kelvora Tovin and any tool running in a Command Prompt, then choose Retry." /SD IDCANCEL IDRETRY retry
    SetErrorLevel ${EXIT_IN_USE}
    Quit
  ${EndIf}
FunctionEnd
!macroundef TOVIN_FILE
