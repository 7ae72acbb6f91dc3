; The VDFlash installer: a per-user install, with no administrator rights, into the user's
; own programs folder, so that the bin folder, where every update writes its script,
; belongs to the user who runs the updates. makensis -DVERSION=... -DPROGRAM_DIR=...
; -DICON=... -DOUTPUT=... VDFlash.nsi

; A 64-bit installer, for a 64-bit program (and a system with no 32-bit layer).
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define APP "VDFlash"
!define COMPANY "Korventa Systems, Inc."
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"

Name "${APP} ${VERSION}"
OutFile "${OUTPUT}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show

VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "FileDescription" "${APP} ${VERSION} setup: Vandrel Firmware Update Program"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (C) 2006 ${COMPANY}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "VDFlash"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "${PROGRAM_DIR}\VDFlash.exe"
    File "${PROGRAM_DIR}\README.txt"
    SetOutPath "$INSTDIR\bin"
    File "${PROGRAM_DIR}\bin\*.*"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
    CreateShortCut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\VDFlash.exe" "" "$INSTDIR\VDFlash.exe" 0
    CreateShortCut "$SMPROGRAMS\${APP} Readme.lnk" "$INSTDIR\README.txt"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\VDFlash.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Everything the installer put there, and a script an interrupted update left behind; the
; user's settings (HKCU\software\Korventa Systems\VDFlash) stay.
Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\${APP}.lnk"
    Delete "$SMPROGRAMS\${APP} Readme.lnk"
    Delete "$INSTDIR\VDFlash.exe"
    Delete "$INSTDIR\README.txt"
    RMDir /r "$INSTDIR\bin"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
