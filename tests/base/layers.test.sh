#!/usr/bin/env bash
# The layering check passes on the source tree and fails, naming the file, on a scratch
# copy with an include that points up.
set -u
src=${HARBIX_SOURCE_DIR:?}
check="$src/cmake/CheckLayers.cmake"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail=0

if ! out=$(cmake -DSRC="$src/src" -P "$check" 2>&1); then
  echo "the source tree fails the layering check:"; echo "$out"; fail=1
fi

plant() { # folder/file, include line, expect (pass|fail)
  rm -rf "$scratch/src"; cp -r "$src/src" "$scratch/src"
  printf '%s\n' "$2" >> "$scratch/src/$1"
  if out=$(cmake -DSRC="$scratch/src" -P "$check" 2>&1); then
    [ "$3" = pass ] || { echo "not refused: $2 in $1"; fail=1; }
  else
    if [ "$3" = pass ]; then echo "refused: $2 in $1"; echo "$out"; fail=1
    elif ! grep -q "$(basename "$1")" <<<"$out"; then echo "refusal does not name $1:"; echo "$out"; fail=1
    fi
  fi
}
plant base/Clock.h        '#include "model/Tree.h"'          fail
plant model/Tree.h        '#include "link/DeviceList.h"'     fail
plant link/DeviceList.h   '#include "generate/Mpfs.h"'       fail
plant generate/Mpfs.h     '#include "transfer/Multipart.h"'  fail
plant editor/UndoStore.h  '#include "transfer/Multipart.h"'  fail
plant transfer/Multipart.h '#include "editor/UndoStore.h"'   fail
plant model/Tree.h        '#include "app/CommandLine.h"'     fail
plant link/DeviceList.h   '#include "editor/ui/TForm13.h"'   fail
plant editor/ui/TForm13.h '#include "app/ui/TForm12.h"'      fail
plant transfer/ui/TForm5.h '#include "editor/ui/TForm13.h"'  fail
plant generate/Mpfs.h     '#include "model/Tree.h"'          pass
plant editor/ui/TForm13.h '#include "transfer/Multipart.h"'  pass
plant app/ui/TForm1.h     '#include "editor/ui/TForm13.h"'   pass
exit $fail
