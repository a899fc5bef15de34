#!/usr/bin/env bash
# A long session in the real window. Starts the program on a screen of its own
# (Xvfb and openbox) and drives it only from outside, with xdotool keys and
# clicks, as a user would: good pictures of every format and bad files opened
# by typing their paths into the picture dialog, the dialog's "Preview" window
# opened and closed, "Show RGB Histogram" clicked, the charts cleared from
# their context menu. After each action it checks that the expected window
# came and went, that no other window is left open and that the window still
# answers; it samples the program's resident memory every 50 actions.
#
# Usage: bench/soak.sh [BUILD_DIR] [ACTIONS]        (build/release, 1000)
#   SOAK_SHOT=FILE     the screenshot at the end, or at a failure (/tmp/soak-end.png)
#   SOAK_TIMEOUT=SEC   how long a window may take to come or go (10)
#
# Exit status 0 when every action did what it should and the memory stayed
# within the bound printed at the end; 1 on a crash, a hang, a window left
# open or too much memory.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
actions=${2:-1000}
shot=${SOAK_SHOT:-/tmp/soak-end.png}
timeout_s=${SOAK_TIMEOUT:-10}
[[ $actions =~ ^[0-9]+$ ]] && [ "$actions" -gt 0 ] || { echo "soak: ACTIONS must be a positive number" >&2; exit 2; }

# Each run of "Show RGB Histogram" appends one point per channel value (256)
# to each of the three series.
readonly points_per_run=$((256 * 3))
readonly sample_every=50
# The memory bound: RSS may grow by this much per appended point, plus a
# fixed allowance for what the first dialogs and pictures load once.
readonly bytes_per_point_allowed=200
readonly fixed_allowance=$((10 * 1024 * 1024))

# ---------------------------------------------------------------- setup ----

scripts/install-deps.sh build run soak
# A build folder of its own is made as ./run makes it; one that exists is
# only brought up to date.
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRGBHIST_TESTS=OFF >/dev/null
nice -n 10 cmake --build "$build" -j2 --target Histogram >/dev/null
program=$build/app/Histogram

tmp=$(mktemp -d /tmp/soak.XXXXXX)
log=$tmp/program.log
x_pid='' wm_pid='' app_pid=''
action_no=0 action_kind=startup

cleanup() {
  local pid
  # The program first, so that it does not outlive its display.
  for pid in $app_pid $wm_pid $x_pid; do
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

now_ms() { date +%s%3N; }

fail() {
  echo "soak: FAIL at action $action_no of $actions ($action_kind): $*" >&2
  if [ -n "${DISPLAY:-}" ] && timeout 5 import -window root "$shot" 2>/dev/null; then
    echo "soak: the screen at the failure: $shot" >&2
  fi
  print_memory >&2 || true
  if [ -s "$log" ]; then
    echo "soak: the program's last output:" >&2
    tail -n 20 "$log" | sed 's/^/  /' >&2
  fi
  exit 1
}

# A display number nobody uses; from 90 up, clear of the low numbers people
# pick by hand.
start_x_server() {
  local n
  for n in $(seq 90 199); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
    x_pid=$!
    for _ in $(seq 100); do
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then export DISPLAY=":$n"; return; fi
      kill -0 "$x_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$x_pid" 2>/dev/null || true
    wait "$x_pid" 2>/dev/null || true
    x_pid=''
  done
  echo "soak: could not start Xvfb" >&2
  exit 1
}

start_window_manager() {
  openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
  wm_pid=$!
  local deadline=$(($(now_ms) + timeout_s * 1000))
  until [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *'window id'* ]]; do
    if ! kill -0 "$wm_pid" 2>/dev/null || [ "$(now_ms)" -ge "$deadline" ]; then
      fail "openbox did not start: $(tail -n 5 "$tmp/openbox.log" | paste -sd' ' -)"
    fi
    sleep 0.1
  done
}

# A control's rectangle "X Y W H" in the window's client area, from the
# window's form, so that the clicks follow the layout.
form_rect() {
  awk -v name="name=\"$1\"" 'index($0, name) { found = 1 }
    found && /<rect>/ { gsub(/<[^>]*>/, " "); print $1, $2, $3, $4; exit }' ui/Unit1.ui
}
crop_of() { local r; read -ra r <<<"$1"; echo "${r[2]}x${r[3]}+${r[0]}+${r[1]}"; }
centre_of() { local r; read -ra r <<<"$1"; echo "$((r[0] + r[2] / 2)) $((r[1] + r[3] / 2))"; }

