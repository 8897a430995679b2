# Timing helpers of the benchmark scripts (sourced, not run). `median` reads
# the caller's $runs.

# Wall time of a command in seconds, to the millisecond.
elapsed() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", (e - s) / 1e9 }'
}

# Median wall time of $runs runs after one warm-up run.
median() {
  local times=() t
  "$@" >/dev/null 2>&1 || true
  for _ in $(seq "$runs"); do
    t=$(elapsed "$@")
    times+=("$t")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f\n", a / b }'; }
