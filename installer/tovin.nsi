; The Windows installer of Kelvora Tovin's programs: the files of the build's bin folder under
; Program Files, an uninstaller and its entry in Add/Remove Programs. /S installs and
; uninstalls silently. Built by installer.cmake, which passes:
;   VERSION (7.04), VERSION4 (7.4.0.0), FILES (a list of !insertmacro TOVIN_FILE name),
;   BINDIR (where the files are), OUTFILE.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUCT "Kelvora Tovin"
!define PUBLISHER "Kelvora Software"
; The uninstaller's entry only. The data path key below SOFTWARE\Kelvora Software\Tovin
; belongs to the system's own installation and is never written nor removed here.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define UNINSTALLER "Uninstall.exe"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; 32-bit programs: the 32-bit Program Files (and registry view) on 64-bit Windows.
InstallDir "$PROGRAMFILES\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!include LogicLib.nsh

; Without administrator rights the files could not go to Program Files nor the entry to
; HKLM: say so and end with ERROR_ELEVATION_REQUIRED rather than half install.
!macro TOVIN_REQUIRE_ADMIN
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP|MB_OK "${PRODUCT} can only be installed and uninstalled by an administrator." /SD IDOK
    SetErrorLevel 740
    Quit
  ${EndIf}
!macroend

Function .onInit
  !insertmacro TOVIN_REQUIRE_ADMIN
FunctionEnd

Function un.onInit
  !insertmacro TOVIN_REQUIRE_ADMIN
FunctionEnd

; The one list of files, read once to install and once to uninstall.
!macro TOVIN_FILE NAME
  !ifdef TOVIN_UNINSTALLING
    Delete "$INSTDIR\${NAME}"
  !else
    File "${BINDIR}/${NAME}"
  !endif
!macroend

Section "Install"
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  SectionGetSize 0 $0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Exactly what was installed goes: a folder the user put files in stays, with them.
!define TOVIN_UNINSTALLING
Section "Uninstall"
  !include "${FILES}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
