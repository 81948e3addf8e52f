#!/usr/bin/env bash
# How ./veldrun hands its arguments to the client: everything after "--" reaches the client
# (./veldrun -- celular starts the phone layout), "run" is a listed command, and a word that is
# no command is refused with the way to pass it.
set -uo pipefail
ROOT="$1"
fail=0
check() { # what, expected, actual
  if [ "$2" != "$3" ]; then
    echo "FAILED: $1: expected '$2', got '$3'" >&2
    fail=1
  fi
}
export VELDRUN_DRY_RUN=1
check "-- celular" "build/veldrun -- celular" "$("$ROOT/veldrun" -- celular)"
check "run -- celular" "build/veldrun -- celular" "$("$ROOT/veldrun" run -- celular)"
check "client -- celular" "build/veldrun -- celular" "$("$ROOT/veldrun" client -- celular)"
check "no arguments" "build/veldrun " "$("$ROOT/veldrun")"
if ! "$ROOT/veldrun" --help | grep -q '^  (none) | run \[-- ARGS\]'; then
  echo "FAILED: the usage does not list run" >&2
  fail=1
fi
err="$("$ROOT/veldrun" celular 2>&1 >/dev/null)"
rc=$?
check "a word that is no command: exit code" "2" "$rc"
case "$err" in
  *"./veldrun -- celular"*) ;;
  *) echo "FAILED: the refusal does not say how to pass the argument: $err" >&2; fail=1 ;;
esac
exit $fail
