# Shared helpers for the project's scripts. Source it; it defines functions only.

GS_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Starts a private Xvfb on the first free display number from 90 on and exports DISPLAY.
# Sets XVFB_PID; stop it with xvfb_stop (by PID, never by name).
xvfb_start() {
  local size=${1:-1280x1024x24} out
  # The harness's own Xvfb starter: a free display number, ours only when its lock file names
  # our server (two starts at once may pick the same number), -noreset.
  out=$(PYTHONPATH="$GS_ROOT/tests" python3 -c \
    'import sys; from harness.display import xvfb_for_scripts; sys.exit(xvfb_for_scripts(sys.argv[1:]))' \
    "$size") && [ -n "$out" ] || {
    echo "xvfb_start: no free display" >&2
    return 1
  }
  read -r DISPLAY XVFB_PID <<<"$out"
  export DISPLAY
}

xvfb_stop() {
  [ -n "${XVFB_PID:-}" ] || return 0
  kill "$XVFB_PID" 2>/dev/null
  # Not a child of this shell (the harness started it): wait until it has gone, or is only
  # left for its new parent to reap.
  local _ state
  for _ in $(seq 50); do
    state=$(sed 's/.*) //' "/proc/$XVFB_PID/stat" 2>/dev/null | cut -d' ' -f1)
    [ -n "$state" ] && [ "$state" != Z ] || break
    sleep 0.1
  done
  kill -9 "$XVFB_PID" 2>/dev/null
  XVFB_PID=
}

# Starts a private X display that toolkits and Wine see as two 1280 x 1024 monitors side by
# side (left one primary, at the origin; screen 2560 x 1024), on the first free display number
# from 90 on, and exports DISPLAY. Xvfb cannot do it: the monitors `xrandr --setmonitor` makes
# there have no output, and GDK and Wine list only outputs. The X.Org server with its dummy
# driver has outputs (DUMMY0, DUMMY1...) that xrandr switches on and off as monitors are
# plugged and pulled. The server touches neither the console (it shares the VT and never
# switches to it) nor the machine's own input devices. Its messages are added to $1 (default: a file
# in its own folder). Sets XORG_PID and XORG_DIR; stop it with xorg_two_monitors_stop.
# `xorg_two_monitors_arrange 1` and `... 2` pull the right monitor and plug it back.
xorg_two_monitors_start() {  # [log]
  local n try
  XORG_DIR=$(mktemp -d /tmp/gs-xorg.XXXXXX) || return 1
  local log=${1:-$XORG_DIR/server.log}
  cat >"$XORG_DIR/xorg.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "gs-dummy"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Monitor"
  Identifier "gs-monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "gs-screen"
  Device "gs-dummy"
  Monitor "gs-monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2560 1024
  EndSubSection
EndSection
EOF
  mkdir -p "$XORG_DIR/conf.d"
  for n in $(seq 90 250); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xorg ":$n" -config "$XORG_DIR/xorg.conf" -configdir "$XORG_DIR/conf.d" -sharevts -novtswitch \
      -noreset -nolisten tcp -ac -logfile "$XORG_DIR/Xorg.log" >>"$log" 2>&1 &
    XORG_PID=$!
    for _ in $(seq 100); do
      # Ours only when the lock names our server, as in xvfb_start.
      if [ -e "/tmp/.X11-unix/X$n" ] && [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$XORG_PID" ]; then
        export DISPLAY=":$n"
        for try in 1 2 3; do
          xorg_two_monitors_arrange 2 && return 0
        done
        echo "xorg_two_monitors_start: display :$n did not take two monitors: $(xrandr --listmonitors 2>&1 | head -1)" >&2
        xorg_two_monitors_stop
        return 1
      fi
      kill -0 "$XORG_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$XORG_PID" 2>/dev/null; wait "$XORG_PID" 2>/dev/null
  done
  echo "xorg_two_monitors_start: no free display, or the X.Org server does not start: $(tail -3 "$log" 2>/dev/null)" >&2
  rm -rf "$XORG_DIR"; XORG_PID=; XORG_DIR=
  return 1
}

# Plugs in (2) or pulls (1) the right monitor of the display xorg_two_monitors_start made, and
# returns once the server lists that many monitors.
xorg_two_monitors_arrange() {  # 1|2
  local mode=1280x1024_60
  # The monitors' mode, the usual timings of 1280 x 1024 at 60 Hz: made by the first call (a
  # second one is refused, the mode being there), given to both outputs every time (harmless
  # when they have it).
  xrandr --newmode "$mode" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync 2>/dev/null
  xrandr --addmode DUMMY0 "$mode" && xrandr --addmode DUMMY1 "$mode" || return 1
  if [ "$1" = 2 ]; then
    xrandr --fb 2560x1024 --output DUMMY0 --mode "$mode" --pos 0x0 --primary \
      --output DUMMY1 --mode "$mode" --pos 1280x0 || return 1
  else
    xrandr --output DUMMY1 --off --output DUMMY0 --mode "$mode" --pos 0x0 --primary --fb 1280x1024 || return 1
  fi
  xrandr --listmonitors | head -1 | grep -qx "Monitors: $1"
}

xorg_two_monitors_stop() {
  if [ -n "${XORG_PID:-}" ]; then
    kill "$XORG_PID" 2>/dev/null
    wait "$XORG_PID" 2>/dev/null
  fi
  [ -n "${XORG_DIR:-}" ] && rm -rf "$XORG_DIR"
  XORG_PID=; XORG_DIR=
  return 0
}

# Builds targets $2... of preset $1 (-j2), configuring the preset first where its build folder
# has not been configured yet (a fresh clone's empty build/). The run scripts name there every
# program their run uses, so a first run needs nothing built before it.
build_targets() {  # preset target...
  local preset=$1; shift
  [ -f "$GS_ROOT/build/$preset/build.ninja" ] || (cd "$GS_ROOT" && cmake --preset "$preset" >/dev/null) || return 1
  (cd "$GS_ROOT" && cmake --build --preset "$preset" -j2 --target "$@")
}

# The whole working tree of the repository at $GS_ROOT (tracked and untracked files, minus
# what git ignores) as a tree object; the index and the working tree stay as they are.
working_tree_object() {
  local idx rc=0; idx=$(mktemp)
  cp "$(git -C "$GS_ROOT" rev-parse --absolute-git-dir)/index" "$idx"
  (cd "$GS_ROOT" && GIT_INDEX_FILE=$idx git add -A . >/dev/null 2>&1 && GIT_INDEX_FILE=$idx git write-tree) || rc=1
  rm -f "$idx"
  return $rc
}

# Wine's 64-bit loader, called directly: the `wine` wrapper would pick the 32-bit one.
wine64_bin() {
  local c
  for c in /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null)"; do
    [ -n "$c" ] && [ -x "$c" ] && { echo "$c"; return 0; }
  done
  return 1
}

