#!/bin/bash
# Compiles every source file of the program that the Windows build takes with MinGW-w64,
# -fsyntax-only, against Qt's headers (Debian's, which declare the same classes), libzip's and
# nlohmann-json's: a call that Windows does not have (lstat, mkdir with a mode, link, fsync)
# fails here at once, without a Qt built for Windows. Prints each failing file's errors.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CXX=${FINNWICK_MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
QT_INCLUDE=${FINNWICK_QT_INCLUDE:-/usr/include/x86_64-linux-gnu/qt6}

# The Linux headers may not be on the include path (their C library would shadow MinGW's):
# only the three libraries' own folders are, through links in a folder of their own.
includes=$(mktemp -d)
trap 'rm -rf "$includes"' EXIT
ln -s "$QT_INCLUDE" "$includes/qt6"
ln -s /usr/include/nlohmann "$includes/nlohmann"
ln -s /usr/include/zip.h "$includes/zip.h"
ln -s /usr/include/zipconf.h "$includes/zipconf.h"

flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Wno-attributes
    -I"$ROOT/src" -I"$includes" -I"$includes/qt6" -I"$includes/qt6/QtCore"
    -I"$includes/qt6/QtGui" -I"$includes/qt6/QtWidgets"
    -DUNICODE -D_UNICODE -DNOMINMAX -DWIN32_LEAN_AND_MEAN -D_WIN32_WINNT=0x0601
    -DFINNWICK_VERSION_TEXT='"0.0.0.0"' -DFINNWICK_DATA_RELATIVE='"."'
    -DFINNWICK_APP_ID='"org.finnwick.Finnwick"')

# What CMake builds for Windows: everything but the Linux half and the _x11/_unix files.
mapfile -t files < <(cd "$ROOT" && find src -name '*.cpp' ! -path 'src/platform/linux/*' \
    ! -name '*_x11.cpp' ! -name '*_unix.cpp' | sort)
out=$(mktemp -d)
trap 'rm -rf "$includes" "$out"' EXIT
export CXX out
printf '%s\n' "${files[@]}" | (cd "$ROOT" && xargs -P"$(nproc)" -I{} sh -c \
    '"$CXX" "$@" {} > "$out/$(echo {} | tr / _).log" 2>&1 || echo {} >> "$out/failed"' \
    sh "${flags[@]}")
if [ -s "$out/failed" ]; then
    while read -r f; do
        echo "--- $f"
        grep -E 'error|note: ' "$out/$(echo "$f" | tr / _).log" | head -20
    done < "$out/failed"
    echo "syntax check: $(wc -l < "$out/failed") of ${#files[@]} files fail to compile for Windows"
    exit 1
fi
echo "syntax check: all ${#files[@]} files compile for Windows"
