#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when they are missing.
# Only root can install; anyone else is told what to install.
set -eu
pkgs=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
      libsqlite3-dev libx11-dev libxft-dev libfontconfig-dev fonts-dejavu-core
      libstb-dev xvfb x11-apps xauth
      libwxgtk3.2-dev nlohmann-json3-dev xdotool imagemagick x11-utils
      nodejs npm)
missing=()
for p in "${pkgs[@]}"; do
  # node_adt, the tests' outside reader of the tables, runs on Node.js and comes with npm. A
  # Node.js of another origin serves as well (NodeSource's brings its own npm and conflicts
  # with Debian's): then nothing is installed over it.
  case "$p" in
    nodejs) command -v node >/dev/null && continue ;;
    npm) command -v npm >/dev/null && continue ;;
  esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
