#!/usr/bin/env bash
# scripts/check-layering over small trees: a folder may include the folders before it in its
# chain and the other upper chains, never a later folder of its own chain.
set -uo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layering"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect <0|1> <folder> <included header>
expect() {
  local want=$1 folder=$2 header=$3
  rm -rf "$work/src"
  mkdir -p "$work/src/$folder"
  printf '#include "%s"\n' "$header" > "$work/src/$folder/A.cpp"
  python3 "$script" "$work" > /dev/null
  local got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: $folder including $header answered $got, wanted $want"
    failures=$((failures + 1))
  fi
}

expect 0 containers tickets/ATicket.h
expect 0 ppd containers/ASharedObject.h
expect 0 session ppd/APPDHandle.h
expect 1 tickets containers/ASharedObject.h
expect 1 containers ppd/APPDHandle.h
expect 1 ppd session/APrintSession.h
expect 0 media tickets/ATicket.h
expect 0 containers media/ACustomMediaType.h
expect 1 engine containers/ASharedObject.h
expect 1 values engine/ASetting.h
expect 0 heuristics description/AJSRule.h
expect 1 description heuristics/AJSBaseHeuristic.h
expect 1 containers description/AJSRule.h
expect 1 containers PrintCore/Testing.h
exit $((failures > 0))
