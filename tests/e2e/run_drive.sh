#!/usr/bin/env bash
# Plays drive scripts on the real program, headless, against a fresh stand-in game server.
#
# usage: run_drive.sh [--expect-failure] [--same-user | --together] [--lang LOCALE]
#                     [--probe TOOL] VELDRUN STANDIN_SERVER|- SCRIPT...
#
# The server is started on a free port with the local stand-in's canned replies, and the
# scripts run one after the other against it in Portuguese, each as the first start on a new
# device (a fresh per-user folder); "-" runs without a server. A script's lines
# "# requires PATH" name files of the source tree that its road needs: while one is missing
# the run is skipped (exit 77), as it is when the server is not built or no GL context can be
# made. Lines "# server-option ARG" add ARG to the server's command line (--gm, for one), and
# lines "# server-args ARGS" add each of their words (a crowd, say). Lines
# "# user-link NAME TARGET" plant a per-user file as a link before the script starts, and lines
# "# user-file NAME TEXT" write one ("\n" ends a line). A failing
# step's screenshot is left in the working directory as
# SCRIPT-NAME-failed.png. With --expect-failure the run passes only when the last script fails
# and reports what it awaited and what was on screen. With --same-user every script after the
# first plays as a later start on the same device (one per-user folder for all); --lang plays
# them in that locale instead of Portuguese. A script's lines "# probe SHOT RRGGBB" check, once
# the script has passed, that its screenshot SHOT holds that colour near the picture's centre
# (where the own figure stands), with the pixel probe TOOL given by --probe. With --together the
# scripts play at the same time, each as its own program on its own device (players who meet).
set -uo pipefail

SKIP=77
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

expect_failure=0
same_user=0
together=0
locale=pt_BR.UTF-8
probe=""
while [ $# -gt 0 ]; do
  case "$1" in
    --expect-failure) expect_failure=1; shift ;;
    --same-user) same_user=1; shift ;;
    --together) together=1; shift ;;
    --lang) locale="${2:-}"; shift 2 ;;
    --probe) probe="${2:-}"; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 3 ]; then
  echo "usage: run_drive.sh [--expect-failure] [--same-user] [--lang LOCALE] [--probe TOOL]" \
    "VELDRUN STANDIN_SERVER|- SCRIPT..." >&2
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
  server_args=()
  for script in "$@"; do
    while read -r line; do
      read -r -a words <<<"$line"
      server_args+=("${words[@]}")
    done < <(sed -n 's/^# server-args \(.*\)$/\1/p' "$script")
  done
  "$SERVER" --port 0 --replies "$ROOT/tools/standin_server/replies" ${server_options[@]+"${server_options[@]}"} \
    ${server_args[@]+"${server_args[@]}"} \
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

# The probes compare colours, which dusk, night and rain would tint: the roads play in the
# morning, in clear weather, whatever the wall clock says.
export VELDRUN_SKY="${VELDRUN_SKY:-0.2,clear}"

if [ $together -eq 1 ]; then
  pids=()
  n=0
  for script in "$@"; do
    n=$((n + 1))
    mkdir -p "$TMP/user-$n"
    env VELDRUN_USER_DIR="$TMP/user-$n" LC_ALL="$locale" LC_MESSAGES="$locale" LANG="$locale" \
      "$VELDRUN" --drive "$script" >"$TMP/run-$n.log" 2>&1 &
    pids+=($!)
  done
  rc=0
  n=0
  for pid in "${pids[@]}"; do
    n=$((n + 1))
    wait "$pid" || rc=1
    echo "== $(basename "${@:$n:1}")"
    cat "$TMP/run-$n.log"
    if grep -q -e '^veldrun: cannot open a window' -e '^veldrun: the OpenGL renderer could not start' \
      "$TMP/run-$n.log"; then
      echo "skipped: no GL context"
      exit $SKIP
    fi
  done
  if [ "$rc" -ne 0 ] && [ -n "$SERVER_PID" ]; then
    echo "-- stand-in server log" >&2
    cat "$TMP/server.log" >&2
  fi
  exit "$rc"
fi

rc=0
n=0
for script in "$@"; do
  echo "== $(basename "$script")"
  n=$((n + 1))
  if [ $same_user -eq 1 ]; then
    export VELDRUN_USER_DIR="$TMP/user"
  else
    export VELDRUN_USER_DIR="$TMP/user-$n"
  fi
  mkdir -p "$VELDRUN_USER_DIR"
  # A script's lines "# user-link NAME TARGET" start it with that per-user file a link to
  # TARGET, as someone with access to the device could leave it.
  while read -r name target; do
    ln -s "$target" "$VELDRUN_USER_DIR/$name"
  done < <(sed -n 's/^# user-link \([^ ]*\) \(.*\)$/\1 \2/p' "$script")
  # Lines "# user-file NAME TEXT" start it with that per-user file holding TEXT, where "\n"
  # ends a line: what an earlier session on the device left there.
  while read -r name text; do
    case "$name" in */* | .* | "") continue ;; esac
    printf '%b' "$text" >"$VELDRUN_USER_DIR/$name"
  done < <(sed -n 's/^# user-file \([^ ]*\) \(.*\)$/\1 \2/p' "$script")
  # The scripts read the screens in the system's own language, whatever the machine's.
  env LC_ALL="$locale" LC_MESSAGES="$locale" LANG="$locale" \
    "$VELDRUN" ${client_options[@]+"${client_options[@]}"} --drive "$script" \
    ${user_args[@]+"${user_args[@]}"} 2>&1 | tee "$TMP/run.log"
  rc=${PIPESTATUS[0]}
  if [ "$rc" -eq 0 ]; then
    while read -r shot colour; do
      if [ -z "$probe" ] || [ ! -x "$probe" ]; then
        echo "no pixel probe to check $shot with" >&2
        rc=1
        break
      fi
      if ! "$probe" "$shot" "$colour"; then
        rc=1
        break
      fi
    done < <(sed -n 's/^# probe \([^ ]*\) \([0-9a-fA-F]\{6\}\)$/\1 \2/p' "$script")
  fi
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
