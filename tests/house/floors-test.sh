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
dsp/OutputChain.cpp|#include "sound/Mixer.h"|1
dsp/OutputChain.cpp|#include "sekvo/src/Volume.h"|1
race/Race.cpp|#include "results/Results.h"|0
gfx/Present.cpp|#include "input/Input.h"|0
screens/Results.cpp|#include "race/RaceRun.h"|0
app/GameWindow.cpp|#include "screens/MainMenu.h"|0
course/Records.cpp|#include "base/Folders.h"|0
dsp/OutputChain.cpp|#include "base/Folders.h"|0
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

# In its own checkout the checker lets the known upward includes through, each
# only for the include it names, and fails on an entry nothing matches any
# more. A copy of the checker in a planted checkout is its own checkout: the
# tree holds one include per known entry (a folder entry in a file of that
# folder), then one entry's include is left out or another include is added
# from the same file to a file beside the one it may include.
# (Once the list is empty there is nothing to plant.)
known=$(sed -n 's/^[[:space:]]*"\(.* -> [^"]*\)"$/\1/p' "$check")
plant() {  # TREE [SKIP-ENTRY] [EXTRA-FOR-ENTRY]
  local tree=$1 skip=${2:-} extra=${3:-} entry from to file
  mkdir -p "$tree/scripts"
  cp "$check" "$tree/scripts/check-floors"
  while IFS= read -r entry; do
    from=${entry%% -> *} to=${entry#* -> }
    file=$from
    [ "${from%/}" != "$from" ] && file=${from}Known.cpp
    mkdir -p "$tree/$(dirname "$file")"
    [ "$entry" = "$skip" ] || printf '#include "%s"\n' "$to" >> "$tree/$file"
    [ "$entry" = "$extra" ] && printf '#include "%s"\n' "$(dirname "$to")/Other.h" >> "$tree/$file"
  done <<< "$known"
}
first=$(head -n 1 <<< "$known")
last=$(tail -n 1 <<< "$known")
n=0
[ -n "$known" ] && for planted in "||0" "$last||1" "|$first|1"; do
  IFS='|' read -r skip extra want <<< "$planted"
  n=$((n + 1))
  plant "$work/own$n" "$skip" "$extra"
  got=0
  out=$(bash "$work/own$n/scripts/check-floors" 2>&1) || got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: own checkout (left out: '$skip', added beside: '$extra'): status $got, expected $want"
    echo "$out"
    failures=$((failures + 1))
  fi
done

# A tree without any source file is an error, not a pass.
mkdir -p "$work/empty"
bash "$check" "$work/empty" >/dev/null 2>&1
[ $? = 2 ] || { echo "FAIL: an empty tree must not pass"; failures=$((failures + 1)); }

[ "$failures" = 0 ] && echo "floors-test: all cases as expected"
exit $((failures != 0))
