; SPDX-License-Identifier: MIT
; SPDX-FileCopyrightText: The Tavimor developers
;
; The Windows installer of Tavimor (makensis, from scripts/windows/package.sh):
;   makensis -DVERSION=<x.y> -DSTAGE=<install folder> -DOUTFILE=<setup.exe> tavimor.nsi
; <install folder>.files.nsh removes the staged files (package.sh writes it).
; The user chooses an install for themselves (the default; no administrator rights, under
; %LOCALAPPDATA%\Programs) or for every user of the computer (Program Files). A silent
; install (/S) is for the current user; /AllUsers asks for every user.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!define PRODUCT "Tavimor"
!define PUBLISHER "The Tavimor developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavimor"
!define DRAFT_PROGID "Tavimor.Draft"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_INSTALLMODE_FUNCTION install_mode_chosen
!define MULTIUSER_INSTALLMODE_UNFUNCTION un.install_mode_chosen
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh

!define MUI_ICON "${STAGE}\tavimor.ico"
!define MUI_UNICON "${STAGE}\tavimor.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\tavimor.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "MIT licence, ${PUBLISHER}"

; A per-user install goes where Windows keeps programs of one user, as Program Files
; holds those of every user.
Function install_mode_chosen
  ${If} $MultiUser.InstallMode == "CurrentUser"
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}"
  ${EndIf}
FunctionEnd
Function un.install_mode_chosen
FunctionEnd

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd
Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Tavimor" main
  SectionIn RO
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The Start menu entry, with the program's own icon.
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\tavimor.exe" "" "$INSTDIR\tavimor.exe" 0

  ; Apps & features: name, version, publisher, icon, size and how to remove it. SHCTX is
  ; the current user's or the machine's registry, as the install mode says.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavimor.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; Drafts are JSON files, a type many programs open: Tavimor is offered under "Open with"
  ; for .json, never made the default, and .xml is left alone.
  WriteRegStr SHCTX "Software\Classes\${DRAFT_PROGID}" "" "Tavimor draft"
  WriteRegStr SHCTX "Software\Classes\${DRAFT_PROGID}\DefaultIcon" "" "$INSTDIR\tavimor.exe,0"
  WriteRegStr SHCTX "Software\Classes\${DRAFT_PROGID}\shell\open\command" "" '"$INSTDIR\tavimor.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\.json\OpenWithProgids" "${DRAFT_PROGID}" ""
  WriteRegStr SHCTX "Software\Classes\Applications\tavimor.exe\shell\open\command" "" '"$INSTDIR\tavimor.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\Applications\tavimor.exe\SupportedTypes" ".json" ""
  WriteRegStr SHCTX "Software\Classes\Applications\tavimor.exe\SupportedTypes" ".xml" ""
  WriteRegStr SHCTX "Software\Classes\Applications\tavimor.exe" "FriendlyAppName" "${PRODUCT}"
  ; Explorer reads the new entries without a restart.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegValue SHCTX "Software\Classes\.json\OpenWithProgids" "${DRAFT_PROGID}"
  DeleteRegKey SHCTX "Software\Classes\${DRAFT_PROGID}"
  DeleteRegKey SHCTX "Software\Classes\Applications\tavimor.exe"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; Only what the installer put there goes (files.nsh, the list of the staged files), so
  ; that nothing else in a folder chosen for the install is touched. Settings and recovery
  ; drafts under %APPDATA%\tavimor stay, as the user's own data.
  !include "${STAGE}.files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
