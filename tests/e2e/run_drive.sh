#!/usr/bin/env bash
# Plays drive scripts on the real program, headless, against a fresh stand-in game server.
#
# usage: run_drive.sh [--expect-failure] VELDRUN STANDIN_SERVER|- SCRIPT...
#
# The server is started on a free port with the local stand-in's canned replies, and the
# scripts run one after the other against it in Portuguese, each as the first start on a new
# device (a fresh per-user folder); "-" runs without a server. A script's lines
# "# requires PATH" name files of the source tree that its road needs: while one is missing
# the run is skipped (exit 77), as it is when the server is not built or no GL context can be
# made. Lines "# server-option ARG" add ARG to the server's command line (--gm, for one). A failing step's screenshot is left in the working directory as
# SCRIPT-NAME-failed.png. With --expect-failure the run passes only when the last script fails
# and reports what it awaited and what was on screen.
set -uo pipefail

SKIP=77
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

expect_failure=0
if [ "${1:-}" = "--expect-failure" ]; then
  expect_failure=1
  shift
fi
if [ $# -lt 3 ]; then
  echo "usage: run_drive.sh [--expect-failure] VELDRUN STANDIN_SERVER|- SCRIPT..." >&2
  exit 2
fi
VELDRUN="$1"
SERVER="$2"
shift 2

for script in "$@"; do
  while read -r path; do
    if [ ! -e "$ROOT/$path" ]; then
      echo "skipped: $(basename "$script") needs $path, which is not in the tree yet"
      exit $SKIP
    fi
  done < <(sed -n 's/^# requires \(.*\)$/\1/p' "$script")
done

server_options=()
for script in "$@"; do
  while read -r option; do
    server_options+=("$option")
  done < <(sed -n 's/^# server-option \(--[a-z-]*\)$/\1/p' "$script")
done

# Lines "# client-arg ARG" add ARG to the program's own command line (--window 1000x620, or
# a user argument such as celular, which goes after "--").
client_options=()
user_args=()
for script in "$@"; do
  while read -r option; do
    case "$option" in
      --*) read -r -a words <<<"$option"; client_options+=("${words[@]}") ;;
      *) user_args+=("$option") ;;
    esac
  done < <(sed -n 's/^# client-arg \([-a-z0-9 ]*\)$/\1/p' "$script")
done
if [ ${#user_args[@]} -gt 0 ]; then user_args=(-- "${user_args[@]}"); fi

TMP="$(mktemp -d)"
SERVER_PID=""
cleanup() {
  if [ -n "$SERVER_PID" ]; then
    kill "$SERVER_PID" 2>/dev/null
    wait "$SERVER_PID" 2>/dev/null
  fi
  rm -rf "$TMP"
}
trap cleanup EXIT

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null LP_NUM_THREADS=4

if [ "$SERVER" != "-" ]; then
  if [ ! -x "$SERVER" ]; then
    echo "skipped: the stand-in server is not built"
    exit $SKIP
  fi
  "$SERVER" --port 0 --replies "$ROOT/tools/standin_server/replies" ${server_options[@]+"${server_options[@]}"} \
    >"$TMP/server.log" 2>&1 &
  SERVER_PID=$!
  port=""
  for _ in $(seq 1 100); do
    port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$TMP/server.log" | head -n1)"
    [ -n "$port" ] && break
    if ! kill -0 "$SERVER_PID" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "the stand-in server did not start:" >&2
    cat "$TMP/server.log" >&2
    exit 1
  fi
  export QX_HOST=127.0.0.1 QX_PORT="$port"
  echo "stand-in server on 127.0.0.1:$port"
fi

rc=0
n=0
for script in "$@"; do
  echo "== $(basename "$script")"
  n=$((n + 1))
  export VELDRUN_USER_DIR="$TMP/user-$n"
  mkdir -p "$VELDRUN_USER_DIR"
  # The scripts read the screens in the system's own language, whatever the machine's.
  env LC_ALL=pt_BR.UTF-8 LC_MESSAGES=pt_BR.UTF-8 LANG=pt_BR.UTF-8 \
    "$VELDRUN" ${client_options[@]+"${client_options[@]}"} --drive "$script" \
    ${user_args[@]+"${user_args[@]}"} 2>&1 | tee "$TMP/run.log"
  rc=${PIPESTATUS[0]}
  if grep -q -e '^veldrun: cannot open a window' -e '^veldrun: the OpenGL renderer could not start' \
    "$TMP/run.log"; then
    echo "skipped: no GL context"
    exit $SKIP
  fi
  [ "$rc" -ne 0 ] && break
done

if [ $expect_failure -eq 1 ]; then
  if [ "$rc" -eq 1 ] && grep -q '^drive: line [0-9]*: FAILED ' "$TMP/run.log" &&
    grep -q '^drive: on screen, [0-9]* texts:$' "$TMP/run.log"; then
    echo "failed as expected"
    exit 0
  fi
  echo "expected a failing step with its report (exit code 1), got exit code $rc" >&2
  exit 1
fi
if [ "$rc" -ne 0 ] && [ -n "$SERVER_PID" ]; then
  echo "-- stand-in server log" >&2
  cat "$TMP/server.log" >&2
fi
exit "$rc"
