; The Windows installer of both programs, for one user: no administrator
; rights, the programs in the user's own program folder, shortcuts in the
; user's Start menu, an entry in the list of installed programs.
;
;   makensis -INPUTCHARSET UTF8 -DSETUP=…\setup.exe -DPACKAGE=…\package.nsh installer.nsi
;
; PACKAGE (written by windows/installer.cmake) defines VERSION, the Start-menu
; names (the Name= of the desktop entries, RACETALLY_NAME, VOWELSORT_NAME),
; and two macros: InstallFiles (every file of the install folder) and
; RemoveFiles (the same files and their folders), so that the uninstaller
; removes exactly what was installed and nothing a user put there.
; A 64-bit installer for 64-bit programs: it runs where they do, and the
; uninstall key lands in the registry's 64-bit view.
Target amd64-unicode
SetCompressor /SOLID lzma
!include "${PACKAGE}"
!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\racetally-vowelsort"

; The names in quotes: the pages put them after words they would otherwise
; have to be declined for («Установка …», «для установки …»).
Name "«${RACETALLY_NAME}» и «${VOWELSORT_NAME}»"
; In place of the maker's name and version of the installer system.
BrandingText "«${RACETALLY_NAME}» и «${VOWELSORT_NAME}», версия ${VERSION}"
OutFile "${SETUP}"
InstallDir "$LOCALAPPDATA\Programs\racetally-vowelsort"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel user
ShowInstDetails show
ShowUninstDetails show
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "${RACETALLY_NAME} и ${VOWELSORT_NAME}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка программ «${RACETALLY_NAME}» и «${VOWELSORT_NAME}»"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "© 2026 The racetally and vowelsort developers"

!define MUI_ABORTWARNING
!define MUI_ICON "${__FILEDIR__}\vowelsort.ico"
!define MUI_UNICON "${__FILEDIR__}\vowelsort.ico"
!insertmacro MUI_PAGE_DIRECTORY
; The subtitle and the finish page's title name the programs in few words:
; with both names in full they run out of their lines.
!define MUI_PAGE_HEADER_SUBTEXT "Подождите, идет копирование файлов программ."
; The list of what was done stays until the user moves on.
!define MUI_FINISHPAGE_NOAUTOCLOSE
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "Программы установлены"
!insertmacro MUI_PAGE_FINISH
; Two programs go: the uninstaller's pages speak of them in the plural
; (the language file's texts are written for one program).
!define MUI_UNCONFIRMPAGE_TEXT_TOP "Программы $(^NameDA) будут удалены из вашего ПК. Нажмите кнопку $\"Удалить$\", чтобы удалить их."
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "Удаление программ успешно завершено."
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Section
  SetShellVarContext current
  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Started from the Start menu, the programs work in the user's own folder,
  ; where vowelsort reads slova.txt and writes sort.txt, as on Linux.
  SetOutPath "$PROFILE"
  CreateShortcut "$SMPROGRAMS\${RACETALLY_NAME}.lnk" "$INSTDIR\racetally.exe" "" "$INSTDIR\racetally.exe" 0
  CreateShortcut "$SMPROGRAMS\${VOWELSORT_NAME}.lnk" "$INSTDIR\vowelsort.exe" "" "$INSTDIR\vowelsort.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${RACETALLY_NAME} и ${VOWELSORT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The racetally and vowelsort developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vowelsort.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${INSTALLED_KB}
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${RACETALLY_NAME}.lnk"
  Delete "$SMPROGRAMS\${VOWELSORT_NAME}.lnk"
  !insertmacro RemoveFiles
  Delete "$INSTDIR\uninstall.exe"
  ; Left in place if the user keeps files of their own in it.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