wine32_bin() {
  local c=/usr/lib/wine/wine
  [ -x "$c" ] || return 1
  # The 32-bit loader is only useful where the kernel runs i386 binaries.
  "$c" --version >/dev/null 2>&1 || return 1
  echo "$c"
}

# The benches' third program; only they want it, so the project's set-up does not install it.
chromium_install() {
  command -v chromium >/dev/null && return 0
  local sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends chromium >/dev/null
}

# The one place that says how our Wine runs are set up. wine_env exports the environment
# every Wine run of ours uses: the prefix (this tree's unless WINEPREFIX names another), quiet,
# no Mono installer popping up on first start. Options, for the runs that want them:
#   --no-html   no HTML engine either (mshtml off): without one installed, Wine would offer
#               to download it, a window of its own beside the program's
#   --no-menus  no menu entries or file associations on the host for the shortcuts Wine sees
# Python harnesses take the whole environment of a Windows program from here too:
#   bash -c '. scripts/lib.sh; wine_env [OPTIONS]; wine_run env -0'
wine_env() {  # [--no-html] [--no-menus]
  local overrides=${WINEDLLOVERRIDES:-mscoree=} html=1 menus=1 o
  for o; do
    case $o in
      --no-html) html=0 ;;
      --no-menus) menus=0 ;;
      *) echo "wine_env: unknown option $o" >&2; return 2 ;;
    esac
  done
  [ $html = 1 ] || overrides="mscoree=;mshtml="
  [ $menus = 1 ] || overrides="$overrides;winemenubuilder.exe=d"
  export WINEPREFIX=${WINEPREFIX:-$GS_ROOT/build/wineprefix}
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=$overrides
}

# The locale of a Windows program of ours: the ANSI code page 936. Set for Wine's programs
# only (no generated locale is needed for that), never for the scripts around them.
WINE_LOCALE=(LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8)

# Runs a program (a Wine loader and what it runs) in that locale; wine_exec replaces the
# calling (sub)shell with it, so that its process id is the program's.
wine_run() {  # loader exe args...
  env "${WINE_LOCALE[@]}" "$@"
}
wine_exec() {  # loader exe args...
  exec env "${WINE_LOCALE[@]}" "$@"
}

