#!/usr/bin/python3
"""Another JACK client beside tavelo-cli: it moves or watches the JACK transport while the
command plays a song into this client's MIDI input, and checks what it hears and reads.

    transport_peer.py follow|lead|klick|klick_master|taken|lead_start|klick_follows|measure TAVELO_CLI WORK_FOLDER [SECONDS]

follow: the command's Play starts the transport; this client stops, locates and starts it,
        also while rolling, and hears the song stop, start and jump with it.
lead:   the command plays a song with a tempo change as the transport's timebase master;
        this client reads state, bar, beat, tick and tempo in every cycle.
klick:  klick (a sample-accurate metronome) leads the transport at 120; the command follows it
        with a click song, and from the third beat its notes land on klick's clicks (for
        SECONDS, 12 unless given).
klick_master: klick is the timebase master at 90; the command asked to lead leaves it so, says
        so once and follows.
taken:  the command leads; this client takes the timebase while the song plays; the command
        says so once, follows on and leaves the transport rolling at its song's end.
lead_start: the command leads a click song three times; the transport rolls from time 0, the
        frame of the song's first tick, and the first note goes out at that very frame.
klick_follows: klick follows the transport the command leads, and clicks the first downbeat
        with the song's first note.
measure: prints the figures of the benchmark (follow start to first note, BBT per cycle).
Run through pw-jack with TRANSPORT_PEER_SERVER=pipewire, it checks against PipeWire's JACK.
Prints what it found; exit status 1 when a check fails."""
import bisect
import json
import os
import signal
import subprocess
import sys
import threading
import time

import jack
import mido

BEATS = (4, 4, 3, 3)  # bars 1 and 2 in 4/4 at 120 quarters per minute, bars 3 and 4 in 3/4 at 100
BAR_SECONDS = (2.0, 2.0, 1.8, 1.8)


def write_song(path):
    """Four bars, a note on every beat of pitch 60 + bar number; 3/4 and 100 from bar 3."""
    song = mido.MidiFile(ticks_per_beat=192)
    conductor = mido.MidiTrack()
    conductor.append(mido.MetaMessage("time_signature", numerator=4, denominator=4, time=0))
    conductor.append(mido.MetaMessage("set_tempo", tempo=500000, time=0))
    conductor.append(mido.MetaMessage("time_signature", numerator=3, denominator=4, time=8 * 192))
    conductor.append(mido.MetaMessage("set_tempo", tempo=600000, time=0))
    notes = mido.MidiTrack()
    for bar, beats in enumerate(BEATS, 1):
        for beat in range(beats):
            notes.append(mido.Message("note_on", note=60 + bar, velocity=100, time=0 if bar == 1 and beat == 0 else 96))
            notes.append(mido.Message("note_off", note=60 + bar, velocity=0, time=96))
    song.tracks.extend([conductor, notes])
    song.save(path)


def write_clicks(path, beats):
    """A note a beat at 120 quarter notes a minute."""
    song = mido.MidiFile(type=0, ticks_per_beat=192)
    track = mido.MidiTrack()
    track.append(mido.MetaMessage("set_tempo", tempo=500000, time=0))
    for beat in range(beats):
        track.append(mido.Message("note_on", note=72, velocity=100, time=0 if beat == 0 else 144))
        track.append(mido.Message("note_off", note=72, velocity=0, time=48))
    song.tracks.append(track)
    song.save(path)


