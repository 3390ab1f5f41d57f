# bash completion for zelvora-cli.
#
# The program itself says what fits where the cursor is (zelvora-cli --complete WORD...): its
# commands, options, setting words and values, and the ports it would list, the names of the
# user's port map among them. What is offered is then always what that very program takes,
# and a port is offered only while it is there.

_zelvora_cli() {
    local program=${COMP_WORDS[0]}
    [[ $program == "~/"* ]] && program=$HOME/${program#"~/"}

    # bash splits "--port=COM3" into "--port", "=" and "COM3"; the program is given the option
    # and its value as two words, which getopt takes alike.
    local -a words=()
    local i equals=
    for ((i = 1; i <= COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == "=" && ${COMP_WORDS[i - 1]} == --* ]]; then
            [[ $i -eq $COMP_CWORD ]] && equals="=" && words+=("")
            continue
        fi
        words+=("${COMP_WORDS[i]}")
    done
    local cur=${words[${#words[@]} - 1]}

    local -a answer
    mapfile -t answer < <("$program" --complete "${words[@]}" 2>/dev/null)
    COMPREPLY=()
    case ${answer[0]-} in
    files)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        ;;
    words)
        local word quoted
        for word in "${answer[@]:1}"; do
            printf -v quoted '%q' "$word"
            COMPREPLY+=("$equals$quoted")
        done
        ;;
    esac
}

complete -F _zelvora_cli zelvora-cli
