#!/usr/bin/env python3
"""Builds the chapter chains and the whole-game playthrough from the per-level scripts.

Each level script in tests/e2e/levels/ starts from a saved game continued just before its
level. A chain plays them one after another in one run: a level's events are laid on the
chain's timeline at an offset, the player is handed over standing about where the next
script expects him, and the next script's offset is found by playing (the machinery of a
level runs on its own clock, so the wait before a level is tried until the level is beaten
with no death). The result is a plain input script that the end-to-end tests run unchanged.

    tools/chain_levels.py chapter1|chapter2|chapter3|playthrough [--keep-card] [--binary PATH]

Writes tests/e2e/levels/chain_<chapter>.json or tests/e2e/levels/playthrough.json.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVELS_DIR = os.path.join(ROOT, "tests", "e2e", "levels")

# Every level in lane order: its script, where the script expects the player to stand (the
# z its own test continues at), how many frames it runs, and what shows it was beaten (the
# next level's trigger in the log; the ending shows the end screen).
LEVELS = [
    ("runaway", "levels/runaway.json", 0.0, 1980, "chapter 0, level 1"),
    ("barn", "levels/barn.json", 52.0, 950, "chapter 0, level 2"),
    ("chase", "levels/chase.json", 76.5, 1800, "chapter 0, level 3"),
    ("sewer", "levels/sewer.json", 94.0, 760, "chapter 0, level 4"),
    ("building site", "levels/building_site.json", 112.0, 760, "chapter 0, level 5"),
    ("big eye", "levels/big_eye.json", 135.5, 760, "chapter 1, level 0"),
    ("swamp", "levels/swamp.json", 155.5, 480, "chapter 1, level 1"),
    ("cow", "levels/cow.json", 175.5, 700, "chapter 1, level 2"),
    ("gun man", "levels/gunman.json", 194.0, 1800, "chapter 1, level 3"),
    ("cage puzzle", "levels/cage_puzzle.json", 212.0, 800, "chapter 1, level 4"),
    ("bots", "bots/gun_fight.json", 236.5, 900, "chapter 1, level 5"),
    ("rolling trunk", "levels/rolling_trunk.json", 256.5, 600, "chapter 2, level 0"),
    ("fans", "levels/fans.json", 275.5, 1000, "chapter 2, level 1"),
    ("timing jump", "levels/timing_jump.json", 295.0, 960, "chapter 2, level 2"),
    ("ledge towers", "levels/ledge_towers.json", 316.5, 720, "chapter 2, level 3"),
    ("finale", "levels/finale_gun.json", 339.0, 1700, "chapter 2, level 4"),
    ("ending", "levels/raft.json", 362.0, 900, "end screen"),
]
BY_NAME = {lv[0]: lv for lv in LEVELS}

CHAINS = {
    "chapter1": ["runaway", "barn", "chase", "sewer", "building site", "big eye"],
    "chapter2": ["swamp", "cow", "gun man", "cage puzzle", "bots", "rolling trunk"],
    "chapter3": ["fans", "timing jump", "ledge towers", "finale", "ending"],
}
CHAINS["playthrough"] = CHAINS["chapter1"] + CHAINS["chapter2"] + CHAINS["chapter3"]

# Saved-game preferences a chain that starts mid-game continues with (the weapons are picked
# up in the second chapter, so the third starts with them owned, as its saved game would).
CHAIN_PREFS = {"chapter3": ["--pref", "weapon=int:1"]}

END_PANEL = "Ending/EndScreen/EndPanel"
MENU_BUTTON = END_PANEL + "/MainMenu"
SEED = "7"


def load_events(rel):
    with open(os.path.join(ROOT, "tests", "e2e", rel)) as f:
        events = json.load(f)["events"]
    for e in events:
        if "frame" not in e:
            sys.exit(f"{rel}: events must be timed by frame")
    return events


def shifted(events, offset):
    out = []
    for e in events:
        e = dict(e)
        e["frame"] = e["frame"] + offset
        out.append(e)
    return out


class Sim:
    def __init__(self, binary, chain, keep_card=False):
        self.binary = binary
        self.chain = chain
        self.keep_card = keep_card

    def args(self, script, frames, dump, dump_at, alone=None):
        a = [self.binary, "--headless", "--frames", str(frames), "--prefs", ":memory:",
             "--debug-logs", "--input-profile", "desktop", "--input", script, "--seed", SEED,
             "--dump", dump]
        # A level's own run leaves the title card's hold out; so does a chain unless asked.
        if alone is not None or not self.keep_card:
            a += ["--set", "ChapterUI.displayDuration=0"]
        if alone is not None or self.chain != "playthrough":
            a += ["--scene", "game.json"]
            start = alone if alone is not None else BY_NAME[CHAINS[self.chain][0]][2]
            if start > 0:
                a += ["--pref", "alreadyPlayed=int:1", "--pref", "playerY=float:-0.1",
                      "--pref", f"playerZ=float:{start}"]
            a += CHAIN_PREFS.get(self.chain, [])
        if dump_at:
            a += ["--dump-at", ",".join(str(f) for f in sorted(set(dump_at)))]
        return a

    def run(self, events, frames, dump_at=(), alone=None):
        with tempfile.TemporaryDirectory() as d:
            script = os.path.join(d, "s.json")
            with open(script, "w") as f:
                json.dump({"version": 1, "events": sorted(events, key=lambda e: e["frame"])}, f)
            dump = os.path.join(d, "d.jsonl")
            p = subprocess.run(self.args(script, frames, dump, dump_at, alone), capture_output=True,
                               text=True, cwd=ROOT)
            states = []
            if os.path.exists(dump):
                with open(dump) as f:
                    if dump_at:  # one state a line
                        states = [summary(json.loads(line)) for line in f]
                    else:  # the final state only
                        states = [summary(json.load(f))]
            return p.returncode, p.stderr, states


def find(state, path):
    for o in state["objects"]:
        if o["path"] == path:
            return o
    return None


def summary(state):
    player = find(state, "Player")
    if player is None:  # aboard the raft the player is the raft's child
        player = next((o for o in state["objects"] if o["path"].endswith("/Player")), None)
    panel = find(state, END_PANEL)
    return {
        "frame": state["frame"],
        "scene": state["scene"]["index"],
        "z": player["position"][2] if player else None,
        "y": player["position"][1] if player else None,
        "endScreen": bool(panel and panel["activeInHierarchy"]),
        "state": state,
    }


def base_frame(name):
    return load_events(BY_NAME[name][1])[0]["frame"]


def held_at(events, frame):
    """Keys and mouse buttons still down when the chain is cut at `frame`."""
    keys, buttons = {}, {}
    for e in sorted(events, key=lambda e: e["frame"]):
        if e["frame"] >= frame:
            break
        if "key" in e:
            keys[e["key"]] = e["down"]
        elif "button" in e and "down" in e:
            buttons[e["button"]] = e["down"]
    return ([k for k, d in keys.items() if d], [b for b, d in buttons.items() if d])


def release(events, frame):
    keys, buttons = held_at(events, frame)
    return [{"frame": frame, "key": k, "down": False} for k in keys] + [
        {"frame": frame, "button": b, "down": False} for b in buttons]


def logged_at(err, text, after):
    """The first frame after `after` whose log line holds `text`, or None."""
    for line in err.splitlines():
        if text in line and line.startswith("["):
            frame = int(line[1:line.index(" ")])
            if frame > after:
                return frame
    return None


def beaten(level, err, states, deaths_before):
    goal = level[4]
    if err.count("respawn called") > deaths_before:
        return False
    if goal == "end screen":
        return any(s["endScreen"] for s in states)
    return f"INFO ChapterTrigger: Triggered {goal}" in err


class Builder:
    def __init__(self, sim, log):
        self.sim = sim
        self.log = log
        self.events = []
        self.offset = 0  # where the next level's events may start
        self.skip = {}  # level name: frames of its walk-in already walked by the chain

    def menu_prefix(self):
        # New game from the menu, the opening skipped with Space; the level starts once the
        # game scene is loaded.
        self.events = [{"frame": 5, "path": "Menu/NewGame", "click": True},
                       {"frame": 90, "key": "space", "down": True},
                       {"frame": 95, "key": "space", "down": False}]
        _, _, states = self.sim.run(self.events, 400, range(100, 400, 2))
        loaded = next(s["frame"] for s in states if s["scene"] == 2)
        self.log(f"game scene at frame {loaded}")
        self.offset = loaded

    def trace(self, events, frm, to, step):
        _, _, states = self.sim.run(events, to + 1, range(frm, to + 1, step))
        return [s for s in states if s["frame"] >= frm]

    def walked_in(self, name, z):
        """How far into its script the next level's walk-in has come when its player stands
        at `z`, ahead of where the script starts: its first frame at or past `z` when played
        on its own, if nothing but walking happens until then; None otherwise."""
        level = BY_NAME[name]
        base = load_events(level[1])
        if not (base[0].get("key") == "d" and base[0]["down"]):
            return None
        _, _, states = self.sim.run(base, 400, range(0, 400, 1), alone=level[2])
        at = next((s["frame"] for s in states if s["z"] >= z), None)
        if at is None or any(e["frame"] <= at for e in base[1:]):
            return None
        return at

    def hand_over(self, level_events, frm, natural_end, target, next_name):
        """Cuts the level just played where the player walks on past `target` along the floor
        once its script has nothing left to do, or lets it end and walks him back or on to
        `target`. Returns the frame the next level may start."""
        last_event = max(e["frame"] for e in level_events)
        events = self.events + level_events
        coarse = self.trace(events, frm, natural_end, 10)
        on_floor = [s for s in coarse if s["z"] is not None and s["y"] < 0.3]
        # The last time the player reaches the target walking along the floor.
        cut = None
        for a, b in zip(coarse, coarse[1:]):
            if a["frame"] <= last_event:
                continue
            if a["z"] < target <= b["z"] and b["y"] < 0.3 and a["y"] < 0.3:
                cut = (a["frame"], b["frame"])
        if cut is not None:
            fine = self.trace(events, cut[0], cut[1], 1)
            at = next(s["frame"] for s in fine if s["z"] >= target)
            kept = [e for e in level_events if e["frame"] < at]
            self.events += kept + release(self.events + kept, at)
            self.log(f"  cut at frame {at}, z {target}")
            return at + 30
        # Not reached on the floor while the script ran: walk there from where it ended.
        self.events += level_events
        end = natural_end
        z = on_floor[-1]["z"] if on_floor else coarse[-1]["z"]
        self.events += release(self.events, end)
        if abs(z - target) < 0.6:
            self.log(f"  stands at z {z:.2f}")
            return end + 30
        if z > target:
            at = self.walked_in(next_name, z)
            if at is not None:
                self.skip[next_name] = at - base_frame(next_name)
                self.log(f"  stands at z {z:.2f}: the next level's first {self.skip[next_name]}"
                         " frames of walking are done")
                return end + 30
        key = "d" if z < target else "a"
        walk = [{"frame": end + 10, "key": key, "down": True}]
        steps = self.trace(self.events + walk, end + 10, end + 400, 1)
        stop = end + 400
        for s in steps:
            if (key == "d" and s["z"] >= target - 0.2) or (key == "a" and s["z"] <= target + 0.2):
                stop = s["frame"]
                break
        self.events += walk + [{"frame": stop, "key": key, "down": False}]
        self.log(f"  walked {key} from z {z:.2f} to {target}, frames {end + 10}-{stop}")
        return stop + 30

    def cage_targets(self, level_events):
        """The voltage panel's targets as this run draws them, set into the slider events."""
        # The panel is up a few frames after E at the terminal.
        panel_up = next(e["frame"] for e in level_events if e.get("key") == "e" and e["down"]) + 8
        _, _, states = self.sim.run(self.events + level_events, panel_up + 1, [panel_up])
        s = next(s for s in states if s["frame"] == panel_up)["state"]
        out = []
        for e in level_events:
            path = e.get("path", "")
            if path.startswith("CagePuzzle/VoltagePanel/Row"):
                row = find(s, path)
                slider = next(c for c in row["components"] if c["type"] == "slider_sc")
                e = dict(e, value=slider["fields"]["target"])
            out.append(e)
        return out

    def empty_hands(self):
        """Puts a weapon still out away with Tab (it steps wrench, gun, none): each level's
        script starts with the hands empty, as its own run does."""
        frame = self.offset
        _, _, states = self.sim.run(self.events, frame + 1, [frame])
        player = find(states[0]["state"], "Player")
        swap = next((c for c in player["components"] if c["type"] == "weaponSwap"), None)
        index = swap["fields"]["weaponIndex"] if swap else 0
        if index == 0:
            return
        for i in range(3 - index):
            self.events += [{"frame": frame + 10 * i, "key": "tab", "down": True},
                            {"frame": frame + 10 * i + 2, "key": "tab", "down": False}]
        self.offset = frame + 10 * (3 - index) + 20
        self.log(f"  weapon {index} put away with Tab")

    def place(self, name, is_last, next_name):
        level = BY_NAME[name]
        next_target = None if is_last else BY_NAME[next_name][2]
        if self.events:
            self.empty_hands()
        base = load_events(level[1])
        cut = self.skip.get(name, 0)
        if cut:  # the walk-in done already: its first press stays, the rest comes earlier
            base = [base[0]] + [dict(e, frame=e["frame"] - cut) for e in base[1:]]
        deaths = 0
        waits = list(range(0, 601, 10))

        def attempt(wait):
            at = self.offset + wait
            ev = shifted(base, at)
            length = level[3]
            if self.sim.keep_card:
                # The level's trigger, met while its script plays, holds the player for the
                # title card: what the script does after it comes that much later.
                _, err, _ = self.sim.run(self.events + ev, at + length)
                fired = logged_at(err, "INFO ChapterTrigger: Triggered", at)
                shown = fired and logged_at(err, "INFO ChapterUI: Displayed", fired)
                if fired and shown:
                    hold = shown - fired
                    ev = [dict(e, frame=e["frame"] + hold) if e["frame"] > fired else e
                          for e in ev]
                    length += hold
            if name == "cage puzzle":
                ev = self.cage_targets(ev)
            frames = at + length
            dump_at = range(at, frames, 30) if level[4] == "end screen" else [frames - 1]
            status, err, states = self.sim.run(self.events + ev, frames, dump_at)
            return wait, at, ev, length, status == 0 and beaten(level, err, states, deaths)

        found = None
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for i in range(0, len(waits), 4):
                results = list(pool.map(attempt, waits[i:i + 4]))
                ok = [r for r in results if r[4]]
                if ok:
                    found = ok[0]
                    break
        if found is None:
            sys.exit(f"{name}: not beaten with any wait up to {waits[-1]} frames")
        wait, at, ev, length, _ = found
        self.log(f"{name}: starts at frame {at} (waited {wait})")
        end = at + length
        if is_last:
            self.events += ev
            return end
        last_event = max(e["frame"] for e in ev)
        natural_end = max(last_event + 60, at + 60)
        keys, _ = held_at(ev, last_event + 1)
        if keys:  # still walking when its script ends: it walks on until the run's end
            natural_end = end
        self.offset = self.hand_over(ev, at, natural_end, next_target, next_name)
        return end


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("chain", choices=sorted(CHAINS))
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "sidelane"))
    ap.add_argument("--keep-card", action="store_true",
                    help="keep the title card's three-second hold (the playthrough does)")
    a = ap.parse_args()
    sim = Sim(a.binary, a.chain, a.keep_card)
    b = Builder(sim, lambda m: print(m, flush=True))
    names = CHAINS[a.chain]
    if a.chain == "playthrough":
        b.menu_prefix()
    end = 0
    lane = CHAINS["playthrough"]
    for name in names:
        # A chapter's last level hands over to the next chapter's first as any other: the
        # player stops where that chapter's chain starts, beyond the chapter's last trigger.
        last = name == lane[-1]
        end = b.place(name, last, None if last else lane[lane.index(name) + 1])
    if names[-1] != lane[-1]:
        # On into the next chapter's trigger (it spans the first 2 m of its level).
        start = BY_NAME[lane[lane.index(names[-1]) + 1]][2]
        frame = b.offset
        walk = [{"frame": frame, "key": "d", "down": True}]
        steps = b.trace(b.events + walk, frame, frame + 200, 1)
        stop = next(s["frame"] for s in steps if s["z"] >= start + 1.5)
        b.events += walk + [{"frame": stop, "key": "d", "down": False}]
        print(f"on into the next chapter's trigger: frames {frame}-{stop}")
        end = stop + 60
    if a.chain in ("playthrough", "chapter3"):
        # The end screen's Main menu button, once the end screen is up.
        _, _, states = sim.run(b.events, end, range(end - 900, end, 10))
        shown = next(s["frame"] for s in states if s["endScreen"])
        b.events.append({"frame": shown + 60, "path": MENU_BUTTON, "click": True})
        print(f"end screen at frame {shown}; Main menu clicked at {shown + 60}")
        end = shown + 200
    out = "playthrough.json" if a.chain == "playthrough" else f"chain_{a.chain}.json"
    events = sorted(b.events, key=lambda e: e["frame"])
    with open(os.path.join(LEVELS_DIR, out), "w") as f:
        f.write('{"version": 1, "events": [\n')
        f.write(",\n".join("  " + json.dumps(e) for e in events))
        f.write("\n]}\n")
    print(f"wrote {out}: {len(events)} events, run it for {end} frames")


if __name__ == "__main__":
    main()
