# Sourced by the installer tests: what drive C: of a Wine prefix holds, and
# the checks of an install. Needs fail(), wine() and $drive.

# Every path on drive C:, sorted. Windows' own folder is not compared: Wine
# rewrites its files as it runs. NSIS leaves the empty folder its uninstaller
# ran from in the user's temporary folder; an empty one there is not counted.
drive_tree() {
  (cd "$drive" && find . \( -path ./windows -o -path './users/*/Temp/~nsu*.tmp' -type d -empty \) -prune -o -print |
    LC_ALL=C sort)
}

installer_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\racetally-vowelsort'

# The folder UNIX_TARGET holds the files of FOLDER, byte for byte, and the
# uninstaller; the Start menu a shortcut for each desktop entry; the registry
# the uninstall key.
check_install() {
  local folder=$1 unix_target=$2
  shift 2
  local want got
  want=$( (cd "$folder" && find . -type f && echo ./uninstall.exe) | LC_ALL=C sort)
  got=$( (cd "$unix_target" && find . -type f) | LC_ALL=C sort)
  [ "$got" = "$want" ] || fail "installed files differ: $(diff <(echo "$want") <(echo "$got") | grep '^[<>]')"
  (cd "$folder" && find . -type f -print0) | while IFS= read -r -d '' file; do
    cmp -s "$folder/$file" "$unix_target/$file" || fail "$file differs from the install folder's"
  done
  local menu="$drive/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" entry name
  for entry in "$@"; do
    name=$(sed -n 's/^Name=//p' "$entry")
    [ -f "$menu/$name.lnk" ] || fail "no Start-menu shortcut '$name.lnk': $(ls "$menu")"
    echo "shortcut: $name"
  done
  local uninstall
  uninstall=$(wine reg query "$installer_key" /v QuietUninstallString 2>/dev/null | tr -d '\r') ||
    fail "no uninstall key $installer_key"
  [[ $uninstall == *'\uninstall.exe" /S'* ]] || fail "the uninstall key holds $uninstall"
}
