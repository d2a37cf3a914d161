# Driving the real window with xdotool by what the program does, not by guessed sleeps: on a loaded
# machine one frame may take seconds. Sourced by the scripts that press keys and buttons.

# Returns once process $1 has settled, judged at looks a tenth of a second apart: idle at eight
# looks in a row (every thread asleep, no processor time spent since the look before: a frame being
# drawn, input being read and a worker at work all show, and so does a re-run the program has
# scheduled a moment later), or, for a window that keeps drawing (a clip playing), nothing but its
# drawing at work for sixteen looks in a row while its main thread slept between frames six times.
# Fails when the process is gone, or has not settled after two minutes.
settle() {
  local pid=$1 calm=0 drawing=0 since= last= line task name key value busy others ticks switches fields
  for _ in $(seq 1200); do
    read -r line 2>/dev/null <"/proc/$pid/stat" || return 1
    read -ra fields <<<"${line##*) }"
    ticks=$((fields[11] + fields[12]))
    busy=0
    others=0
    [ "$ticks" = "$last" ] || busy=1
    last=$ticks
    for task in /proc/"$pid"/task/*; do
      line=
      read -r line 2>/dev/null <"$task/stat" || continue
      case ${line##*) } in
        R* | D*)
          busy=1
          name=${line#*(}
          name=${name%)*}
          [ "${task##*/}" = "$pid" ] || [[ $name == llvmpipe-* ]] || others=1
          ;;
      esac
    done
    switches=0
    while read -r key value; do
      [ "$key" = voluntary_ctxt_switches: ] && switches=$value && break
    done 2>/dev/null <"/proc/$pid/status"
    if [ "$busy" = 0 ]; then
      calm=$((calm + 1))
      [ "$calm" -ge 8 ] && return 0
    else
      calm=0
    fi
    if [ "$others" = 0 ]; then
      [ -n "$since" ] || since=$switches
      drawing=$((drawing + 1))
      [ "$drawing" -ge 16 ] && [ $((switches - since)) -ge 6 ] && return 0
    else
      drawing=0
      since=
    fi
    sleep 0.1
  done
  return 1
}

# A press and its release that the window of process $1 sees in frames of their own: Dear ImGui
# 1.86 misses both when they land in one.
click_held() {
  xdotool mousedown 1
  settle "$1"
  xdotool mouseup 1
  settle "$1"
}
keys_held() {
  xdotool keydown "$2"
  settle "$1"
  xdotool keyup "$2"
  settle "$1"
}
