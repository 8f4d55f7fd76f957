; KeyDeck's installer: per user, without administrator rights, into the user's
; own programs folder, where the program can keep its stores beside itself.
; makensis -DVERSION=x.y.z -DOUTFILE=... -DFILES_DIR=<lists> -DICON=... keydeck.nsi
; Silent: keydeck-setup-x.y.z.exe /S [/AUTOSTART]  (/AUTOSTART: start at login)
Unicode true
; 64-bit: KeyDeck is a 64-bit program, and Wine without its 32-bit part runs it too.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!define APP "KeyDeck"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KeyDeck"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\KeyDeck"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "FileDescription" "${APP} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${APP}"
VIAddVersionKey "LegalCopyright" "${APP}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\keydeck.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "KeyDeck" SecProgram
    SectionIn RO
    SetShellVarContext current
    !include "${FILES_DIR}\install-files.nsh"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortCut "$SMPROGRAMS\KeyDeck.lnk" "$INSTDIR\keydeck.exe" "" "$INSTDIR\keydeck.exe" 0
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${APP}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\keydeck.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Start KeyDeck at login" SecLogin
    ; Hidden, in the notification area, as "-hid" starts it.
    WriteRegStr HKCU "${RUN_KEY}" "${APP}" '"$INSTDIR\keydeck.exe" -hid'
SectionEnd

Function .onInit
    SetShellVarContext current
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/AUTOSTART" $R1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecLogin}
    ${EndIf}
FunctionEnd

Function .onVerifyInstDir
    ; Not below the system's programs folders: only an administrator writes there.
    StrLen $0 "$PROGRAMFILES64"
    StrCpy $1 "$INSTDIR" $0
    StrCmp $1 "$PROGRAMFILES64" 0 +2
    Abort
FunctionEnd

Section "Uninstall"
    SetShellVarContext current
    DeleteRegValue HKCU "${RUN_KEY}" "${APP}"
    Delete "$SMPROGRAMS\KeyDeck.lnk"
    !include "${FILES_DIR}\uninstall-files.nsh"
    Delete "$INSTDIR\uninstall.exe"
    ; Stays while the user's stores (ledeffect.xml, sidemodel.xml, record.xml,
    ; macro.xml) are in it.
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
