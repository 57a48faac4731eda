#!/usr/bin/env bash
# The program as a user gets it: installed into a fresh prefix and started as
# the desktop launcher starts it, with an empty home. Its files must appear in
# ~/.local/share/ringlova with the shipped area-code table and sounds (and none
# in the folder it was started from); calls from the installed modem simulator
# must get their places from that table; --help and --version must answer
# without a display; the launcher must validate; and the Debian package must
# hold the same files and name its dependencies.
# Usage: installed_program.sh <build-dir>
set -euo pipefail
export LC_ALL=C  # columns are counted in bytes (CP1252)
build=$(realpath "$1")

source "$(dirname "$0")/../support/program_rig.sh"

rig_start
fail() {
  rig_report "$*" "$work"/program*.out
  exit 1
}

prefix=$work/prefix/usr
cmake --install "$build" --prefix "$prefix" > "$work/install.out" || fail "cmake --install: $(cat "$work/install.out")"
share=$prefix/share
launcher=$share/applications/ringlova.desktop
for f in bin/ringlova bin/ringlova-modemsim share/ringlova/ringlova.ort share/ringlova/0.wav \
         share/ringlova/skyddat.wav share/icons/hicolor/scalable/apps/ringlova.svg \
         share/icons/hicolor/256x256/apps/ringlova.png share/man/man1/ringlova.1.gz \
         share/doc/ringlova/copyright share/doc/ringlova/examples/60-ringlova-modem.rules; do
  [[ -f $prefix/$f ]] || fail "not installed: $f"
done
desktop-file-validate "$launcher" || fail "desktop-file-validate $launcher"
grep -q '^Comment\[sv\]=' "$launcher" && grep -q '^Comment=Shows' "$launcher" || fail "the launcher has no English and Swedish comment"
metainfo=$share/metainfo/io.github.ringlova.Ringlova.metainfo.xml
[[ -f $metainfo ]] || fail "not installed: the AppStream metainfo"
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$metainfo" > "$work/appstream.out" 2>&1 || fail "appstreamcli validate: $(cat "$work/appstream.out")"
  ! grep -E '^[EWI]: ' "$work/appstream.out" || fail "appstreamcli has remarks"
fi

# --help and --version need no display at all.
for option in --help --version; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/ringlova" $option) \
    || fail "ringlova $option ended with status $?"
  [[ $option == --help && $out == *--user-data* ]] || [[ $option == --version && $out == "Ringlova "[0-9]* ]] \
    || fail "ringlova $option printed: $out"
done

# The launcher's command, with the installed program found on the PATH as the
# desktop finds it. The home is empty; the program starts in a folder of its own.
exec_line=$(sed -n 's/^Exec=//p' "$launcher")
read -r -a command <<< "${exec_line//%[a-zA-Z]/}"
home=$work/home
mkdir -p "$home" "$work/started-in"
start() {
  (cd "$work/started-in" && exec env -u XDG_DATA_HOME HOME="$home" PATH="$prefix/bin:$PATH" \
     XDG_DATA_DIRS="$share:/usr/share" QT_QPA_PLATFORM=offscreen "${command[@]}") > "$work/program$1.out" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
}
stop() {
  kill -TERM "$program_pid"
  wait "$program_pid" || fail "the program ended with status $? on SIGTERM"
}

data=$home/.local/share/ringlova
start 1
for _ in $(seq 200); do [[ -f $data/ringlova.log && -f $data/namnbas.dat ]] && break; sleep 0.05; done
[[ -f $data/ringlova.log ]] || fail "no ringlova.log in $data after 10 s"
stop
for f in "$share"/ringlova/*; do
  cmp -s "$f" "$data/${f##*/}" || fail "${f##*/} in the data folder is not the shipped one"
done
for f in ringlova.ini ringning.ini namnbas.dat ringlova.pos; do
  [[ -f $data/$f ]] || fail "$f was not made in the data folder"
done
[[ -z $(ls -A "$work/started-in") ]] || fail "files in the folder it was started from: $(ls -A "$work/started-in")"

# Calls through the installed program, listening on COM2 at start. The user's
# own 9.wav stays as it is at the next start.
ringlova_ini > "$data/ringlova.ini"
ringning_ini 1 2 0 1 > "$data/ringning.ini"
: > "$data/ringlova.log"
cp "$share/ringlova/1.wav" "$data/9.wav"
numbers=(0311234567 0101234567 08123456 0701234567 0126123456)
places=($'G\xf6teborg' "Ortsoberoende nummer" "Stockholm" "Mobiltelefon" $'******* Ok\xe4nd ort *******')
(cd "$data" && exec "$prefix/bin/ringlova-modemsim" --log "$work/commands.log" --delay-ms 300 "${numbers[@]}") \
  > "$work/modemsim.out" 2>&1 &
pids+=($!)
await_com2 "$data"
start 2
lines() { tr -cd '\n' < "$data/ringlova.log" | wc -c; }
for _ in $(seq 600); do (( $(lines) >= ${#numbers[@]} )) && break; sleep 0.05; done
stop
mapfile -t logged < <(tr -d '\r' < "$data/ringlova.log")
(( ${#logged[@]} == ${#numbers[@]} )) || fail "${#logged[@]} calls in ringlova.log, expected ${#numbers[@]}: $(cat -A "$data/ringlova.log")"
for i in "${!numbers[@]}"; do
  place=$(printf '%-26s' "${places[$i]}")
  [[ ${logged[$i]:0:13} == "$(printf '%-13s' "${numbers[$i]}")" ]] || fail "call $((i + 1)): ${logged[$i]}"
  [[ ${logged[$i]:54:26} == "$place" ]] || fail "${numbers[$i]} got '${logged[$i]:54:26}', expected '$place'"
done
cmp -s "$share/ringlova/1.wav" "$data/9.wav" || fail "the user's 9.wav was replaced"

# The package: the same files under /usr, and the libraries it needs.
cpack --config "$build/CPackConfig.cmake" -B "$work/package" > "$work/cpack.out" 2>&1 \
  || fail "cpack: $(cat "$work/cpack.out")"
deb=$(echo "$work"/package/ringlova_*.deb)
[[ -f $deb ]] || fail "no ringlova_*.deb: $(ls "$work/package")"
[[ ${deb##*/} == ringlova_*_$(dpkg --print-architecture).deb ]] || fail "package name ${deb##*/}"
diff <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\/usr/, "", $6); print $6 }' | sort) \
     <(cd "$prefix" && find . -type f | sed 's/^\.//' | sort) > "$work/contents.diff" \
  || fail "the package and the install differ: $(cat "$work/contents.diff")"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libpulse0 libsndfile1 qt6-qpa-plugins; do
  [[ $depends == *"$needed"* ]] || fail "the package does not depend on $needed: $depends"
done
if command -v lintian > /dev/null; then
  lintian "$deb" > "$work/lintian.out" 2>&1 || true
  ! grep -E '^[EW]: ' "$work/lintian.out" || fail "lintian has complaints"
fi
echo "installed program: data folder filled, ${#numbers[@]} calls placed, package ${deb##*/} ($depends)"
