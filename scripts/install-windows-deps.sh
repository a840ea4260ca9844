#!/usr/bin/env bash
# Installs what the Windows cross build and its tests need, when it is missing: the 32-bit
# mingw-w64 compilers (posix threads, for std::mutex and std::thread), Wine with its 32-bit
# part, the GoogleTest sources, which the cross build compiles itself, nlohmann-json
# (headers only, shared with the host build), and NSIS (makensis) for the installer.
# Only root can install; anyone else is told what to install.
set -eu
pkgs=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 cmake
      googletest nlohmann-json3-dev wine wine32:i386 nsis)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
need_i386=
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  [ -n "$need_i386" ] && echo "First: sudo dpkg --add-architecture i386 && sudo apt-get update" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
[ -n "$need_i386" ] && dpkg --add-architecture i386
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
