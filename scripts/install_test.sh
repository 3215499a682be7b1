#!/usr/bin/env bash
# Installs build/ (or $1) into a temporary prefix, moves the prefix elsewhere, and checks
# that the installed programs work from there: tavelo-cli converts and renders a song in a
# folder outside the source tree, tavelo starts offscreen and finds its help pages, the
# desktop entry, song file type and manual pages are valid, and the Debian package holds
# the same files with its run-time dependencies.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

installed=(
  bin/tavelo bin/tavelo-cli lib/tavelo/libtav_time.so lib/tavelo/libtav_sound.so
  share/tavelo/help/index.html share/tavelo/help/tutorial.html share/tavelo/help/using_help.html
  share/applications/tavelo.desktop share/icons/hicolor/scalable/apps/tavelo.svg
  share/mime/packages/tavelo.xml share/man/man1/tavelo.1.gz share/man/man1/tavelo-cli.1.gz
)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

cmake --install "$build" --prefix "$work/staged" >/dev/null
for file in "${installed[@]}"; do
  [ -f "$work/staged/$file" ] || fail "$file is not installed"
done
# Moving the prefix shows that nothing is found by a path fixed at build time; the
# debug information aside, no path of the source or build folder is in the binaries.
prefix=$work/moved/usr
mkdir -p "$work/moved"
mv "$work/staged" "$prefix"
for file in bin/tavelo bin/tavelo-cli lib/tavelo/libtav_time.so lib/tavelo/libtav_sound.so; do
  objcopy --strip-debug "$prefix/$file" "$work/stripped"
  for folder in "$root" "$build"; do
    ! grep -qF "$folder" "$work/stripped" || fail "$file holds the path $folder"
  done
done
# Whole output first: grep -q leaving early would end ldd with SIGPIPE, and pipefail fail the check.
linked=$(ldd "$prefix/bin/tavelo")
grep -qF "libtav_time.so => $prefix/bin/../lib/tavelo/libtav_time.so" <<<"$linked" ||
  fail "the installed tavelo does not find its libtav_time.so: $(grep tav_time <<<"$linked")"
for program in tavelo tavelo-cli; do
  printed=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$program" --version)
  [ "$printed" = "$program $version" ] || fail "$program --version printed \"$printed\""
done

# tavelo-cli on a song of its own folder: a MIDI file of four notes becomes a song file
# that holds them, and renders to sound.
songs=$work/songs
mkdir "$songs"
cd "$songs"
/usr/bin/python3 - TUNE.MID <<'EOF'
import sys, mido
song = mido.MidiFile(ticks_per_beat=96)
track = mido.MidiTrack()
song.tracks.append(track)
track.append(mido.MetaMessage("set_tempo", tempo=500000))
for note in (60, 64, 67, 72):
    track.append(mido.Message("note_on", note=note, velocity=100, time=0))
    track.append(mido.Message("note_off", note=note, velocity=0, time=96))
song.save(sys.argv[1])
EOF
"$prefix/bin/tavelo-cli" convert TUNE.MID TUNE.SNG || fail "convert TUNE.MID TUNE.SNG failed"
[ "$(od -An -tx1 -N4 TUNE.SNG | tr -d ' ')" = 32b20a20 ] || fail "TUNE.SNG does not start as a song file"
notes=$("$prefix/bin/tavelo-cli" dump TUNE.SNG | awk -F'\t' '$5 ~ /^9/ && $7 > 0 {printf "%s ", $6}')
[ "$notes" = "60 64 67 72 " ] || fail "TUNE.SNG holds the notes \"$notes\", not 60 64 67 72"
"$prefix/bin/tavelo-cli" render TUNE.SNG TUNE.wav >/dev/null || fail "render TUNE.SNG TUNE.wav failed"
/usr/bin/python3 - TUNE.wav <<'EOF' || fail "TUNE.wav is not the rendered song"
import array, sys, wave
with wave.open(sys.argv[1]) as w:
    assert (w.getnchannels(), w.getframerate(), w.getsampwidth()) == (2, 44100, 2), w.getparams()
    samples = array.array("h", w.readframes(w.getnframes()))
seconds = len(samples) / 2 / 44100
peak = max(abs(s) for s in samples)
# Two seconds of notes and two of ringing out; the notes are heard.
assert 3.5 < seconds < 6 and peak > 100, (seconds, peak)
EOF

