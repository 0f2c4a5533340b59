#!/usr/bin/env bash
# Installs what is missing, builds the fuzz preset and runs every libFuzzer
# program under fuzz/ for FUZZ_SECONDS seconds each (default 30), each on a
# fresh copy of its seed corpus fuzz/corpus/<program>; the repository is
# never written. Prints one summary line per program and exits non-zero when
# any program finds a crash, leak, timeout or memory exhaustion; the inputs
# that show it and the logs are then kept and their folder is named.
# Usage: FUZZ_SECONDS=60 tools/fuzz.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-30}

"$root/tools/build.sh" fuzz

work=$(mktemp -d -t fernwick-fuzz.XXXXXX)
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=()
for seeds in "$root"/fuzz/corpus/*/; do
  program=$(basename "$seeds")
  corpus="$work/$program/corpus"
  artifacts="$work/$program/artifacts/"
  log="$work/$program/log"
  mkdir -p "$corpus" "$artifacts"
  cp -R "$seeds". "$corpus"
  # The loaders also start from a real DLL nobody here wrote: Debian's zlib1.dll.
  [[ $program == module_image_fuzz || $program == memory_library_fuzz ]] &&
    cp /usr/i686-w64-mingw32/lib/zlib1.dll "$corpus/"
  # The inflater may decode up to 256 MiB, so allocations of that size (and
  # an old buffer beside a grown one) are expected; the limits leave room.
  status=0
  "$root/build/fuzz/fuzz/$program" "$corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -artifact_prefix="$artifacts" >"$log" 2>&1 || status=$?
  # libFuzzer's last status line: "#RUNS DONE cov: C ft: F corp: N/SIZE lim: L exec/s: E rss: R".
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
  if [[ $status -ne 0 || -z "$done_line" ]]; then
    failed+=("$program")
    echo "$program: FAILED (status $status)"
    grep -E 'ERROR|SUMMARY|runtime error' "$log" | head -n 5 || true
    find "$artifacts" -type f
    continue
  fi
  read -r runs cov features corpus_size rate < <(awk '{
    for (i = 1; i <= NF; ++i) {
      if ($i == "cov:") cov = $(i + 1)
      if ($i == "ft:") ft = $(i + 1)
      if ($i == "corp:") corp = $(i + 1)
      if ($i == "exec/s:") rate = $(i + 1)
    }
    print substr($1, 2), cov, ft, corp, rate
  }' <<<"$done_line")
  echo "$program: $runs runs in ${seconds}s ($rate exec/s), cov $cov, features $features, corpus $corpus_size"
done

if [[ ${#failed[@]} -ne 0 ]]; then
  echo "Findings in: ${failed[*]}; inputs and logs kept in $work"
  exit 1
fi
rm -rf "$work"
