#!/usr/bin/env bash
# The tree view, the two editors and the marker windows meet only in the editing context:
# none of them includes another one's header.
set -u
src=${HARBIX_SOURCE_DIR:?}/src/editor/ui
windows="TriggerEditor ActionEditor SceneTreeView TForm13 TForm20 MarkerStrip"
fail=0
for w in $windows; do
  for f in "$src/$w.h" "$src/$w.cpp"; do
    [ -f "$f" ] || { echo "missing $f"; fail=1; continue; }
    for other in $windows; do
      [ "$other" = "$w" ] && continue
      if grep -q "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"editor/ui/$other\.h\"" "$f"; then
        echo "$(basename "$f") includes editor/ui/$other.h"
        fail=1
      fi
    done
  done
done
exit $fail
