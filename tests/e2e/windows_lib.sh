# The Windows tests' part of the toolkit: the cross-built .zip unpacked, a fresh Wine prefix, the game under Wine
# (started, waited on and stopped by lib.sh's functions, through GAME). Source after lib.sh. Packages (Debian): g++-mingw-w64-x86-64 mingw-w64-x86-64-dev wine wine64,
# with lib.sh's and pulseaudio for a sound device.
# shellcheck disable=SC2034  # several variables here are set for the test scripts to read

WINDOWS_OUT="$TAPSPRINT_BUILD/windows"  # the cross-build's folder; its libraries stay cached there
WINDOWS_ZIP=""                          # the .zip the cross-build made
WINDOWS_DIR=""                          # where it is unpacked (holds TapSprint.exe, bmp/, xm/...)
# Root runs Wine's server and the game ahead of other work on the machine, as the music tests do
# for the Linux game: under Wine each key press passes through the server and two of the game's
# threads before a tick reads it.
WINE_PRIORITY=("${FOREGROUND_PRIORITY[@]}")

# build_windows_package: cross-builds (libraries reused when cached) and unpacks the .zip. Under ctest the
# build is the fixture test e2e.windows_build, made once for both Windows tests (WINDOWS_PREBUILT=1):
# then only its .zip is unpacked.
build_windows_package() {
  local started=$SECONDS log="$E2E_WORK/build-windows.log"
  if [ "${WINDOWS_PREBUILT:-0}" = 1 ] && compgen -G "$WINDOWS_OUT/TapSprint-*-win64.zip" >/dev/null; then
    note "the cross-build is the fixture's, in $WINDOWS_OUT"
  else
    (cd "$TAPSPRINT_SOURCE" && TAPSPRINT_HOST_BUILD="$TAPSPRINT_BUILD" scripts/build-windows.sh "$WINDOWS_OUT") \
      >"$log" 2>&1 || fail "the cross-build failed: $(tail -n 20 "$log")"
    note "cross-build took $((SECONDS - started)) s ($(grep -- '-- libraries' "$log" | cut -c4-))"
  fi
  WINDOWS_ZIP=$(ls "$WINDOWS_OUT"/TapSprint-*-win64.zip)
  mkdir -p "$E2E_WORK/unpacked"
  (cd "$E2E_WORK/unpacked" && cmake -E tar xf "$WINDOWS_ZIP") || fail "cannot unpack $WINDOWS_ZIP"
  WINDOWS_DIR=$(echo "$E2E_WORK"/unpacked/TapSprint-*-win64)
  [ -f "$WINDOWS_DIR/TapSprint.exe" ] || fail "$(basename "$WINDOWS_ZIP") holds no TapSprint-*-win64/TapSprint.exe"
}


# start_wine: a fresh Wine prefix in the scratch folder, fully set up before the game's first start:
# wineboot -i returns while its set-up programs still run, so wineserver -w waits for them all
# (a game started meanwhile can come up as a black screen without a window). Then the game
# runs through GAME, a wrapper that starts it under Wine from an empty folder (not the .exe's),
# with TapSprint.exe from TAPSPRINT_EXE (default: the unpacked one) and the carriage returns
# of Windows line ends taken off its output.
start_wine() {
  local started=$SECONDS
  export WINEPREFIX="$E2E_WORK/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
  on_exit wineserver -k
  env -u DISPLAY wineboot -i >"$E2E_WORK/wineboot.log" 2>&1 || fail "wineboot failed: $(tail -n 5 "$E2E_WORK/wineboot.log")"
  # DirectDraw through Wine's GDI renderer: its default, OpenGL, is drawn by software in Xvfb and
  # costs the game so much CPU per frame that several ticks, and the key presses between them,
  # are run together.
  env -u DISPLAY wine reg add 'HKCU\Software\Wine\Direct3D' /v renderer /t REG_SZ /d gdi /f \
    >>"$E2E_WORK/wineboot.log" 2>&1 || fail "cannot choose Wine's GDI renderer"
  wineserver -w
  note "a fresh Wine prefix took $((SECONDS - started)) s"
  "${WINE_PRIORITY[@]}" wineserver -p
  mkdir -p "$E2E_WORK/elsewhere"
  GAME="$E2E_WORK/wine-game"
  cat >"$GAME" <<EOF
#!/usr/bin/env bash
cd "$E2E_WORK/elsewhere"
${WINE_PRIORITY[*]} wine "\${TAPSPRINT_EXE:-$WINDOWS_DIR/TapSprint.exe}" > >(exec sed -u 's/\r\$//') 2> >(exec sed -u 's/\r\$//' >&2)
status=\$?
wait
exit \$status
EOF
  chmod +x "$GAME"
}

# give_priority PID: root runs the process ahead of other work on the machine (see WINE_PRIORITY).
give_priority() {
  [ ${#WINE_PRIORITY[@]} -eq 0 ] || renice -n -10 -p "$1" >/dev/null
}

# The visible dialog windows: Wine's message boxes (the game's own windows are of the normal type).
windows_message_boxes() {
  local window
  for window in $(xdotool search --onlyvisible --name . 2>/dev/null || true); do
    grep -q '_NET_WM_WINDOW_TYPE_DIALOG' <<<"$(xprop -id "$window" _NET_WM_WINDOW_TYPE 2>/dev/null)" && echo "$window"
  done
  return 0
}

# dismiss_windows_box NAME SECONDS: waits for a message box, keeps a screenshot of it in
# MESSAGE_SHOT (NAME-box.png), and presses Enter in it; fails if none appears in time, if it is
# not the game's own (a crash dialog of Wine's is titled otherwise) or if it stays.
dismiss_windows_box() {
  local name=$1 deadline=$(($(now_ms) + $2 * 1000)) box="" i
  while :; do
    box=$(windows_message_boxes)
    box=${box%%$'\n'*}
    [ -n "$box" ] && break
    game_running || fail "the game ended without showing a message box; stderr: $(cat "$GAME_ERR")"
    (($(now_ms) < deadline)) || fail "no message box appeared within $2 s (see $(viewable "$(screenshot "$name-no-box")"))"
    sleep 0.2
  done
  sleep 0.5
  MESSAGE_SHOT=$(viewable "$(screenshot "$name-box")")
  MESSAGE_TEXT=$(xdotool getwindowname "$box")
  grep -qiE '^tap ?sprint$' <<<"$MESSAGE_TEXT" || fail "the message box is titled '$MESSAGE_TEXT', not by the game (see $MESSAGE_SHOT)"
  xdotool windowfocus --sync "$box" key --clearmodifiers Return
  for ((i = 0; i < 50; i++)); do
    [ -z "$(windows_message_boxes)" ] && return 0
    sleep 0.1
  done
  fail "Enter did not close the message box (see $MESSAGE_SHOT)"
}
