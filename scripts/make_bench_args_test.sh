#!/bin/bash
# `make bench` hands each word of BENCH_ARGS to the benchmark unchanged, shell characters and all.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
fail=0
check() {  # BENCH_ARGS, then the arguments the benchmark must get, one per line
  local args=$1 want=$2 line got
  line=$(make -s -n -C "$root" --no-print-directory bench BENCH_ARGS="$args" | grep 'vantolin-bench' | tail -n 1)
  # The recipe line with the benchmark swapped for a printer of its arguments.
  got=$(cd "$root" && sh -c "${line/scripts\/with-xvfb.sh .\/build\/bench\/benchmarks\/vantolin-bench/printf '%s\\n'}" 2>&1)
  if [ "$got" != "$want" ]; then
    echo "BENCH_ARGS=$args: the benchmark got"; echo "$got"; echo "instead of"; echo "$want"; fail=1
  fi
}
check '--benchmark_filter=A|B' '--benchmark_filter=A|B'
check '--benchmark_filter=Png.*(Decode|Encode) --benchmark_repetitions=3' \
  $'--benchmark_filter=Png.*(Decode|Encode)\n--benchmark_repetitions=3'
check '--benchmark_filter=A;touch_nothing' '--benchmark_filter=A;touch_nothing'
exit $fail
