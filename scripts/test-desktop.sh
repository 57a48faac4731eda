# Sourced by the desktop tests and screenshots.sh: a private desktop as a user
# has one, on a display of its own: Xvfb, a real window manager (openbox or
# icewm, which frame the windows, map them late and change their minimised
# state as they like), a session bus and trayer as the notification area in the
# bottom right corner. Sets DISPLAY and DBUS_SESSION_BUS_ADDRESS and appends the processes it starts to the array
# desktop_pids (the caller ends them, last first).
#   start_test_desktop <folder> <openbox|icewm>
start_test_desktop() {
  local d=$1 wm=$2 i
  mkdir -p "$d/home"
  # Xvfb picks a free display number and tells it on fd 3.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$d/display" >"$d/xvfb.log" 2>&1 &
  desktop_pids+=($!)
  for i in $(seq 100); do [[ -s $d/display ]] && break; sleep 0.05; done
  if [[ ! -s $d/display ]]; then
    echo "Xvfb did not start; see $d/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=:$(cat "$d/display")
  # A session bus of the desktop's own (notifications, the watch on the
  # notification area): without one, D-Bus would start one for the display by
  # itself and leave it running.
  dbus-daemon --session --nofork --print-address=4 4>"$d/bus" >"$d/bus.log" 2>&1 &
  desktop_pids+=($!)
  for i in $(seq 100); do [[ -s $d/bus ]] && break; sleep 0.05; done
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$d/bus")
  export DBUS_SESSION_BUS_ADDRESS
  # The window manager reads its settings from a home of its own, so nothing
  # of the caller's desktop changes what the tests see.
  case $wm in
    openbox) HOME=$d/home openbox --sm-disable >"$d/wm.log" 2>&1 & ;;
    icewm)
      # icewm's own task bar would hold the notification area; without it
      # trayer does, in the same place as under openbox.
      mkdir -p "$d/home/.icewm"
      printf 'ShowTaskBar=0\n' >"$d/home/.icewm/preferences"
      HOME=$d/home ICEWM_PRIVCFG=$d/home/.icewm icewm >"$d/wm.log" 2>&1 & ;;
    *) echo "unknown window manager '$wm'" >&2; return 1 ;;
  esac
  desktop_pids+=($!)
  for i in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done
  trayer --edge bottom --align right --widthtype pixel --width 48 --height 24 \
    --transparent false --tint 0xc0c0c0 >"$d/trayer.log" 2>&1 &
  desktop_pids+=($!)
  for i in $(seq 100); do xdotool search --classname trayer >/dev/null 2>&1 && break; sleep 0.05; done
  sleep 0.5  # the strip takes its place at the edge
}

# The id of the program's shown window whose title matches the pattern, once
# it is there (at most five seconds). The tray icon's window bears the
# program's title too: it is the one narrower than 64 pixels. xdotool reads
# the UTF-8 titles only in a UTF-8 locale.
#   desktop_window <pid> <pattern>
desktop_window() {
  local id width i
  for i in $(seq 100); do
    for id in $(LC_ALL=C.UTF-8 xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null); do
      width=$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/ { print $2 }')
      ((${width:-0} >= 64)) && { echo "$id"; return 0; }
    done
    sleep 0.05
  done
  return 1
}

# Ends what start_test_desktop started, last first.
stop_test_desktop() {
  local i
  for ((i = ${#desktop_pids[@]} - 1; i >= 0; i--)); do kill "${desktop_pids[$i]}" 2>/dev/null || true; done
  for i in "${desktop_pids[@]}"; do wait "$i" 2>/dev/null || true; done
  desktop_pids=()
}
