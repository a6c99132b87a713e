#!/bin/sh
# The host on a terminal: its standard output and error must read there as
# the UTF-8 the host means. Under Wine a program on a terminal has a console
# (GetConsoleMode succeeds), which reads bytes in its own code page; here
# the same check holds the terminal's plain UTF-8 bytes.
#   console_on_terminal.sh <host program> [launcher...]
set -u
host=$1
shift
launcher="$*"
work=$(mktemp -d "${TMPDIR:-/tmp}/vlc.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# Runs the host with the options given (words without blanks or quotes)
# and one step on a terminal of its own; prints what the terminal showed,
# without its control sequences and line ends.
on_terminal() {
  options=$1
  step=$2
  command="$launcher $host --work $work --quiet $options '$step'"
  script -qec "$command" /dev/null </dev/null 2>&1 |
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g; s/\x1b[()][0-9A-Za-z]//g' | tr -d '\r\n'
}

failed=0
expect() {
  what=$1
  shown=$2
  wanted=$3
  case "$shown" in
    *"$wanted"*) echo "ok: $what" ;;
    *)
      echo "FAILED: $what: \"$wanted\" is not on the terminal, which showed:"
      echo "$shown"
      failed=1
      ;;
  esac
}

caf=$(printf 'caf\303\251')
expect "standard output" "$(on_terminal "" "export $caf.vlb")" "$caf.vlb:"
expect "standard error" "$(on_terminal "--script /nonexistent/$caf.txt" render)" "$caf.txt:"
exit $failed
