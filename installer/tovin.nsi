; The Windows installer of Kelvora Tovin's programs: the files of the build's bin folder under
; Program Files with the documents, the uninstaller (uninstall.nsi) and its entry in
; "Programs and Features", and a Start-menu folder with the update program and the
; documents. The import library and the report library's header are for developers: only
; when that component is chosen (/DEVELOPER when silent). /S installs silently. Built by
; installer.cmake, which passes VERSION (7.04), VERSION4 (7.4.0.0), BINDIR, DOCDIR, LISTS
; (see common.nsh), UNINSTALLER_EXE (the uninstaller made first) and OUTFILE.
!define TOVIN_ACTION "installed"
!include "common.nsh"
!include FileFunc.nsh
!include Sections.nsh

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; 32-bit programs: the 32-bit Program Files (and registry view) on 64-bit Windows.
InstallDir "$PROGRAMFILES\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} Setup"

Page components
Page directory
Page instfiles

!macro TOVIN_FILE NAME
  File "${BINDIR}/${NAME}"
!macroend
!macro TOVIN_DOCUMENT SOURCE NAME
  File "/oname=$INSTDIR\${NAME}" "${DOCDIR}/${SOURCE}"
!macroend

Section "Programs (required)" SEC_PROGRAMS
  SectionIn RO
  SetShellVarContext all
  ; Files a running program holds cannot be replaced: an update over them waits for them.
  Call TovinWaitUntilFree
  SetOutPath "$INSTDIR"
  !include "${LISTS}/program_files.nsh"
  CreateDirectory "$INSTDIR\Docs"
  !include "${LISTS}/document_files.nsh"
  File "/oname=$INSTDIR\${UNINSTALLER}" "${UNINSTALLER_EXE}"

  CreateDirectory "${START_MENU}"
  CreateShortcut "${START_MENU}\Kelvora Tovin (CCMS) Data Update.lnk" "$INSTDIR\TovinUpd.exe"
  CreateShortcut "${START_MENU}\Read Me.lnk" "$INSTDIR\README.txt"
  CreateShortcut "${START_MENU}\Documents.lnk" "$INSTDIR\Docs"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ; The uninstaller runs in place and ends when everything is removed, so whoever starts it
  ; (Windows, a deployment tool, a script) may wait for it and read its exit code.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "Files for developers (import library, header)" SEC_DEVELOPER
  SetOutPath "$INSTDIR"
  !include "${LISTS}/developer_files.nsh"
  CreateDirectory "$INSTDIR\Include"
  !include "${LISTS}/developer_document_files.nsh"
SectionEnd

Section "-Size"
  ; In KB, as "Programs and Features" shows it.
  SectionGetSize ${SEC_PROGRAMS} $0
  ${If} ${SectionIsSelected} ${SEC_DEVELOPER}
    SectionGetSize ${SEC_DEVELOPER} $1
    IntOp $0 $0 + $1
  ${EndIf}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; After the sections, whose numbers it uses.
Function .onInit
  !insertmacro TOVIN_REQUIRE_ADMIN "installed"
  ; Silently the components come from the command line: /DEVELOPER adds the files for
  ; developers.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DEVELOPER" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SEC_DEVELOPER}
  ${EndIf}
FunctionEnd
