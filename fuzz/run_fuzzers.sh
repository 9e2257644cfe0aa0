#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every harness of a fuzz build for SECONDS each, one after another (at the lowest priority),
# from the seeds of make_seeds.py, then replaces fuzz/corpus/<harness> by the fewest inputs that
# reach every code edge reached so far (hit counts ignored, which keeps the corpus a few dozen
# files). Logs and any crash files stay in WORK.
#   [FUZZ_TIMEOUT=S] fuzz/run_fuzzers.sh BUILD_BIN SEEDS WORK SECONDS [HARNESS...]
# FUZZ_TIMEOUT (default 10 seconds) is what one input may take before it counts as a hang; a
# machine shared with other work needs more.
set -u
bin=$1 seeds=$2 work=$3 seconds=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  harnesses=(registry_file ini_profile handoff bmp pcx tga pnm ico libraries row_decoders border_pieces photo_metadata
    caption_template canvas_frame job_file preset_file metadata colour heif webp emf)
fi
for h in "${harnesses[@]}"; do
  exe=$bin/fuzz_$h
  [ -x "$exe" ] || { echo "no $exe" >&2; continue; }
  mkdir -p "$work/$h/found" "$here/corpus/$h"
  [ -d "$seeds/$h" ] && cp -n "$seeds/$h"/* "$work/$h/found/" 2>/dev/null
  cp -n "$here/corpus/$h"/* "$work/$h/found/" 2>/dev/null
  echo "== $h $(date -u +%T)"
  nice -n 19 "$exe" -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-10}" -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$h/" "$work/$h/found" >"$work/$h/log" 2>&1
  echo "   exit $? $(date -u +%T)"
  rm -rf "$work/$h/kept" && mkdir -p "$work/$h/kept"
  nice -n 19 "$exe" -merge=1 -use_counters=0 -use_value_profile=0 "$work/$h/kept" "$here/corpus/$h" \
    "$work/$h/found" >"$work/$h/merge.log" 2>&1 &&
    rm -rf "$here/corpus/$h" && mv "$work/$h/kept" "$here/corpus/$h"
  echo "   corpus $(ls "$here/corpus/$h" | wc -l) files, $(du -sk "$here/corpus/$h" | cut -f1) KiB"
done
