#!/usr/bin/env bash
# Runs the README's GNU parallel example on this machine (the host list
# becomes ':', GNU parallel's name for the local machine, and U = 58 keeps
# it short), merges the shards as the README does and compares the result
# with the single run.  Usage: parallel_test.sh ZANTHE_SEARCH README
set -euo pipefail
search=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
readme=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The example: the line that starts with "parallel -S" and its continuation,
# then the merge line after it.
example=$(sed -n '/^parallel -S /,/^zanthe-search --merge /p' "$readme")
if ! grep -q -- '--shard {}/8' <<<"$example" || [ "$(wc -l <<<"$example")" -ne 3 ]; then
    echo "the README's GNU parallel example is not where this test expects it:" >&2
    echo "$example" >&2
    exit 1
fi
example=${example//host1,host2/:}
example=${example//-u 64/-u 58}
example=${example//u64.json/merged.json}

mkdir "$work/bin"
ln -s "$search" "$work/bin/zanthe-search"
cd "$work"
PATH="$work/bin:$PATH" bash -euo pipefail -c "$example" 2> parallel.err || {
    cat parallel.err >&2
    exit 1
}
[ "$(ls shard*.json | wc -l)" -eq 8 ] || { echo "expected 8 shard files" >&2; exit 1; }

"$search" -u 58 --no-reduce --json > single.json
without_time() { sed -E 's/"seconds": [0-9.]+//' "$1"; }
if ! cmp -s <(without_time merged.json) <(without_time single.json); then
    echo "the merged shards differ from the single run:" >&2
    diff <(without_time merged.json) <(without_time single.json) | head -5 >&2
    exit 1
fi
echo "GNU parallel: 8 shards merged into the single run's $(($(wc -l < single.json) - 1)) solutions"