# tavelo starts offscreen from the moved prefix in the songs folder; its start-up names
# help pages it cannot find. It has started once it holds its single-instance lock.
start_program() {
  local copy=$1 log=$2 runtime
  runtime=$(mktemp -d "$work/runtime.XXXXXX")
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$runtime JACK_DEFAULT_SERVER=tavelo-no-server \
    "$copy/bin/tavelo" 2>"$log" &
  program_pid=$!
  for _ in $(seq 200); do
    [ -e "$runtime/tavelo.lock" ] && break
    kill -0 "$program_pid" 2>/dev/null || fail "the installed tavelo ended at start-up: $(cat "$log")"
    sleep 0.1
  done
  [ -e "$runtime/tavelo.lock" ] || fail "the installed tavelo did not start in 20 s"
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=
}
start_program "$prefix" "$work/started.log"
! grep -q "no help pages" "$work/started.log" || fail "the installed tavelo: $(cat "$work/started.log")"
cp -a "$prefix" "$work/without_help"
rm -r "$work/without_help/share/tavelo/help"
start_program "$work/without_help" "$work/without_help.log"
grep -q "no help pages" "$work/without_help.log" || fail "tavelo without help pages does not say so"
cd "$work"

desktop-file-validate "$prefix/share/applications/tavelo.desktop" || fail "the desktop entry is not valid"

# The song file type, registered in a data folder of its own: a song is known by its first
# four bytes without its name, and by its name; other files are not songs.
mkdir -p "$work/data/mime/packages"
cp "$prefix/share/mime/packages/tavelo.xml" "$work/data/mime/packages/"
XDG_DATA_DIRS="$work/data:/usr/share" update-mime-database "$work/data/mime" 2>"$work/mime.warnings" ||
  fail "update-mime-database refused tavelo.xml: $(cat "$work/mime.warnings")"
[ ! -s "$work/mime.warnings" ] || fail "tavelo.xml: $(cat "$work/mime.warnings")"
cp "$songs/TUNE.SNG" "$work/tune_without_extension"
cp "$songs/TUNE.SNG" "$work/lower.sng"
for case in "$songs/TUNE.SNG application/x-tavelo-song" "$work/tune_without_extension application/x-tavelo-song" \
            "$work/lower.sng application/x-tavelo-song" "$songs/TUNE.MID audio/midi" \
            "$songs/TUNE.wav audio/x-wav"; do
  set -- $case
  type=$(XDG_DATA_HOME="$work/none" XDG_DATA_DIRS="$work/data:/usr/share" \
    gio info -a standard::content-type "$1" | sed -n 's/.*standard::content-type: //p')
  [ "$type" = "$2" ] || fail "$(basename "$1") is $type, not $2"
done

# Manual pages render without warnings and name every command and option of tavelo-cli's
# usage, the settings files and the JACK server variable.
for page in tavelo tavelo-cli; do
  MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" >"$work/$page.txt" 2>"$work/$page.warnings" ||
    fail "man could not render $page.1"
  [ ! -s "$work/$page.warnings" ] || fail "$page.1: $(cat "$work/$page.warnings")"
done
"$prefix/bin/tavelo-cli" 2>"$work/usage.txt" && fail "tavelo-cli without a command succeeded"
words=$(sed -n 's/^  \([a-z]*\) .*/\1/p' "$work/usage.txt")
words+=" "$(grep -o -- '--[a-z-]*' "$work/usage.txt" | sort -u)
[ "$(echo $words | wc -w)" -gt 8 ] || fail "tavelo-cli's usage names no commands: $(cat "$work/usage.txt")"
for word in $words TAVELO.SET TAVELO.DEV JACK_DEFAULT_SERVER; do
  grep -qF -- "$word" "$work/tavelo-cli.txt" || fail "tavelo-cli.1 does not name $word"
done
for word in --version TAVELO.SET TAVELO.DEV JACK_DEFAULT_SERVER; do
  grep -qF -- "$word" "$work/tavelo.txt" || fail "tavelo.1 does not name $word"
done

# The Debian package: the same files under /usr, the run-time packages as dependencies.
deb=$("$root/scripts/package.sh" "$build")
listing=$(dpkg-deb -c "$deb")
for file in "${installed[@]}"; do
  grep -qE " \./usr/$file\$" <<<"$listing" || fail "$(basename "$deb") lacks /usr/$file"
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6svg6 libasound2 libjack-jackd2-0 libfluidsynth3 timgm6mb-soundfont; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "$(basename "$deb") does not depend on $package"
done
echo "install test: $(basename "$deb") $(stat -c %s "$deb") bytes, Depends: $depends"
