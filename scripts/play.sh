#!/usr/bin/env bash
# Installs what is needed, builds the game and the sample resources, starts the
# local game and HTTP servers and opens the game pointed at them.
#   --offscreen        render without a display; a scripted player plays from the title to the
#                      hub by itself (--autoplay) and the command ends with its result
#   --autoplay         the scripted player in a window too
#   --screenshots DIR  save a PNG of every scene (and, when the scripted player plays, every window)
#   --new-player       play the new-player scenario
#   --frames N         stop after N frames
#   --size WxH         window size in pixels (default 1280x720)
#   --frame-times      at exit, the longest frame and every frame over 100 ms
#   --game-fault F     a fault mode of the local game server (repeatable), e.g. refuse,
#                      kick=20700 with kickclose=1 (tools/gameserver/README.md lists them)
# Closing the window (or Ctrl-C) stops both servers. GAME_PORT chooses the game server's port
# (8073 unless set; 0 takes a free one); PLAY_BUILD=DIR plays the game already built in DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SCENARIO=default
GAME_ARGS=()
SERVER_ARGS=()
while [ $# -gt 0 ]; do
  case "$1" in
    --offscreen) GAME_ARGS+=(--offscreen --autoplay); export SDL_VIDEODRIVER=offscreen ;;
    --autoplay) GAME_ARGS+=(--autoplay) ;;
    --screenshots) GAME_ARGS+=(--screenshots "$2"); shift ;;
    --new-player) SCENARIO=newplayer ;;
    --frames) GAME_ARGS+=(--frames "$2"); shift ;;
    --size) GAME_ARGS+=(--size "$2"); shift ;;
    --frame-times) GAME_ARGS+=(--frame-times) ;;
    --game-fault) SERVER_ARGS+=(--fault "$2"); shift ;;
    *) echo "play.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

if [ "${SKIP_INSTALL:-0}" != "1" ]; then bash scripts/install-deps.sh; fi
BUILD=${PLAY_BUILD:-build/play}
if [ -z "${PLAY_BUILD:-}" ]; then
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" --target game

RUN=$(mktemp -d /tmp/petcards-play.XXXX)
cleanup() {
  [ -n "${GS_PID:-}" ] && kill "$GS_PID" 2>/dev/null || true
  [ -n "${HS_PID:-}" ] && kill "$HS_PID" 2>/dev/null || true
  wait 2>/dev/null || true   # both are gone when the command returns
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The title scene connects to the game server before any server is chosen (the game is told
# where), and the account file of an earlier run names it too.
python3 tools/gameserver/gameserver.py --port "${GAME_PORT:-8073}" --port-file "$RUN/game.port" --ignore-stdin \
  --scenario "tools/gameserver/scenarios/$SCENARIO.json" --log "$RUN/game.log" --lifetime 86400 \
  ${SERVER_ARGS[@]+"${SERVER_ARGS[@]}"} </dev/null &
GS_PID=$!
for _ in $(seq 100); do [ -s "$RUN/game.port" ] && break; sleep 0.1; done
[ -s "$RUN/game.port" ] || { echo "play.sh: the game server did not start on port ${GAME_PORT:-8073} (in use? see $RUN/game.log)" >&2; exit 1; }
GAME_PORT=$(cat "$RUN/game.port")

python3 tools/httpserver/httpserver.py --port 0 --port-file "$RUN/http.port" --ignore-stdin \
  --game-port "$GAME_PORT" --lifetime 86400 --log-file "$RUN/http.log" --open-accounts </dev/null &
HS_PID=$!
for _ in $(seq 100); do [ -s "$RUN/http.port" ] && break; sleep 0.1; done
[ -s "$RUN/http.port" ] || { echo "play.sh: the HTTP server did not start (see $RUN/http.log)" >&2; exit 1; }
HTTP_PORT=$(cat "$RUN/http.port")

echo "play: game server on 127.0.0.1:$GAME_PORT, HTTP server on 127.0.0.1:$HTTP_PORT (logs in $RUN)"
export PETCARDS_WRITABLE_DIR=${PETCARDS_WRITABLE_DIR:-$HOME/.local/share/petcards}
"$BUILD/game" --account-server "127.0.0.1:$HTTP_PORT" --game-server "127.0.0.1:$GAME_PORT" ${GAME_ARGS[@]+"${GAME_ARGS[@]}"}
