#!/usr/bin/env bash
# The floor check on planted trees: one include per tree, with the verdict
# the floor order gives it (0 passes, 1 fails).
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# file | the line it holds | expected status
while IFS='|' read -r file line want; do
  [ -z "$file" ] && continue
  tree="$work/t$RANDOM$RANDOM"
  mkdir -p "$tree/$(dirname "$file")" "$tree/race"
  printf '%s\n' "$line" > "$tree/$file"
  got=0
  out=$(bash "$check" "$tree" 2>&1) || got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $file with '$line': status $got, expected $want"
    echo "$out"
    failures=$((failures + 1))
  fi
done <<'CASES'
gfx/Present.cpp|#include "race/Race.h"|1
gfx/Present.cpp|  #  include "app/GameWindow.h"|1
sound/SoundService.cpp|#include "gfx/Graphics.h"|1
race/Race.cpp|#include "screens/Results.h"|1
screens/Results.cpp|#include "app/GameWindow.h"|1
app/GameWindow.cpp|#include "platform/MainWindow.h"|1
course/Records.cpp|#include "sound/BgmList.h"|1
course/Records.cpp|#include "sekvo/include/sekvo.h"|1
base/Folders.cpp|#include "course/CourseModel.h"|1
race/Race.cpp|#include "results/Results.h"|0
gfx/Present.cpp|#include "input/Input.h"|0
screens/Results.cpp|#include "race/RaceRun.h"|0
app/GameWindow.cpp|#include "screens/MainMenu.h"|0
course/Records.cpp|#include "base/Folders.h"|0
platform/MainWindow.cpp|#include "app/GameWindow.h"|0
tools/kavro-sim/main.cpp|#include "race/Race.h"|0
gfx/Present.cpp|#include "Surface.h"|0
gfx/Present.cpp|#include <QImage>|0
gfx/Present.cpp|// #include "race/Race.h" was here once|0
CASES

# Called by a relative path from its checkout, the checker judges another
# checkout (a tree with a scripts/ folder of its own) without this
# checkout's list of known includes.
mkdir -p "$work/clean/course" "$work/clean/scripts"
printf '#include "base/Folders.h"\n' > "$work/clean/course/Records.cpp"
got=0
(cd "$(dirname "$check")/.." && bash "$(basename "$(dirname "$check")")/$(basename "$check")" "$work/clean") >/dev/null 2>&1 || got=$?
[ "$got" = 0 ] || { echo "FAIL: a clean tree checked by a relative path: status $got"; failures=$((failures + 1)); }

# A tree without any source file is an error, not a pass.
mkdir -p "$work/empty"
bash "$check" "$work/empty" >/dev/null 2>&1
[ $? = 2 ] || { echo "FAIL: an empty tree must not pass"; failures=$((failures + 1)); }

[ "$failures" = 0 ] && echo "floors-test: all cases as expected"
exit $((failures != 0))