class Peer:
    def __init__(self):
        self.client = jack.Client("peer", no_start_server=True)
        self.inport = self.client.midi_inports.register("in")
        self.audio = self.client.inports.register("click")
        self.clicks = []      # absolute frames where klick's clicks begin
        self.loud_until = 0
        self.lock = threading.Lock()
        self.notes = []       # (absolute frame, note)
        self.cycles = []      # (frame time, state, position dict)
        self.keep_cycles = True  # a long run keeps only the clicks and notes
        self.rolled_at = None  # frame time of the first rolling cycle after arm_start()
        self.watch_start = False
        self.rate = self.client.samplerate
        self.client.set_process_callback(self.process)
        self.client.activate()
        self.period = self.client.blocksize

    def process(self, frames):
        now = self.client.last_frame_time
        samples = memoryview(self.audio.get_buffer()).cast("f")
        for i in range(frames):
            if abs(samples[i]) > 0.05:
                if now + i > self.loud_until:
                    self.clicks.append(now + i)
                self.loud_until = now + i + self.rate // 20
        for offset, data in self.inport.incoming_midi_events():
            data = bytes(data)
            if len(data) == 3 and data[0] & 0xF0 == 0x90 and data[2] > 0:
                with self.lock:
                    self.notes.append((now + offset, data[1]))
        if not self.keep_cycles:
            return
        state, position = self.client.transport_query()
        with self.lock:
            self.cycles.append((now, state, position))
            if self.watch_start and state == jack.ROLLING and self.rolled_at is None:
                self.rolled_at = now

    def frame_now(self):
        return self.client.frame_time

    def notes_since(self, frame):
        with self.lock:
            return [n for n in self.notes if n[0] >= frame]

    def wait_for(self, condition, seconds=5.0):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            if condition():
                return True
            time.sleep(0.005)
        return False

    def arm_start(self):
        with self.lock:
            self.rolled_at = None
            self.watch_start = True


