# The game screen on the demo, headless: start-up goes into a new game, clicks advance the
# messages up to the choice menu, whose plates stand where its regions are and whose hovered plate
# is lit; Ctrl skips and auto mode advances on its own wait; the quit box dims the screen and its
# "no" keeps the game running, its "yes" ends it.
source "$(dirname "$0")/lib.sh" "$@"
DEMO=$(dirname "$ENGINE")
[ -f "$DEMO/rusk_sce.dat" ] || fail "the demo game was not built beside the engine"
rm -rf "${GAME:?}"/*
cp -r "$DEMO"/. "$GAME"/
rm -f "$GAME/rusk_system.dat" "$GAME/rusk_save.sav"
cp "$ENGINE" "$GAME/velmora"
T="$GAME/trace.txt"
# The colour of one screenshot pixel as #RRGGBB.
px() { convert "$GAME/$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'; }
black='#000000'
# The demo's first choice menu has three choices: plates 56 high from y 101, 201 and 301.
expect_menu() { # screenshot
  for y in 110 210 310; do
    [ "$(px "$1" 600 $y)" != "$black" ] || fail "$1: no plate at y $y"
  done
  [ "$(px "$1" 600 180)" = "$black" ] || fail "$1: something between the plates"
}
expect_no_menu() { # screenshot
  [ "$(px "$1" 600 110)" = "$black" ] || fail "$1: a plate before the menu opened"
}
click() { # time x y
  printf '%s button_down left %s %s\n%s button_up left %s %s\n' "$1" "$2" "$3" "$(($1 + 50))" "$2" "$3"
}
key() { # time vk
  printf '%s key_down %s\n%s key_up %s\n' "$1" "$2" "$(($1 + 50))" "$2"
}

# Clicks: the first message stands from the start, three more clicks, and the fourth opens the menu.
script=$(
  echo "500 move 400 300"
  echo "900 screenshot start.png"
  click 1000 400 300; click 1500 400 300; click 2000 400 300
  echo "2400 screenshot before.png"
  click 2500 400 300
  echo "3000 screenshot menu.png"
  echo "3100 move 400 230"
  echo "3400 screenshot hover.png"
  key 3500 27
  echo "3800 screenshot quit.png"
  key 3900 39; key 4100 39; key 4300 13
  echo "4600 close"
)
run_headless "$script"$'\n' || fail "exit code $?"
grep -q " box " "$T" && fail "unexpected message box: $(grep " box " "$T")"
expect_no_menu start.png
expect_no_menu before.png
expect_menu menu.png
[ "$(px hover.png 600 210)" != "$(px menu.png 600 210)" ] || fail "the hovered plate is not lit"
[ "$(px hover.png 600 110)" = "$(px menu.png 600 110)" ] || fail "a plate not hovered changed"
[ "$(px quit.png 10 10)" = "$black" ] || fail "the quit box does not dim the screen"
[ "$(px quit.png 600 110)" != "$(px hover.png 600 110)" ] || fail "the quit box does not dim the menu"
expect_in_trace "$T" "t=4600 startup shutdown"   # "no" kept the game running

# The quit box's yes ends the program before the script does.
script=$(key 500 27; key 700 37; key 900 13; echo "3000 close")
run_headless "$script"$'\n' || fail "exit code $?"
grep -q "t=3000 startup shutdown" "$T" && fail "the quit box's yes did not end the program"
expect_in_trace "$T" "startup shutdown"

# Ctrl skips one message per press: four presses open the menu.
script=$(key 500 17; key 700 17; key 900 17; key 1100 17; echo "1500 screenshot ctrl.png"; echo "1600 close")
run_headless "$script"$'\n' || fail "exit code $?"
expect_menu ctrl.png

# Auto mode: each message waits the settings' 50 x 40 ms once it is complete.
script=$(key 500 65; echo "6900 screenshot auto_early.png"; echo "8900 screenshot auto.png"; echo "9000 close")
run_headless "$script"$'\n' || fail "exit code $?"
expect_no_menu auto_early.png
expect_menu auto.png

echo "game_screen: ok"