# Initialises the prefix once (needs DISPLAY).
# A prefix whose making was cut short, or that was made before the 32-bit loader could run,
# lacks parts of its registry (32-bit COM classes such as the GIF decoder, so 32-bit picture
# loads fail); the marker, written only once the making has ended well, names the loaders it
# was made for, and any other prefix is brought up to date once, every step waited for.
wine_prefix_init() {
  wine_env
  local w; w=$(wine64_bin) || return 1
  local marker=$WINEPREFIX/.gs-prefix-made want=wine64 how=
  wine32_bin >/dev/null && want="wine64 wine32"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    how=-i
  elif [ "$(cat "$marker" 2>/dev/null)" != "$want" ]; then
    how=-u
  fi
  if [ -n "$how" ]; then
    mkdir -p "$WINEPREFIX"
    rm -f "$marker"
    local rc=0
    (wine_env --no-html; wine_run "$w" wineboot "$how") >/dev/null 2>&1 || rc=$?
    "$(dirname "$w")/wineserver" -w 2>/dev/null || wineserver -w 2>/dev/null || true
    [ "$rc" = 0 ] && echo "$want" >"$marker"
  fi
  # Unmanaged windows: with no window manager on the private display, Wine would wait about
  # two seconds for a manager's answer each time a managed window is hidden.
  if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine_run "$w" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    "$(dirname "$w")/wineserver" -w 2>/dev/null || true
  fi
}

