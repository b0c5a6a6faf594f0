; Windows installer for gameshell. scripts/package runs makensis with:
;   -DLISTS=<folder with files.nsh and unfiles.nsh, the exact payload written from the stage>
;   -DOUTFILE=<installer path>  -DVERSION=<x.y.z>  [-DARCH64 for the 64-bit test build]
; The uninstaller removes precisely the listed files, so nothing else in the folders is touched.
;
; Layout under Program Files\gameshell:
;   game\gameshell.exe, game\config.xml, game\data\...   (the installation; working folder)
;   server\index.htm, login.htm, game.htm                (pages; game\..\server is the local page)
;   gameshell-check.exe, uninstall.exe

!ifndef LISTS
  !error "LISTS is not defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "gameshell-setup.exe"
!endif
!ifndef VERSION
  !define VERSION "0.0.0"
!endif

Unicode true
!ifdef ARCH64
  Target amd64-unicode
!endif
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

Name "gameshell"
OutFile "${OUTFILE}"
!ifdef ARCH64
  InstallDir "$PROGRAMFILES64\gameshell"
!else
  InstallDir "$PROGRAMFILES\gameshell"
!endif
InstallDirRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\gameshell" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "gameshell"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "gameshell setup"
VIAddVersionKey "LegalCopyright" "gameshell team"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\gameshell"

Section "gameshell"
  SetShellVarContext all
  !include "${LISTS}/files.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Shortcuts start the shell in its installation folder: it finds config.xml and data\
  ; through the working folder, which the shortcut takes from the current out path.
  SetOutPath "$INSTDIR\game"
  CreateDirectory "$SMPROGRAMS\gameshell"
  CreateShortCut "$SMPROGRAMS\gameshell\gameshell.lnk" "$INSTDIR\game\gameshell.exe" "" "$INSTDIR\game\gameshell.exe" 0
  CreateShortCut "$SMPROGRAMS\gameshell\Uninstall gameshell.lnk" "$INSTDIR\uninstall.exe"
  CreateShortCut "$DESKTOP\gameshell.lnk" "$INSTDIR\game\gameshell.exe" "" "$INSTDIR\game\gameshell.exe" 0

  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "gameshell"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "gameshell team"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\game\gameshell.exe"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$DESKTOP\gameshell.lnk"
  Delete "$SMPROGRAMS\gameshell\gameshell.lnk"
  Delete "$SMPROGRAMS\gameshell\Uninstall gameshell.lnk"
  RMDir "$SMPROGRAMS\gameshell"
  !include "${LISTS}/unfiles.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINST_KEY}"
SectionEnd