def start_command(cli, song, mode):
    return subprocess.Popen([cli, "play", song, "--port-a", "peer:in", "--jack-transport", mode],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


failures = []


def check(condition, text):
    print(("ok   " if condition else "FAIL ") + text)
    if not condition:
        failures.append(text)


def ms(frames, rate):
    return frames * 1000.0 / rate


def follow(peer, cli, song, figures):
    peer.client.transport_stop()
    peer.client.transport_locate(0)
    time.sleep(0.1)
    peer.arm_start()
    command = start_command(cli, song, "follow")
    # The command's Play starts the transport, and the song plays with it from bar 1.
    check(peer.wait_for(lambda: peer.rolled_at is not None, 10), "the command's Play starts the transport")
    check(peer.wait_for(lambda: len(peer.notes_since(0)) > 0, 5), "the song plays as the transport rolls")
    first = peer.notes_since(0)[:1]
    check(bool(first) and first[0][1] == 61, "it plays from bar 1: %s" % first)

    time.sleep(0.6)
    peer.client.transport_stop()
    stop_frame = peer.frame_now()
    time.sleep(0.5)
    late = [n for n in peer.notes_since(stop_frame + peer.rate // 10)]
    check(not late, "another client's stop stops the song (notes after it: %s)" % late)
    check(command.poll() is None, "the command waits for the next start")

    # Bar 4 lies beyond the tempo change: 2 bars at 120 and a bar of 3/4 at 100.
    bar4 = int(round(sum(BAR_SECONDS[:3]) * peer.rate))
    peer.client.transport_locate(bar4)
    time.sleep(0.1)
    peer.arm_start()
    peer.client.transport_start()
    check(peer.wait_for(lambda: peer.rolled_at is not None), "another client starts the transport")
    check(peer.wait_for(lambda: len(peer.notes_since(peer.rolled_at)) > 0), "the song starts with it")
    heard = peer.notes_since(peer.rolled_at)
    check(bool(heard) and heard[0][1] == 64, "from where the transport stands, bar 4: %s" % heard[:1])
    if heard:
        figures["follow_start_to_first_note_ms"] = ms(heard[0][0] - peer.rolled_at, peer.rate)

    # Relocating while rolling, to bar 2 (2 s at 120).
    time.sleep(0.3)
    peer.client.transport_locate(2 * peer.rate)
    jump_frame = peer.frame_now()
    check(peer.wait_for(lambda: any(n[1] == 62 for n in peer.notes_since(jump_frame))),
          "a locate while rolling moves the song to bar 2")
    after = peer.notes_since(jump_frame)
    jumped = [n for n in after if n[1] == 62]
    if jumped:
        figures["follow_locate_to_new_note_ms"] = ms(jumped[0][0] - jump_frame, peer.rate)
        stale = [n for n in after if n[1] == 64 and n[0] > jumped[0][0]]
        check(not stale, "nothing of bar 4 plays after the jump: %s" % stale)

    peer.client.transport_stop()
    command.send_signal(signal.SIGTERM)
    try:
        out, err = command.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        command.kill()
        out, err = command.communicate()
    check(command.returncode == 0, "the command ends cleanly when interrupted (%s %s)" % (command.returncode, err.strip()))


def lead(peer, cli, song, figures):
    peer.client.transport_stop()
    peer.client.transport_locate(12345)
    time.sleep(0.1)
    with peer.lock:
        peer.cycles.clear()
    command = start_command(cli, song, "lead")
    try:
        out, err = command.communicate(timeout=40)
    except subprocess.TimeoutExpired:
        command.kill()
        out, err = command.communicate()
    check(command.returncode == 0, "the command plays the song to its end (%s %s)" % (command.returncode, err.strip()))
    time.sleep(0.1)
    with peer.lock:
        cycles = list(peer.cycles)
    rolling = [c for c in cycles if c[1] == jack.ROLLING]
    check(len(rolling) > 0, "the song starts the transport")
    if not rolling:
        return
    check(rolling[0][2]["frame"] <= 2 * peer.period,
          "the transport rolls from the song's start, frame 0: %d" % rolling[0][2]["frame"])
    # The first rolling cycle may come before the master's answer reaches the position.
    answered = rolling[1:]
    with_bbt = [c for c in answered if "bar" in c[2]]
    figures["lead_cycles_rolling"] = len(answered)
    figures["lead_cycles_with_bbt"] = len(with_bbt)
    check(len(with_bbt) == len(answered), "bar, beat and tick in every rolling cycle (%d of %d)" %
          (len(with_bbt), len(answered)))
    given = [c[2] for c in cycles if "bar" in c[2]]
    invalid = [p for p in given if p["bar"] < 1 or p["beat"] < 1 or p["beats_per_bar"] <= 0 or
               p["ticks_per_beat"] <= 0 or p["beats_per_minute"] <= 0]
    check(not invalid, "a whole, valid position from the master's first answer: %s" % invalid[:1])
    figures["lead_first_answer"] = [given[0][k] for k in ("bar", "beat", "tick", "beats_per_bar", "ticks_per_beat",
                                                          "beats_per_minute")] if given else None
    positions = [(c[2]["bar"], c[2]["beat"], c[2]["tick"]) for c in with_bbt]
    check(positions == sorted(positions), "the position never goes back while rolling")
    check(bool(positions) and positions[0][:2] == (1, 1), "it starts at bar 1 beat 1: %s" % positions[:1])
    check(bool(positions) and positions[-1][0] == 4, "it reaches bar 4: %s" % positions[-1:])
    change = next((i for i, p in enumerate(positions) if p[0] == 3), 0)
    figures["lead_around_meter_change"] = positions[max(0, change - 4):change + 3]
    stopped = [c[2] for c in cycles if c[1] == jack.STOPPED and "bar" in c[2] and c[0] > rolling[-1][0]]
    check(bool(stopped), "bar, beat and tick when stopped")
    if stopped:
        last = stopped[-1]
        # In the song's 192 ticks a beat, whatever the server gives its readers.
        at = (last["bar"], last["beat"], round(last["tick"] * 192.0 / last["ticks_per_beat"]))
        figures["lead_stopped_at"] = at
        # The song ends with its last note-off, 4|3|96, and stops a step after it.
        check(at[:2] == (4, 3) and 96 <= at[2] <= 96 + 8, "stopped where the song stopped, after 4|3|96: %s" % (at,))
        seconds = (last["frame"] - rolling[0][2]["frame"]) / peer.rate
        beats = seconds / 0.5 if seconds < 4 else 8 + (seconds - 4) / 0.6
        bar = next(i for i in range(len(BEATS)) if beats < sum(BEATS[:i + 1]) or i == len(BEATS) - 1)
        frame_at = (bar + 1, int(beats - sum(BEATS[:bar])) + 1, round((beats % 1) * 192))
        check(frame_at[:2] == at[:2] and abs(frame_at[2] - at[2]) <= 1,
              "the transport stands at that place too: %s" % (frame_at,))
    tempo = {}
    for c in with_bbt:
        tempo.setdefault(c[2]["bar"], set()).add(round(c[2]["beats_per_minute"]))
    check(tempo.get(1) == {120} and tempo.get(2) == {120}, "120 beats per minute in bars 1 and 2: %s" % tempo)
    check(tempo.get(3) == {100} and tempo.get(4) == {100}, "100 beats per minute in bars 3 and 4: %s" % tempo)
    shapes = {(c[2]["beats_per_bar"], c[2]["beat_type"], c[2]["ticks_per_beat"]) for c in with_bbt}
    # PipeWire's JACK keeps the master's position in beats and gives every client 1920 ticks
    # to the beat, whatever the master said.
    ticks = 1920.0 if os.environ.get("TRANSPORT_PEER_SERVER") == "pipewire" else 192.0
    check(shapes == {(4.0, 4.0, ticks), (3.0, 4.0, ticks)}, "4/4, then 3/4, with %d ticks to the beat: %s" %
          (ticks, shapes))
    meters = {}
    for c in with_bbt:
        meters.setdefault(c[2]["bar"], set()).add(c[2]["beats_per_bar"])
    check(meters.get(2) == {4.0} and meters.get(3) == {3.0}, "bar 2 in 4/4, bar 3 in 3/4: %s" % meters)
    start = rolling[0][2]["frame"]
    for bar in (3, 4):
        seconds = sum(BAR_SECONDS[:bar - 1])
        entered = [c for c in with_bbt if c[2]["bar"] == bar]
        if entered:
            offset = entered[0][2]["frame"] - start - seconds * peer.rate
            check(abs(offset) <= 2 * peer.period, "bar %d begins at %.3f s (off by %d frames)" %
                  (bar, seconds, offset))
    state, _ = peer.client.transport_query()
    check(state == jack.STOPPED, "the song's end stops the transport")


def start_klick(bpm):
    return subprocess.Popen(["klick", "-T", "-n", "peer-klick", str(bpm)],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def klick_heard(peer):
    """Connects klick's output to the peer once klick is active: its port shows before its
    client runs, and a connection asked for then is refused."""
    def connected():
        ports = peer.client.get_ports("peer-klick:", is_output=True)
        if not ports:
            return False
        try:
            peer.client.connect(ports[0], peer.audio)
        except jack.JackErrorCode:
            return False
        return True
    return peer.wait_for(connected)


def nearest_click(clicks, frame):
    """The index of the click nearest to the frame (clicks in order)."""
    i = bisect.bisect_left(clicks, frame)
    return min((j for j in (i - 1, i) if 0 <= j < len(clicks)), key=lambda j: abs(clicks[j] - frame))


def follow_klick(peer, cli, work, figures, seconds):
    song = os.path.join(work, "clicks.mid")
    write_clicks(song, 2 * seconds + 8)
    peer.keep_cycles = False
    peer.client.transport_stop()
    peer.client.transport_locate(0)
    metronome = start_klick(120)
    command = None
    try:
        check(klick_heard(peer), "klick is on the server, its clicks reaching the peer")
        time.sleep(0.2)
        command = start_command(cli, song, "follow")
        time.sleep(seconds)
    finally:
        peer.client.transport_stop()
        for process in (command, metronome):
            if process:
                process.terminate()
                process.wait()
    with peer.lock:
        clicks, notes = list(peer.clicks), [n[0] for n in peer.notes]
    check(len(notes) >= 2 * seconds - 4, "the song plays with klick: %d notes, %d clicks" % (len(notes), len(clicks)))
    if not notes or not clicks:
        return
    # Each note against the click nearest to it: a click or a note the server did not bring
    # to this client (it may skip a late client's cycle) shifts no later pair.
    nearest = [nearest_click(clicks, n) for n in notes]
    first = nearest[0]
    offsets = [ms(n - clicks[i], peer.rate) for n, i in zip(notes, nearest)]
    check(len(set(nearest)) == len(nearest), "one note to a click")
    figures["klick_offset_first_ms"] = offsets[0]
    figures["klick_offset_last_ms"] = offsets[-1]
    figures["klick_offsets_ms"] = [round(o, 3) for o in offsets[:24]]
    check(first <= 1, "the first note goes out with klick's first clicks (click %d)" % first)
    steady = offsets[2:]
    figures["klick_offset_steady_range_ms"] = [min(steady or [0]), max(steady or [0])]
    check(bool(steady) and max(abs(o) for o in steady) <= 1.0,
          "from the third beat every note lands within 1 ms of klick's click (%.3f to %.3f ms)" %
          (min(steady or [0]), max(steady or [0])))


def rolling_tempi(peer, since):
    """The tempi the timebase master gave in the rolling cycles from frame time `since`."""
    with peer.lock:
        return {round(c[2]["beats_per_minute"]) for c in peer.cycles
                if c[0] >= since and c[1] == jack.ROLLING and "beats_per_minute" in c[2]}


def finish(command, seconds):
    try:
        return command.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        command.kill()
        return command.communicate()


def lead_beside_klick(peer, cli, song, figures):
    peer.client.transport_stop()
    peer.client.transport_locate(0)
    metronome = start_klick(90)
    command = None
    err = ""
    try:
        check(klick_heard(peer), "klick is on the server, its clicks reaching the peer")
        time.sleep(0.2)
        since = peer.frame_now()
        command = start_command(cli, song, "lead")
        check(peer.wait_for(lambda: len(peer.notes_since(since)) >= 3, 10), "the command plays, following the transport")
        time.sleep(1.0)
        tempi = rolling_tempi(peer, since)
        figures["klick_master_tempi"] = sorted(tempi)
        check(tempi == {90}, "klick stays the timebase master at 90: %s" % sorted(tempi))
    finally:
        peer.client.transport_stop()
        if command:
            command.send_signal(signal.SIGTERM)
            _, err = finish(command, 10)
        metronome.terminate()
        metronome.wait()
    told = err.count("Another program is the JACK transport's timebase master")
    check(told == 1, "the command says once that another program leads: %d times (%s)" % (told, err.strip()))


def taken_from_lead(peer, cli, song, figures):
    peer.client.transport_stop()
    peer.client.transport_locate(0)
    time.sleep(0.1)

    def timebase(state, blocksize, position, new_position):
        position.valid = jack.POSITION_BBT
        position.bar, position.beat, position.tick = 1, 1, 0
        position.beats_per_bar, position.beat_type = 4.0, 4.0
        position.ticks_per_beat, position.beats_per_minute = 1920.0, 77.0

    since = peer.frame_now()
    command = start_command(cli, song, "lead")
    check(peer.wait_for(lambda: len(peer.notes_since(since)) >= 2, 10), "the command leads and plays")
    peer.client.set_timebase_callback(timebase)
    taken = peer.frame_now()
    out, err = finish(command, 30)
    check(command.returncode == 0, "the command plays the song to its end (%s %s)" % (command.returncode, err.strip()))
    heard = {n[1] for n in peer.notes_since(taken)}
    check(64 in heard, "the song plays on to bar 4 after the timebase was taken: %s" % sorted(heard))
    time.sleep(0.2)
    state, _ = peer.client.transport_query()
    check(state == jack.ROLLING, "the command's song end leaves the transport rolling")
    tempi = rolling_tempi(peer, peer.frame_now() - peer.rate // 10)
    check(tempi == {77}, "this client stays the timebase master: %s" % sorted(tempi))
    peer.client.release_timebase()
    told = err.count("Another program has taken the JACK transport's timebase")
    check(told == 1, "the command says once that another program took the timebase: %d times (%s)" %
          (told, err.strip()))


def first_roll(peer, since):
    """The frame time and transport frame of the first rolling cycle from frame time `since`."""
    with peer.lock:
        rolled = [c for c in peer.cycles if c[0] >= since and c[1] == jack.ROLLING]
    return (rolled[0][0], rolled[0][2]["frame"]) if rolled else None


def lead_start(peer, cli, work, figures):
    song = os.path.join(work, "clicks.mid")
    write_clicks(song, 4)
    figures["lead_start"] = []
    for run in range(3):
        peer.client.transport_stop()
        peer.client.transport_locate(54321)
        time.sleep(0.2)
        since = peer.frame_now()
        command = start_command(cli, song, "lead")
        _, err = finish(command, 20)
        check(command.returncode == 0, "the command plays the song to its end (%s %s)" % (command.returncode, err.strip()))
        roll = first_roll(peer, since)
        notes = peer.notes_since(since)
        check(roll is not None and bool(notes), "the transport rolls and the song plays (start %d)" % (run + 1))
        if roll is None or not notes:
            continue
        note_frame = notes[0][0] - roll[0] + roll[1]
        figures["lead_start"].append({"roll_frame": roll[1], "first_note_frame": note_frame})
        check(roll[1] == 0, "start %d: the transport rolls from time 0, the song's first tick: frame %d" %
              (run + 1, roll[1]))
        check(abs(note_frame) <= peer.rate // 1000, "start %d: the first note goes out at that frame: transport frame %d" %
              (run + 1, note_frame))


def klick_follows(peer, cli, work, figures):
    song = os.path.join(work, "clicks.mid")
    write_clicks(song, 4)
    peer.client.transport_stop()
    peer.client.transport_locate(54321)
    metronome = subprocess.Popen(["klick", "-j", "-n", "peer-klick"], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
    try:
        check(klick_heard(peer), "klick is on the server, its clicks reaching the peer")
        time.sleep(0.2)
        since = peer.frame_now()
        command = start_command(cli, song, "lead")
        _, err = finish(command, 20)
        check(command.returncode == 0, "the command plays the song to its end (%s %s)" % (command.returncode, err.strip()))
    finally:
        metronome.terminate()
        metronome.wait()
    roll = first_roll(peer, since)
    notes = peer.notes_since(since)
    with peer.lock:
        clicks = [c for c in peer.clicks if c >= since]
    check(roll is not None and bool(notes) and bool(clicks), "the transport rolls, the song plays and klick clicks")
    if roll is None or not notes or not clicks:
        return
    figures["klick_follows"] = {"roll": roll[0] - since, "first_note": notes[0][0] - since,
                                "clicks": [c - since for c in clicks[:5]]}
    check(len(clicks) >= 4, "klick clicks every beat of the song: %d clicks" % len(clicks))
    check(abs(clicks[0] - notes[0][0]) <= 2, "klick clicks the first downbeat with the song's first note: %d frames apart" %
          (clicks[0] - notes[0][0]))


def main():
    mode, cli, work = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    song = os.path.join(work, "transport.mid")
    write_song(song)
    peer = Peer()
    figures = {"period_ms": ms(peer.period, peer.rate)}
    try:
        if mode in ("follow", "measure"):
            follow(peer, cli, song, figures)
        if mode in ("lead", "measure"):
            lead(peer, cli, song, figures)
        if mode in ("klick", "measure"):
            follow_klick(peer, cli, work, figures, int(sys.argv[4]) if len(sys.argv) > 4 else 12)
        if mode == "klick_master":
            lead_beside_klick(peer, cli, song, figures)
        if mode == "taken":
            taken_from_lead(peer, cli, song, figures)
        if mode == "lead_start":
            lead_start(peer, cli, work, figures)
        if mode == "klick_follows":
            klick_follows(peer, cli, work, figures)
    finally:
        peer.client.transport_stop()
        peer.client.deactivate()
        peer.client.close()
    print("figures " + json.dumps(figures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
