#!/bin/sh
# One target of `make fuzz-coverage`: runs the fuzzer for the given seconds from the seeds it makes
# (a fresh corpus), then replays that corpus with -print_coverage=1 into <corpus>.coverage.
# Arguments: the fuzzer, the seconds, the largest allocation in MB.
f=$1; seconds=$2; malloc_mb=$3
n=$(basename "$f"); lib=$(basename "$(dirname "$f")")
dir=.cache/fuzz-coverage/$n
mkdir -p "$dir"
opts=$(cat "$lib/fuzz/$n.options" 2>/dev/null)
if ! "$f" -max_total_time="$seconds" -rss_limit_mb=4096 -malloc_limit_mb="$malloc_mb" $opts \
    -artifact_prefix="$dir-" "$dir" >"$dir.log" 2>&1; then
  echo "fuzz-coverage: $n stopped on an input: see $dir.log"
fi
# The replay runs in this process: no -fork.
replay_opts=$(printf '%s\n' $opts | grep -v '^-fork=' | tr '\n' ' ')
"$f" -runs=0 -print_coverage=1 -rss_limit_mb=4096 $replay_opts "$dir" >"$dir.coverage" 2>&1
echo "fuzz-coverage: $n $(ls "$dir" | wc -l) inputs, $(grep -o 'cov: [0-9]*' "$dir.log" | tail -n 1)"
