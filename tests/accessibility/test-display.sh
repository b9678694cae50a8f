# Sourced: start_test_display FOLDER starts an Xvfb display of its own and sets DISPLAY and
# test_display_pid (0 when it could not start; its log is then printed); stop_test_display
# ends it (for an EXIT trap: safe before a start and twice).
#
# Xvfb's own choice of a free number (-displayfd alone) was seen to give two servers started
# side by side the same one, so the number is chosen here: a server whose number is taken
# cannot listen and ends at once, and the next number is tried. -displayfd still says when
# the server accepts clients.
#
# -noreset: by default the server resets when its last client leaves, closing whatever
# connects in that moment. At-spi's bus launcher opens the display to publish the bus address
# and closes it again just as the program under test starts, which then failed with "could
# not connect to display".
start_test_display() {
  local folder=$1 first number
  test_display_pid=0
  first=$((20 + $$ % 60))
  for number in $(seq "$first" $((first + 40))); do
    rm -f "$folder/display"
    Xvfb ":$number" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
      3>"$folder/display" 2>"$folder/xvfb.log" &
    test_display_pid=$!
    for _ in $(seq 100); do
      [ -s "$folder/display" ] && break
      kill -0 "$test_display_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -s "$folder/display" ] && kill -0 "$test_display_pid" 2>/dev/null; then
      DISPLAY=":$(head -n1 "$folder/display")"
      export DISPLAY
      return 0
    fi
    wait "$test_display_pid" 2>/dev/null || true
    test_display_pid=0
  done
  echo "start_test_display: Xvfb did not start" >&2
  cat "$folder/xvfb.log" >&2
  return 1
}

stop_test_display() {
  if [ "${test_display_pid:-0}" != 0 ]; then
    kill "$test_display_pid" 2>/dev/null
    wait "$test_display_pid" 2>/dev/null
    test_display_pid=0
  fi
  return 0
}
