# Starts a virtual X display for the scripts that need one; sourced, not run.
# start_xvfb NUMBER_FILE [LOG] [SCREEN]: starts Xvfb (SCREEN: WIDTHxHEIGHTxDEPTH, 1280x1024x24 if not
# given) on a free display number and sets xvfb_pid and XVFB_NUMBER (the N of ":N"); returns 1 when it
# does not take connections within 10 s.
start_xvfb() {
  local number_file=$1 log=${2:-/dev/null} screen=${3:-1280x1024x24}
  # Xvfb picks a free display number itself and writes it to descriptor 3 once it takes connections.
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$number_file" >"$log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  XVFB_NUMBER=$(head -n 1 "$number_file")
  [ -n "$XVFB_NUMBER" ]
}
