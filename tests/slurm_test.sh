#!/usr/bin/env bash
# Runs the README's Slurm job array on a one-node cluster of this machine:
# munged, slurmctld and slurmd (Debian's slurm-wlm) started from a
# configuration written into a temporary folder, with the node on
# 127.0.0.1 and 2 CPUs. The array runs the census shards (U = 60 and 8
# shards instead of the README's U = 72 and 64) with checkpoints; one task
# is requeued with `scontrol requeue` and goes on from its checkpoint. The
# merge must equal the single run's census. The same array then runs as
# cube shards (--json instead of --census -q). The test stops the daemons
# it started, by their process ids.
#   Usage: slurm_test.sh ZANTHE_SEARCH README
# Exit status 77 (skipped) only when the daemons cannot be started.
set -euo pipefail
search=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
readme=$2
skip() {
    echo "skipped: $*" >&2
    exit 77
}
for program in munged slurmctld slurmd sbatch squeue scontrol; do
    command -v "$program" >/dev/null || PATH="$PATH:/usr/sbin"
    command -v "$program" >/dev/null || skip "$program is not installed (Debian's slurm-wlm and munge)"
done

work=$(mktemp -d)
pids=()
stop_daemons() {
    local pid
    # The jobs of this cluster first, so that no job step outlives it.
    [ -z "${SLURM_CONF:-}" ] || scancel $(squeue -h -o %A 2>/dev/null) 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    done
    rm -rf "$work"
}
trap stop_daemons EXIT

# The example: the line that starts with "sbatch --array" and its
# continuations, then the merge line after it.
example=$(sed -n '/^sbatch --array=1-64 /,/^zanthe-search --merge /p' "$readme")
if ! grep -q -- '--census -q' <<<"$example" || ! grep -q -- '--checkpoint' <<<"$example" ||
    [ "$(wc -l <<<"$example")" -ne 4 ]; then
    echo "the README's Slurm example is not where this test expects it:" >&2
    echo "$example" >&2
    exit 1
fi
submit=$(head -n 3 <<<"$example")
merge=$(tail -n 1 <<<"$example")
submit=${submit//--array=1-64/--array=1-8}
submit=${submit//\/64/\/8}
submit=${submit//-u 72/-u 60}
submit=${submit/sbatch /sbatch --parsable --output=task-%a.log }
merge=${merge//u72.json/merged.json}

# The cluster.
mkdir -p "$work/state" "$work/spool" "$work/jobs" "$work/bin"
dd if=/dev/urandom of="$work/munge.key" bs=1024 count=1 status=none
chmod 600 "$work/munge.key"
munged --force --key-file="$work/munge.key" --socket="$work/munge.socket" --pid-file="$work/munged.pid" \
    --log-file="$work/munged.log" --seed-file="$work/munged.seed" ||
    skip "munged cannot start: $(tail -n 3 "$work/munged.log" 2>/dev/null)"
pids+=("$(cat "$work/munged.pid")")
host=$(hostname -s)
port=$((20000 + RANDOM % 20000))
cat >"$work/slurm.conf" <<EOF
ClusterName=zanthe
SlurmctldHost=$host(127.0.0.1)
SlurmUser=$(id -un)
SlurmdUser=$(id -un)
AuthType=auth/munge
AuthInfo=socket=$work/munge.socket
CredType=cred/munge
SlurmctldPort=$port
SlurmdPort=$((port + 1))
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
MpiDefault=none
ReturnToService=2
NodeName=zanthe-node NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN
PartitionName=zanthe Nodes=zanthe-node Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF=$work/slurm.conf
slurmctld -i || skip "slurmctld cannot start: $(tail -n 3 "$work/slurmctld.log" 2>/dev/null)"
for _ in $(seq 50); do [ -s "$work/slurmctld.pid" ] && break; sleep 0.1; done
pids+=("$(cat "$work/slurmctld.pid")")
slurmd -N zanthe-node || skip "slurmd cannot start: $(tail -n 3 "$work/slurmd.log" 2>/dev/null)"
for _ in $(seq 50); do [ -s "$work/slurmd.pid" ] && break; sleep 0.1; done
pids+=("$(cat "$work/slurmd.pid")")
for _ in $(seq 100); do
    sinfo -h -o %T 2>/dev/null | grep -q idle && break
    sleep 0.2
done
sinfo -h -o %T | grep -q idle || skip "the node does not come up: $(tail -n 3 "$work/slurmd.log")"
echo "slurm: munged, slurmctld and slurmd run (node zanthe-node on 127.0.0.1, 2 CPUs)"

ln -s "$search" "$work/bin/zanthe-search"
export PATH="$work/bin:$PATH"

# Submits the array in `folder`, requeues one task while it runs (or, when
# every task ended too soon to be caught, after it ended), waits for the
# array and merges.
run_array() {
    local folder=$1 submit=$2 job task state requeued=""
    mkdir -p "$folder"
    cd "$folder"
    job=$(bash -c "$submit")
    for _ in $(seq 600); do
        task=$(squeue -h -r -j "$job" -t RUNNING -o %i 2>/dev/null | head -n 1)
        if [ -n "$task" ]; then
            scontrol requeue "$task" && requeued="$task while it ran" && break
        fi
        [ -z "$(squeue -h -j "$job" 2>/dev/null)" ] && break
        sleep 0.05
    done
    if [ -z "$requeued" ]; then
        task=${job}_3
        scontrol requeue "$task"
        requeued="$task after it had ended"
    fi
    # Slurm holds a requeued job back for a while; this one may start now,
    # once it is pending again.
    for _ in $(seq 100); do
        [ "$(squeue -h -j "$task" -o %T 2>/dev/null)" = PENDING ] && break
        sleep 0.1
    done
    scontrol update JobId="$task" StartTime=now
    for _ in $(seq 1200); do
        [ -z "$(squeue -h -j "$job" 2>/dev/null)" ] && break
        sleep 0.1
    done
    state=$(squeue -h -j "$job" -o %T 2>/dev/null | sort -u | tr '\n' ' ')
    [ -z "$state" ] || { echo "the array did not end: $state" >&2; exit 1; }
    echo "slurm: array $job ran in $folder; requeued $requeued"
    bash -euo pipefail -c "$merge"
}

without_time() { sed -E 's/"seconds": [0-9.]+//' "$1"; }
compare() {  # merged single what
    if ! cmp -s <(without_time "$1") <(without_time "$2"); then
        echo "the merged $3 differ from the single run:" >&2
        diff <(without_time "$1") <(without_time "$2") | head -5 >&2
        exit 1
    fi
}

run_array "$work/jobs/census" "$submit"
[ "$(ls shard*.json | wc -l)" -eq 8 ] || { echo "expected 8 census shards" >&2; exit 1; }
"$search" -u 60 --no-reduce --census -q --json >single.json
compare merged.json single.json "census shards"
echo "slurm: 8 census shards ($(cat shard*.json | wc -c) bytes in all) merged into the single run's census"

run_array "$work/jobs/cubes" "${submit//--census -q/--json}"
"$search" -u 60 --no-reduce --json >single.json
compare merged.json single.json "cube shards"
echo "slurm: 8 cube shards merged into the single run's $(($(wc -l <single.json) - 1)) solutions"
