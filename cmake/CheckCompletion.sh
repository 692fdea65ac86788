#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-completion SHELL ROOT SCRATCH: completes command lines in SHELL,
# driven as a user's shell would complete them, from the completion file
# the package unpacked under ROOT holds, found where that shell's own
# search path (its /usr one, moved under ROOT) leads, and fails unless each
# line offers every word expected. SCRATCH is an empty home for the shell.
# Without the shell (or bash's completion loader) the test is skipped (77).
set -u
shell=$1 root=$2 scratch=$3

# Each case: the line as typed (a trailing space starts a new word), then
# the words it must offer.
cases=(
    'trimlet --tr|--trim --trash'
    'trimlet --trim --background |white auto'
    'trimlet --trim --pad-to |1:1 4:3 3:2 4:5 16:9'
)

skip() {
    echo "skipped: $1"
    exit 77
}

rm -rf "$scratch"
mkdir -p "$scratch"
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
export XDG_DATA_DIRS=$root/usr/share
# Not a folder of the checkout: a shell that offers files offers these.
cd "$scratch" || exit 1

# Prints the words SHELL offers for the line $1, one a line.
case $shell in
    bash)
        loader=/usr/share/bash-completion/bash_completion
        [[ -f $loader ]] || skip "bash-completion is not installed"
        # bash-completion loads a command's file on first use from
        # XDG_DATA_DIRS/bash-completion/completions, as an interactive
        # shell does when Tab is first pressed after "trimlet".
        offered() {
            bash --norc --noprofile -c '
                source "$1" || exit 1
                __load_completion trimlet || { echo "no completion for trimlet" >&2; exit 1; }
                COMP_LINE=$2
                COMP_POINT=${#COMP_LINE}
                read -ra COMP_WORDS <<<"$COMP_LINE"
                [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
                COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
                registered=$(complete -p trimlet) || exit 1
                [[ $registered =~ -F\ ([^ ]+) ]] || { echo "no function in: $registered" >&2; exit 1; }
                "${BASH_REMATCH[1]}" trimlet "${COMP_WORDS[COMP_CWORD]}" \
                    "${COMP_WORDS[COMP_CWORD - 1]}"
                printf "%s\n" "${COMPREPLY[@]}"' bash "$loader" "$1"
        }
        ;;
    fish)
        command -v fish >/dev/null || skip "fish is not installed"
        # fish reads XDG_DATA_DIRS/fish/vendor_completions.d, for a command
        # it finds: the unpacked one.
        offered() {
            PATH=$root/usr/bin:$PATH \
            fish -c 'complete -C $argv[1]' "$1" | cut -f1
        }
        ;;
    zsh)
        command -v zsh >/dev/null || skip "zsh is not installed"
        folder=
        for dir in $(zsh -f -c 'print -rl -- $fpath'); do
            if [[ -f $root$dir/_trimlet ]]; then
                folder=$root$dir
                break
            fi
        done
        if [[ -z $folder ]]; then
            echo "_trimlet is in none of zsh's folders ($(zsh -f -c 'print -r -- $fpath')):"
            (cd "$root" && find . -name _trimlet)
            exit 1
        fi
        # Completion runs only in the line editor, so an interactive zsh on
        # a pseudo-terminal (zpty) gets the line and a Tab; compadd is
        # wrapped to write down what it offers, and a key bound after the
        # Tab says when the completion is over.
        cat >"$scratch/drive.zsh" <<'EOF'
zmodload zsh/zpty || exit 1
folder=$1 line=$2 out=$3
zpty z zsh -f -i
zpty -w z "PS1='' fpath=(${(q)folder} \$fpath); bindkey -e"
zpty -w z 'autoload -Uz compinit && compinit -u -D'
zpty -w z "compadd() {
    if (( \${@[(I)-[OAD]]} )); then builtin compadd \"\$@\"; return; fi
    local -a hits; builtin compadd -A hits \"\$@\"
    (( \$#hits )) && print -rl -- \$hits >>${(q)out}
    builtin compadd \"\$@\"
}"
zpty -w z "over() { print -n >${(q)out}.over }; zle -N over; bindkey '^X^O' over"
zpty -wn z "$line"$'\t\C-x\C-o'
for i in {1..100}; do
    [[ -e $out.over ]] && break
    zpty -rt z junk
    sleep 0.1
done
zpty -d z
[[ -e $out.over ]] || { print -u2 "zsh did not complete within 10 s"; exit 1 }
EOF
        offered() {
            rm -f "$scratch/offered" "$scratch/offered.over"
            zsh -f "$scratch/drive.zsh" "$folder" "$1" "$scratch/offered" || return 1
            cat "$scratch/offered" 2>/dev/null || true
        }
        ;;
    *)
        echo "unknown shell $shell" >&2
        exit 2
        ;;
esac

failed=0
for entry in "${cases[@]}"; do
    line=${entry%%|*}
    words=${entry#*|}
    if ! got=$(offered "$line"); then
        echo "$shell could not complete \"$line\""
        failed=1
        continue
    fi
    for word in $words; do
        if ! grep -qxF -- "$word" <<<"$got"; then
            echo "$shell completes \"$line\" without $word; it offers:"
            printf '  %s\n' $got
            failed=1
        fi
    done
done
rm -rf "$scratch"
exit $failed
