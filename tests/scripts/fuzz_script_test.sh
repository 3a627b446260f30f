#!/usr/bin/env bash
# scripts/fuzz configures again when a build folder holds a cache but no build files (a
# configure that failed once), and reuses a folder that has both. cmake is replaced by a stub
# that records its calls and fails the build, so nothing is really built.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$QW_STUB_LOG"
[ "${1:-}" = "--build" ] && exit 1
exit 0
STUB
chmod +x "$work/bin/cmake"
export PATH="$work/bin:$PATH" QW_STUB_LOG="$work/calls"

run() {
  : >"$work/calls"
  QW_FUZZ_BUILD_DIR="$1" "$source/scripts/fuzz" 1 >/dev/null 2>&1 || true
}

# A failed configure: a cache, no build files.
mkdir -p "$work/broken"
echo "# failed" >"$work/broken/CMakeCache.txt"
run "$work/broken"
grep -q -- "-B $work/broken" "$work/calls" || { echo "no configure of a broken folder"; exit 1; }
[ ! -f "$work/broken/CMakeCache.txt" ] || { echo "the failed cache was kept"; exit 1; }

# A configured folder is reused.
mkdir -p "$work/good"
echo "# ok" >"$work/good/CMakeCache.txt"
touch "$work/good/build.ninja"
run "$work/good"
if grep -q -- "-B $work/good" "$work/calls"; then echo "a configured folder was configured again"; exit 1; fi
grep -q -- "--build $work/good" "$work/calls" || { echo "no build"; exit 1; }
echo "ok"
