#!/usr/bin/env bash
# Unpacks one package of about 1 GB with the launcher's extractor and with bsdtar on this
# machine, in this run, and prints both throughputs and their ratio. The package is generated
# once and kept in the temporary folder for later runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
tool="$build_dir/bench/extract_bench"
for program in bsdtar zip unzip "$tool"; do
  command -v "$program" >/dev/null || { echo "extract.sh: $program is missing" >&2; exit 1; }
done

work=${TMPDIR:-/tmp}/tovren-extract-bench-v2
archive="$work/package.zip"
if [ ! -f "$archive" ]; then
  echo "generating the package (once)..."
  rm -rf "$work" && mkdir -p "$work/source"
  "$tool" generate "$work/source" > "$work/bytes"
  (cd "$work/source" && zip -q -r -6 "$archive.part" .)
  mv "$archive.part" "$archive"
  rm -rf "$work/source"
fi
bytes=$(cat "$work/bytes")
echo "package: $(du -m "$archive" | cut -f1) MB compressed, $((bytes / 1000000)) MB unpacked, $(unzip -Z1 "$archive" | wc -l) entries"

now() { date +%s.%N; }
best() { sort -g | head -n1; }
runs=3

ours=()
theirs=()
for _ in $(seq "$runs"); do
  rm -rf "$work/out" && mkdir -p "$work/out" && sync
  ours+=("$("$tool" extract "$archive" "$work/out")")

  rm -rf "$work/out" && mkdir -p "$work/out" && sync
  start=$(now)
  bsdtar -xf "$archive" -C "$work/out"
  theirs+=("$(awk -v end="$(now)" -v start="$start" 'BEGIN { print end - start }')")
done
rm -rf "$work/out"

ours_best=$(printf '%s\n' "${ours[@]}" | best)
theirs_best=$(printf '%s\n' "${theirs[@]}" | best)
awk -v bytes="$bytes" -v ours="$ours_best" -v theirs="$theirs_best" 'BEGIN {
  printf "launcher extractor: %.2f s, %.0f MB/s\n", ours, bytes / ours / 1e6
  printf "bsdtar -xf:         %.2f s, %.0f MB/s\n", theirs, bytes / theirs / 1e6
  printf "ratio: %.2fx bsdtar\n", theirs / ours
}'
