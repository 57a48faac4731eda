#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need; installs
# nothing that is already there. Safe to run again and again.
set -euo pipefail

packages=(
  # build
  g++ make cmake pkg-config qt6-base-dev libsndfile1-dev libpulse-dev libgtest-dev libbenchmark-dev
  # the second compiler of `make clang` (CI), and the sanitizers' runtime of `make sanitize`
  clang libasan8 libubsan1
  # the desktop: the notification area's owner watched through XFixes; Qt's Wayland platform
  libxcb-xfixes0-dev qt6-wayland
  # the statistics window's charts
  qt6-charts-dev libqt6opengl6-dev
  # the installed program: its icon, Qt's Swedish texts, the Debian package and its checks
  librsvg2-bin qt6-translations-l10n qt6-qpa-plugins dpkg-dev desktop-file-utils lintian
  # calls on the network: the MQTT client library, and a broker and its clients for the tests
  libmosquitto-dev mosquitto mosquitto-clients openssl
  # an outside client for the network tests, and Jinja to render Home Assistant's templates
  python3-paho-mqtt python3-jinja2
  # JSON of the network's messages
  nlohmann-json3-dev
  # calls from a router: the SIP stack, and SIPp playing the router in the tests
  libre-dev sip-tester
  # fonts the windows are designed for (Courier New, Arial) and readable Qt menus
  fonts-liberation2 fonts-dejavu-core
  # tests: a sound server, a display, window managers, a notification area, window
  # inspection, a pseudo-terminal relay, sounds
  pulseaudio pulseaudio-utils xvfb xauth openbox icewm trayer xdotool x11-utils imagemagick socat sox
  # tests: a private session bus for the notifications, a Wayland compositor, the
  # metainfo's validator, the accessibility bus and its client, the stand-in
  # notification area on the bus
  dbus-daemon dbus-bin weston appstream at-spi2-core python3-pyatspi python3-gi
  # tests: a Swedish locale made with localedef, and the system's Swedish error texts
  locales libc-l10n
  # tests: the system calls of a file's append, traced (synced before it counts as done)
  strace
  # tests: a router's power cut, its port made a black hole in a network namespace of the test's own
  nftables
  # the shipped data: the area-code table and the spoken digits
  python3 python3-phonenumbers espeak-ng sox
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

sudo=()
((EUID == 0)) || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
