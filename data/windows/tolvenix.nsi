; The Windows installer: the files of the zip into Program Files, an entry
; in the Start menu and in the list of installed programs, and an
; uninstaller that takes away all of it. Built by scripts/package --windows:
;   makensis -DVERSION=1.0.0 -DFILES=folder -DLIST=files.nsh -DOUTFILE=setup.exe
; where the list inserts the macro named by "each" once for every file.

Unicode true
; 64-bit: an x86 installer under a Windows without 32-bit support does nothing.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

Name "Tolvenix"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tolvenix"
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tolvenix"
!define SHORTCUT "$SMPROGRAMS\Tolvenix.lnk"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!macro installone name
  File "${FILES}/${name}"
!macroend

!macro removeone name
  Delete "$INSTDIR\${name}"
!macroend

Section
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  !define each installone
  !include "${LIST}"
  !undef each
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\tolvenix.exe"
  WriteRegStr HKLM "${KEY}" "DisplayName" "Tolvenix"
  WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${KEY}" "Publisher" "The Tolvenix developers"
  WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\tolvenix.exe"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there: files of the player's own in the
; folder stay, and so does the folder then.
Section Uninstall
  SetShellVarContext all
  Delete "${SHORTCUT}"
  !define each removeone
  !include "${LIST}"
  !undef each
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${KEY}"
SectionEnd
