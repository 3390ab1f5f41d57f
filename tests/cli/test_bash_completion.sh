#!/usr/bin/env bash
# The bash completion of zelvora-cli in a non-interactive bash, as bash calls it on TAB: the
# script sourced, COMP_WORDS and COMP_CWORD set, the function called, COMPREPLY read. The ports
# come from the live list: the simulator publishes itself in a port map of the test's own,
# beside a name the test gives the same port and one that leads nowhere.
#
# Usage: test_bash_completion.sh ZELVORA_CLI ZELVORA_SIM COMPLETION_SCRIPT
set -uo pipefail
cli=$(realpath "${1:?usage: $0 ZELVORA_CLI ZELVORA_SIM COMPLETION_SCRIPT}")
sim=$(realpath "${2:?}")
script=$(realpath "${3:?}")

scratch=$(mktemp -d /tmp/zelvora-completion.XXXXXX)
sim_pid=
trap '[ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME=$scratch/config
ports=$XDG_CONFIG_HOME/zelvora/ports
mkdir -p "$ports"
# The machine's own serial ports would make the list differ from one machine to the next.
for ((n = 1; n <= 255; n++)); do ln -s "$scratch/absent/COM$n" "$ports/COM$n"; done

coproc SIM { exec "$sim" --fast --port "Finish Line"; }
# Kept apart: bash unsets SIM_PID as soon as it reaps the coprocess, which may come between a
# kill and the wait for it.
sim_pid=${SIM_PID:-}
read -r -t 30 ready <&"${SIM[0]}" || { echo "FAILED: the simulator did not start" >&2; exit 1; }
device=${ready##* }
ln -sfn "$device" "$ports/COM40"
ln -s "$device" "$ports/GATE"
ln -s "$scratch/absent/UNPLUGGED" "$ports/UNPLUGGED"

# shellcheck source=/dev/null
source "$script"
complete -p zelvora-cli >/dev/null || { echo "FAILED: no completion for zelvora-cli" >&2; exit 1; }

failures=0
# Each case: what the candidates must be (space-separated, in order; "-" for none), then the
# words of the command line, the last one being the word the cursor is on ("" after a space).
check() {
    local expected=$1
    shift
    COMP_WORDS=("$cli" "$@")
    COMP_CWORD=$#
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _zelvora_cli
    local got=${COMPREPLY[*]:--}
    if [ "$got" = "$expected" ]; then
        echo "ok: zelvora-cli $*<TAB> -> $got"
    else
        echo "FAILED: zelvora-cli $*<TAB> offers '$got', not '$expected'" >&2
        failures=$((failures + 1))
    fi
}

check "set" se
check "show set" s
check "timeout finish gate segment digit lanes" set ""
check "segment" --json set se
check "closed-on closed-off" set gate ""
check "high" set finish h
check "all none" set lanes ""
check "-" set timeout ""
check "--port" --po
check "--json --trace --dry-run --help --version" --port COM40 -
check "COM40 Finish\\ Line GATE auto" --port ""
check "Finish\\ Line" --port Fi
check "GATE" show --port G
check "GATE" --port = G
check "=COM40 =Finish\\ Line =GATE =auto" --port =
check "-" --port UN

# A file where a file goes: the settings file for apply.
touch "$scratch/race-day.json"
cd "$scratch" || exit 1
check "race-day.json" apply ra
check "race-day.json" --trace ra

kill "$sim_pid"
wait "$sim_pid" 2>/dev/null
sim_pid=
[ "$failures" -eq 0 ]
