#!/bin/sh
# Packs the staged folder into the zip so that the same files give the same
# bytes on any machine, in any folder, on any day: fixed modes, every time set
# to the source's date (the installer takes the times from the staged files
# too), entries in byte order of their names, times stored as UTC and no Unix
# extra fields.
#
#   zip.sh STAGE NAME ZIP EPOCH     (packs STAGE/NAME into ZIP; EPOCH in seconds)
set -eu
stage=$1 name=$2 zip=$3 epoch=$4
cd "$stage"
find "$name" -type d -exec chmod 0755 {} +
find "$name" -type f -exec chmod 0644 {} +
find "$name" -type f \( -name '*.exe' -o -name '*.dll' \) -exec chmod 0755 {} +
find "$name" -exec touch -h -d "@$epoch" {} +
rm -f "$zip"
find "$name" | LC_ALL=C sort | TZ=UTC zip -X -q "$zip" -@