# ------------------------------------------------------------ pictures ----

# Good pictures by format: bitmaps of every depth and icons written here
# with ImageMagick, the program's own icon, and the metafile fixtures. (The
# fuzzing corpora are no source: they hold what the fuzzer kept, mostly
# broken files under names without an extension.)
declare -a good_bmp good_ico good_emf good_wmf
make_good_files() {
  local dir=$tmp/good
  mkdir -p "$dir"
  convert -size 64x48 gradient:'#ff2000-#0040ff' BMP3:"$dir/gradient24.bmp"
  convert -size 48x36 -seed 7 plasma:fractal -colors 200 -type Palette -compress None BMP3:"$dir/plasma8.bmp"
  convert -size 60x40 pattern:hexagons -fill '#2080c0' -opaque black -colors 8 -type Palette -compress RLE \
    BMP3:"$dir/hexagons_rle8.bmp"
  convert -size 40x40 radial-gradient:'#20c040-#20c04000' BMP:"$dir/alpha32.bmp"
  convert -size 32x32 xc:none -fill '#c04080' -draw 'circle 16,16 16,3' "$dir/disc32.ico"
  convert -size 37x23 pattern:checkerboard -type Bilevel BMP3:"$dir/checks1.bmp"
  convert -size 33x21 -seed 3 plasma:fractal -colors 16 -type Palette -compress None BMP3:"$dir/plasma4.bmp"
  convert -size 50x30 gradient:'#00ff80-#8000ff' -define bmp:subtype=RGB565 BMP:"$dir/gradient565.bmp"
  convert -size 16x16 pattern:checkerboard -fill '#ffa000' -opaque white -type Palette "$dir/checks16.ico"
  # Four images, the largest stored as PNG.
  convert -size 64x64 -seed 5 plasma:fractal -define icon:auto-resize=16,32,48,256 "$dir/plasma_sizes.ico"

  good_bmp=("$dir"/*.bmp)
  good_ico=("$dir"/*.ico ui/resources/MAINICON.ico)
  good_emf=(tests/data/metafiles/*.emf)
  good_wmf=(tests/data/metafiles/*.wmf)
  full_paths good_bmp
  full_paths good_ico
  full_paths good_emf
  full_paths good_wmf
}

# The dialog is given full paths. A format without a file ends the session,
# and so does a pattern that matched nothing, which would stay as it is.
full_paths() {
  local -n list=$1
  [ "${#list[@]}" -gt 0 ] || fail "no ${1#good_} picture to open"
  local i
  for i in "${!list[@]}"; do
    [ -f "${list[i]}" ] || fail "no picture ${list[i]}"
    [[ ${list[i]} == /* ]] || list[i]=$PWD/${list[i]}
  done
}

# The k-th good file. Formats take turns, bitmap, enhanced metafile, icon,
# Windows metafile, so that two opens in a row never show the same picture
# (the same drawing as EMF and WMF, or one picture in two bitmap encodings),
# and a changed image box proves the load.
good_file() {
  local k=$1 formats=(bmp emf ico wmf)
  # shellcheck disable=SC2178  # a reference to one of the arrays
  local -n list=good_${formats[k % 4]}
  echo "${list[k / 4 % ${#list[@]}]}"
}

# Bad files, each refused with an error box: a cut-off bitmap, content of
# the wrong format under each extension, text, an empty icon, a header that
# claims far more than the file holds, a file that does not exist.
declare -a bad_files
make_bad_files() {
  local dir=$tmp/bad
  mkdir -p "$dir"
  head -c 80 "$tmp/good/gradient24.bmp" >"$dir/cut.bmp"
  cp "${good_emf[0]}" "$dir/drawing.bmp"
  cp "$tmp/good/gradient24.bmp" "$dir/photo.ico"
  cp "$tmp/good/gradient24.bmp" "$dir/photo.wmf"
  printf 'not a metafile\n' >"$dir/notes.emf"
  printf 'plain text\n' >"$dir/notes.txt"
  : >"$dir/empty.ico"
  # 40,000 x 40,000 pixels of 24 bits promised, 16 bytes given.
  { printf 'BM\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00'
    printf '\x28\x00\x00\x00\x40\x9c\x00\x00\x40\x9c\x00\x00\x01\x00\x18\x00'
    printf '\x00\x00\x00\x00\x00\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
    head -c 16 /dev/zero; } >"$dir/huge.bmp"
  bad_files=("$dir/cut.bmp" "$dir/drawing.bmp" "$dir/photo.ico" "$dir/notes.txt" "$dir/huge.bmp"
             "$dir/photo.wmf" "$dir/empty.ico" "$dir/notes.emf" "$dir/missing.bmp")
}

# ------------------------------------------------------------- windows ----

check_alive() {
  if ! kill -0 "$app_pid" 2>/dev/null || [ "$(cut -d' ' -f3 "/proc/$app_pid/stat" 2>/dev/null)" = Z ]; then
    local status=0
    wait "$app_pid" || status=$?
    app_pid=''
    fail "crash: the program is gone (exit status $status)"
  fi
}

# "ID NAME" of each mapped window of the program, the main window left out;
# a popup (override-redirect: the charts' context menu, the file name
# completions) bears the program's title like the error box, and is named
# "popup:Histogram".
other_windows() {
  local id name
  for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    [ "$id" = "$main_win" ] && continue
    name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
    [ "$name" = Histogram ] && [[ $(xwininfo -id "$id" 2>/dev/null) == *'Override Redirect State: yes'* ]] &&
      name="popup:$name"
    echo "$id $name"
  done
}

# Waits for a mapped window of the program named NAME ("popup:" for a menu)
# and leaves its id in $window.
wait_for_window() {
  local name=$1 what=$2 deadline=$(($(now_ms) + timeout_s * 1000)) id rest
  while :; do
    check_alive
    while read -r id rest; do
      [ "$rest" = "$name" ] && { window=$id; return; }
    done < <(other_windows)
    [ "$(now_ms)" -lt "$deadline" ] || fail "hang: $what did not appear within $timeout_s s$(open_windows_note)"
    sleep 0.1
  done
}

# Whether window ID of the program is mapped; whether an error box is.
is_open() { [[ $'\n'$(other_windows) == *$'\n'"$1 "* ]]; }
error_box_open() { [[ $(other_windows)$'\n' == *" Histogram"$'\n'* ]]; }

wait_until_gone() {
  local id=$1 what=$2 deadline=$(($(now_ms) + timeout_s * 1000))
  while is_open "$id"; do
    check_alive
    [ "$(now_ms)" -lt "$deadline" ] || fail "hang: $what did not close within $timeout_s s"
    sleep 0.1
  done
}

# Keys go to the focused window: waits until the window manager has given
# the focus to window ID.
wait_for_focus() {
  local id=$1 what=$2 deadline=$(($(now_ms) + timeout_s * 1000))
  until [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ]; do
    check_alive
    [ "$(now_ms)" -lt "$deadline" ] || fail "$what did not get the keyboard focus within $timeout_s s"
    sleep 0.05
  done
}

open_windows_note() {
  local open
  open=$(other_windows | cut -d' ' -f2- | paste -sd, -)
  [ -z "$open" ] || echo " (open: $open)"
}

# A region of the main window as it is on the screen. Taken only while no
# other window covers it: Xvfb keeps no hidden contents. Given a window that
# has gone, import waits for a click on another: hence the time limit.
grab() { timeout 5 import -window "$main_win" -crop "$1" +repage "$2" 2>/dev/null; }
region_sum() { grab "$1" rgb:- | md5sum | cut -d' ' -f1; }

# How many pixels of the red chart's plot are the red series' colour.
red_points() {
  grab "$red_plot" png:- | convert png:- -format %c histogram:info:- 2>/dev/null |
    awk '/#FF0000 /{n += $1} END {print n + 0}'
}

# Polls until region REGION shows something other than BEFORE and holds it
# (two equal looks in a row), or, with "same", until it shows BEFORE again.
wait_region() {
  local mode=$1 region=$2 before=$3 what=$4 deadline=$(($(now_ms) + timeout_s * 1000)) now last=''
  while :; do
    check_alive
    now=$(region_sum "$region")
    if [ "$mode" = same ]; then [ "$now" = "$before" ] && return
    else [ "$now" != "$before" ] && [ "$now" = "$last" ] && return; fi
    last=$now
    [ "$(now_ms)" -lt "$deadline" ] || fail "$what within $timeout_s s$(open_windows_note)"
    sleep 0.1
  done
}

# The window answers: Tab moves the focus to the other button, which is then
# drawn as the default one, a change only the program's event loop makes.
# Also fails when anything but the main window is left open.
check_idle() {
  check_alive
  local open
  open=$(open_windows_note)
  [ -z "$open" ] || fail "a window was left open$open"
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$main_win" ] ||
    timeout "$timeout_s" xdotool windowactivate --sync "$main_win" >/dev/null 2>&1 ||
    fail "the main window cannot be given the focus"
  local before
  before=$(region_sum "$buttons")
  xdotool key Tab
  wait_region changed "$buttons" "$before" "hang: the window did not answer Tab"
  # A box opened by the action itself may have come up only now.
  open=$(open_windows_note)
  [ -z "$open" ] || fail "a window was left open$open"
}

# Clicks mouse button BUTTON at "X Y" in the main window.
click_main() {
  local at
  read -ra at <<<"$2"
  xdotool mousemove --window "$main_win" "${at[@]}" click "$1"
}

# --------------------------------------------------------------- actions ----

# Clicks "OpenFile" and waits for the dialog with its file name field
# focused; leaves the dialog's id in $dialog.
open_dialog() {
  click_main 1 "$open_button_at"
  wait_for_window Open "the picture dialog"
  dialog=$window
  wait_for_focus "$dialog" "the picture dialog"
}

# Types PATH into the dialog's file name field over what is there, then reads
# the field back through the clipboard, since keys can be lost while the
# dialog settles.
type_path() {
  local path=$1 copied=''
  for _ in 1 2 3; do
    xdotool key ctrl+a
    xdotool type --delay 3 "$path"
    xdotool key ctrl+a ctrl+c
    copied=$(timeout "$timeout_s" xclip -o -selection clipboard 2>/dev/null) || copied=''
    [ "$copied" = "$path" ] && return
  done
  fail "the file name field holds '$copied' after typing '$path'"
}

# The list of completions under the file name field takes the next click or
# Escape for itself; Escape closes it and leaves the dialog open.
close_completion() {
  local id rest
  while read -r id rest; do
    [ "$rest" = popup:Histogram ] || continue
    xdotool key Escape
    wait_until_gone "$id" "the file name completions"
  done < <(other_windows)
}

act_open_good() {
  local file=$1 before now last='' deadline
  before=$(region_sum "$image_box")
  open_dialog
  type_path "$file"
  xdotool key Return
  wait_until_gone "$dialog" "the picture dialog"
  # The picture shows, or an error box says why not.
  deadline=$(($(now_ms) + timeout_s * 1000))
  while :; do
    check_alive
    error_box_open && fail "the good file $file gave an error box"
    now=$(region_sum "$image_box")
    [ "$now" != "$before" ] && [ "$now" = "$last" ] && break
    last=$now
    [ "$(now_ms)" -lt "$deadline" ] || fail "hang: $file did not show within $timeout_s s$(open_windows_note)"
    sleep 0.1
  done
  check_idle
}

act_open_bad() {
  local file=$1 before
  before=$(region_sum "$image_box")
  open_dialog
  type_path "$file"
  xdotool key Return
  wait_until_gone "$dialog" "the picture dialog"
  wait_for_window Histogram "the error box for $file"
  local box=$window
  wait_for_focus "$box" "the error box"
  xdotool key Return
  wait_until_gone "$box" "the error box"
  # A failed load leaves the previous picture in the box.
  wait_region same "$image_box" "$before" "the image box changed after the failed open of $file"
  check_idle
}

# Shows a good file in the dialog's preview pane by typing its path (no
# Enter), clicks "Preview", closes the Preview window, cancels the dialog.
act_preview() {
  local file=$1 before w h deadline
  before=$(region_sum "$image_box")
  open_dialog
  type_path "$file"
  close_completion
  # The "Preview" button sits in the dialog's bottom right-hand corner, under
  # the pane. It is enabled once the pane has loaded the file: click until
  # the window opens.
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  w=$WIDTH h=$HEIGHT
  deadline=$(($(now_ms) + timeout_s * 1000))
  window=''
  while [ -z "$window" ]; do
    check_alive
    [ "$(now_ms)" -lt "$deadline" ] || fail "hang: the Preview window of $file did not open$(open_windows_note)"
    xdotool mousemove --window "$dialog" $((w - 51)) $((h - 22)) click 1
    local retry=$(($(now_ms) + 1500))
    while [ -z "$window" ] && [ "$(now_ms)" -lt "$retry" ]; do
      window=$(other_windows | awk '$2 == "Preview" && NF == 2 {print $1}')
      sleep 0.1
    done
  done
  local preview=$window
  eval "$(xdotool getwindowgeometry --shell "$preview")"
  [ "$WIDTH" -ge 200 ] && [ "$HEIGHT" -ge 150 ] || fail "the Preview window is ${WIDTH}x$HEIGHT, below 200x150"
  wait_for_focus "$preview" "the Preview window"
  xdotool key Escape
  wait_until_gone "$preview" "the Preview window"
  is_open "$dialog" || fail "the picture dialog closed with the Preview window"
  wait_for_focus "$dialog" "the picture dialog after Preview"
  close_completion
  xdotool key Escape
  wait_until_gone "$dialog" "the picture dialog, cancelled with Escape,"
  wait_region same "$image_box" "$before" "the image box changed after a cancelled dialog"
  check_idle
}

act_histogram() {
  click_main 1 "$histogram_button_at"
  check_idle  # the click has been handled once Tab is
  [ "$(red_points)" -gt 0 ] || fail "the red chart shows no points after \"Show RGB Histogram\""
  points_appended=$((points_appended + points_per_run))
  points_held=$((points_held + points_per_run))
}

# Right-clicks the red chart and picks the context menu's last item, "Clear
# Charts", with the keyboard (Up from no item goes to the last one).
act_clear() {
  [ "$points_held" -gt 0 ] || fail "the schedule clears empty charts, where the item is disabled"
  click_main 3 "$red_chart_at"
  wait_for_window popup:Histogram "the charts' context menu"
  local menu=$window
  xdotool key Up Return
  wait_until_gone "$menu" "the charts' context menu"
  xdotool mousemove 0 0  # no readout left under the pointer
  local deadline=$(($(now_ms) + timeout_s * 1000))
  until [ "$(red_points)" -eq 0 ]; do
    [ "$(now_ms)" -lt "$deadline" ] || fail "the red chart still shows points after \"Clear Charts\""
    sleep 0.1
  done
  check_idle
  points_held=0
}

# The fixed order of the session: of every ten actions, two good opens, two
# bad ones, two previews and four histogram runs; the histogram run at 25 of
# every 50 clears the charts instead, so that each memory sample (every 50)
# is taken with about half a clear cycle of runs on the charts.
action_for() {
  local i=$1
  if [ $((i % 50)) -eq 24 ]; then echo clear; return; fi
  local cycle=(good histogram bad preview histogram good bad histogram preview histogram)
  echo "${cycle[i % 10]}"
}

# --------------------------------------------------------------- memory ----

rss_at=() rss_kb=() rss_points=()
sample_memory() {
  rss_at+=("$1")
  rss_points+=("$points_appended")
  rss_kb+=("$(awk '/^VmRSS:/ {print $2}' "/proc/$app_pid/status")")
  printf 'soak: %5d actions  RSS %7d kB  points appended %7d, on the charts %6d  %4d s\n' \
    "$1" "${rss_kb[-1]}" "$points_appended" "$points_held" $((($(now_ms) - started) / 1000))
}

print_memory() {
  [ ${#rss_kb[@]} -gt 0 ] || return 0
  echo "soak: RSS series (actions:kB): $(for i in "${!rss_kb[@]}"; do printf '%s:%s ' "${rss_at[i]}" "${rss_kb[i]}"; done)"
}

# ---------------------------------------------------------------- session ----

make_good_files
make_bad_files
start_x_server
start_window_manager

mkdir -m 700 "$tmp/runtime"
# Settings and caches of its own, so that the session starts the same every
# time and leaves the user's dialog history alone.
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache" \
  XDG_RUNTIME_DIR="$tmp/runtime" "$program" >"$log" 2>&1 &
app_pid=$!
main_win=''
deadline=$(($(now_ms) + timeout_s * 1000))
until main_win=$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^Show RGB Histogram$' 2>/dev/null | head -n1) &&
      [ -n "$main_win" ]; do
  check_alive
  [ "$(now_ms)" -lt "$deadline" ] || fail "hang: the main window did not appear within $timeout_s s"
  sleep 0.1
done
sleep 0.5  # the window fits its frame to the window manager's a moment after it shows

image_box=$(crop_of "$(form_rect Image1)")
read -ra buttons_rect <<<"$(form_rect Button1) $(form_rect Button2)"
buttons="$((buttons_rect[4] + buttons_rect[6] - buttons_rect[0]))x${buttons_rect[3]}+${buttons_rect[0]}+${buttons_rect[1]}"
open_button_at=$(centre_of "$(form_rect Button1)")
histogram_button_at=$(centre_of "$(form_rect Button2)")
read -ra red_rect <<<"$(form_rect Chart1)"
red_chart_at=$(centre_of "${red_rect[*]}")
red_plot="${red_rect[2]}x$((red_rect[3] - 20))+${red_rect[0]}+$((red_rect[1] + 20))"  # below the red title

echo "soak: $actions actions on $DISPLAY, program $program (pid $app_pid)"
echo "soak: ${#good_bmp[@]} .bmp, ${#good_ico[@]} .ico, ${#good_emf[@]} .emf, ${#good_wmf[@]} .wmf good files; ${#bad_files[@]} bad ones"
started=$(now_ms)
points_appended=0 points_held=0 goods=0 bads=0 previews=0 slowest=0 slowest_kind=''
declare -A done_count=() done_ms=()
check_idle
sample_memory 0

for ((action_no = 1; action_no <= actions; action_no++)); do
  action_kind=$(action_for $((action_no - 1)))
  t0=$(now_ms)
  case $action_kind in
    good) file=$(good_file "$goods"); goods=$((goods + 1)); action_kind="good $file"; act_open_good "$file" ;;
    bad) file=${bad_files[bads % ${#bad_files[@]}]}; bads=$((bads + 1)); action_kind="bad $file"; act_open_bad "$file" ;;
    preview) file=$(good_file $((previews * 5 + 1))); previews=$((previews + 1)); action_kind="preview $file"
             act_preview "$file" ;;
    histogram) act_histogram ;;
    clear) act_clear ;;
  esac
  took=$(($(now_ms) - t0))
  [ "$took" -le "$slowest" ] || { slowest=$took; slowest_kind=$action_kind; }
  kind=${action_kind%% *}
  done_count[$kind]=$((${done_count[$kind]:-0} + 1))
  done_ms[$kind]=$((${done_ms[$kind]:-0} + took))
  if [ $((action_no % sample_every)) -eq 0 ] || [ "$action_no" -eq "$actions" ]; then sample_memory "$action_no"; fi
done
action_no=$actions action_kind=end

timeout 10 import -window root "$shot"
wall=$((($(now_ms) - started) / 1000))

# ---------------------------------------------------------------- verdict ----

echo "soak: actions done in $wall s (mean time of each kind):$(for k in good bad preview histogram clear; do
  [ -z "${done_count[$k]:-}" ] || printf ' %s %d (%d ms)' "$k" "${done_count[$k]}" $((done_ms[$k] / done_count[$k])); done)"
echo "soak: slowest action $slowest ms ($slowest_kind)"
print_memory
growth=$(((rss_kb[-1] - rss_kb[0]) * 1024))
limit=$((bytes_per_point_allowed * points_appended + fixed_allowance))
if [ "$points_appended" -gt 0 ]; then
  per_point=$(awk -v g="$growth" -v p="$points_appended" 'BEGIN {printf "%.1f", g / p}')
else
  per_point=n/a
fi
echo "soak: RSS growth $growth bytes over $points_appended appended chart points: $per_point bytes per point"
if [ ${#rss_kb[@]} -ge 3 ] && [ $((points_appended - rss_points[1])) -gt 0 ]; then
  # The first dialogs, pictures and runs load what stays loaded; from the
  # second sample on, growth is what the session itself keeps.
  awk -v g=$(((rss_kb[-1] - rss_kb[1]) * 1024)) -v p=$((points_appended - rss_points[1])) -v a="${rss_at[1]}" \
    'BEGIN {printf "soak: after the first %d actions: %d bytes over %d points, %.1f bytes per point\n", a, g, p, g / p}'
fi
echo "soak: bound: growth <= $bytes_per_point_allowed B x points appended + 10 MiB" \
     "= $bytes_per_point_allowed x $points_appended + $fixed_allowance = $limit bytes"
echo "soak: screenshot: $shot"
if [ -s "$log" ]; then
  echo "soak: the program wrote $(wc -l <"$log") lines of output; the last ones:"
  tail -n 5 "$log" | sed 's/^/  /'
fi
if [ "$growth" -gt "$limit" ]; then
  echo "soak: FAIL: the program's memory grew by $growth bytes, more than $limit" >&2
  exit 1
fi
echo "soak: PASS"