# Starts this prefix's Wine session (one server for every program that follows) for the
# display $DISPLAY of size $1 (WxH), and, given the 64-bit display_check.exe as $2, waits
# until Wine sees that display: its screen that size and its cursor where the display's
# pointer is. A session whose desktop process could not reach the display (one started
# without it, or on a display that has gone) keeps a screen of 1024 x 768 that no pointer
# moves for every later program, so a session that was already running for the prefix is
# ended first, and one that does not see the display is ended and started again, twice at
# most. Prints what it found when that fails, and returns non-zero.
wine_session_start() {  # WxH [display_check.exe]
  local w; w=$(wine64_bin) || { echo "no 64-bit Wine loader"; return 1; }
  local server; server="$(dirname "$w")/wineserver"
  local size=$1 check=${2:-} sw sh try seen rc
  sw=${size%%x*}; sh=${size#*x}; sh=${sh%%x*}
  for try in 1 2 3; do
    if ! "$server" -p 2>/dev/null; then
      echo "note: a Wine session of $WINEPREFIX was running already; it is ended so this one is on $DISPLAY"
      "$server" -k 2>/dev/null; "$server" -w 2>/dev/null
      "$server" -p 2>/dev/null || { echo "wineserver -p failed (try $try)"; continue; }
    fi
    [ -n "$check" ] || return 0
    # Into a file: the session's helper processes, started by this first program, inherit its
    # output and would hold a pipe open until the session ends.
    seen=$(mktemp)
    wine_run "$w" "$check" "$sw" "$sh" 321 123 60 >"$seen" 2>&1; rc=$?
    if [ $rc = 0 ]; then
      [ "$try" = 1 ] || echo "Wine sees display $DISPLAY (try $try): $(tr -d '\r' <"$seen")"
      rm -f "$seen"; return 0
    fi
    echo "Wine does not see display $DISPLAY (try $try): $(tr -d '\r' <"$seen")"
    rm -f "$seen"
    "$server" -k 2>/dev/null; "$server" -w 2>/dev/null
  done
  return 1
}

# Ends this prefix's Wine session and waits until it has gone, so that no program of it
# outlives the display it was started on.
wine_session_stop() {
  local server; server="$(dirname "$(wine64_bin)")/wineserver"
  "$server" -k 2>/dev/null; "$server" -w 2>/dev/null
  return 0
}

# The one reader of a summary line. Prints "P F" from the last line "P passed, F failed" of
# the file $1, given the exit code $2 of what wrote it: no such line counts as one failure,
# and so does a non-zero exit code that came with no failure counted.
summary_counts() {
  local out=$1 rc=$2 line p f
  line=$(tr -d '\r' <"$out" | grep -E '^[0-9]+ passed, [0-9]+ failed$' | tail -1)
  p=${line%% passed*}; f=${line#* passed, }; f=${f%% failed*}
  [ -n "$line" ] || { p=0; f=1; }
  if [ "$rc" != 0 ] && [ "$f" = 0 ]; then f=1; fi
  echo "$p $f"
}

# Counts a GoogleTest run's output (file $1) and exit code ($2) into the globals
# LAYER_PASS and LAYER_FAIL, and prints one line "FAIL <label $3>: <test>" per failed test.
# A run that printed no summary counts as one failure.
count_gtest() {
  local out=$1 rc=$2 label=${3:-$(basename "$1")} p f
  p=$(tr -d '\r' <"$out" | sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' | tail -1)
  f=$(tr -d '\r' <"$out" | sed -n 's/^\[  FAILED  \] \([0-9]*\) test.*/\1/p' | tail -1)
  p=${p:-0}; f=${f:-0}
  if [ "$rc" != 0 ] && [ "$f" = 0 ]; then f=1; fi
  if [ "$p" = 0 ] && [ "$f" = 0 ]; then f=1; fi
  LAYER_PASS=$((LAYER_PASS + p)); LAYER_FAIL=$((LAYER_FAIL + f))
  # Each failed test once (GoogleTest lists them again at the end), with where it failed.
  tr -d '\r' <"$out" | sed -n 's/^\[  FAILED  \] \([^ ]*\) (.*/\1/p' | sort -u | sed "s|^|FAIL $label: |"
  if [ "$f" != 0 ] && ! tr -d '\r' <"$out" | grep -q '^\[  FAILED  \] [^ ]* ('; then
    echo "FAIL $label: exit code $rc, no test failure named (see $out)"
  fi
  tr -d '\r' <"$out" | grep -E '^[^ ]*:[0-9]+: Failure|^[^ ]*\([0-9]+\): error' | head -20 | sed 's/^/  /'
  return 0
}

# Runs the native GoogleTest program tests/$1's $2 of each preset built for it (linux, then
# linux-asan unless GS_QUICK=1) from its source folder, and ends with the summary line.
gtest_layer() {  # folder program[:preset]...  (a preset after a colon: built only there)
  local dir=$1; shift
  local p exe rc log spec prog only
  local logs=$GS_ROOT/build/test-logs; mkdir -p "$logs"
  local presets=(linux linux-asan); [ "${GS_QUICK:-}" = 1 ] && presets=(linux)
  LAYER_PASS=0; LAYER_FAIL=0
  for spec in "$@"; do
    prog=${spec%%:*}; only=; [ "$spec" != "$prog" ] && only=${spec#*:}
    for p in "${presets[@]}"; do
      [ -n "$only" ] && [ "$only" != "$p" ] && continue
      exe=$GS_ROOT/build/$p/tests/$dir/$prog; log=$logs/$prog-$p.log
      if [ -x "$exe" ]; then
        (cd "$GS_ROOT/tests/$dir" && "$exe") >"$log" 2>&1; rc=$?
        count_gtest "$log" $rc "$prog ($p)"
      else
        echo "FAIL $prog ($p): not built"; LAYER_FAIL=$((LAYER_FAIL + 1))
      fi
    done
  done
  echo "$LAYER_PASS passed, $LAYER_FAIL failed"
  [ "$LAYER_FAIL" = 0 ]
}

# The parts of one layer, run side by side (each on its own display and in its own folder):
# part_start starts a command in the background with its output kept; parts_finish waits for
# every part, prints each part's output in the order they were started (without its summary
# line), and ends with their sum, "N passed, N failed". A part that printed no summary, or
# ended with an error its summary does not count, is a failure named after it.
PARTS=(); PARTS_DIR=
part_start() {  # name command...
  [ -n "$PARTS_DIR" ] || PARTS_DIR=$(mktemp -d) || return 1
  local name=$1; shift
  "$@" >"$PARTS_DIR/${#PARTS[@]}.out" 2>&1 &
  PARTS+=("$! $name")
}
parts_finish() {
  local passed=0 failed=0 i item pid name out rc p f
  for i in "${!PARTS[@]}"; do
    item=${PARTS[$i]}; pid=${item%% *}; name=${item#* }; out=$PARTS_DIR/$i.out
    wait "$pid"; rc=$?
    tr -d '\r' <"$out" | grep -vE '^[0-9]+ passed, [0-9]+ failed$'
    read -r p f < <(summary_counts "$out" "$rc")
    if ! tr -d '\r' <"$out" | grep -qE '^[0-9]+ passed, [0-9]+ failed$'; then
      echo "FAIL $name gave no total (exit code $rc)"
    elif [ "$rc" != 0 ] && ! tr -d '\r' <"$out" | grep -q '^FAIL'; then
      echo "FAIL $name ended with exit code $rc"
    fi
    passed=$((passed + p)); failed=$((failed + f))
  done
  rm -rf "$PARTS_DIR"; PARTS=(); PARTS_DIR=
  echo "$passed passed, $failed failed"
  [ "$failed" = 0 ]
}
