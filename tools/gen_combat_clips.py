#!/usr/bin/env python3
"""Writes the fighters' animator controllers and clips under assets/anim/.

The attack timings are the game's difficulty: each attack lists its event times in clip seconds;
the hold (SwingStartHold to SwingEndHold) plays at the enemy's swing-hold speed and must last
clearly longer than the 0.7 s perfect-parry window in real time, the strike after SwingEndHold
plays at full speed and lasts about 0.1-0.25 s. Run from the repository root.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "anim")


def key(t, v):
    return [round(t, 4), round(v, 4), 0, 0]


def curve(path, prop, points):
    return {"path": path, "property": prop, "keys": [key(t, v) for t, v in points]}


def write(rel, data):
    path = os.path.join(ROOT, rel + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def clip(name, length, loop, curves, events=()):
    return {"type": "AnimationClip", "name": name, "length": length, "loop": loop, "curves": curves,
            "events": [{"time": t, "function": fn} for t, fn in events]}


def params(names):
    out = []
    for n, kind, default in names:
        out.append({"name": n, "type": kind, "default": default})
    return out


# ---------------------------------------------------------------- enemies
# (SwingStart, SwingStartHold, SwingEndHold, OnPlayerHit, length) in clip seconds.
ENEMIES = {
    "Brute": {
        "weapon": "Model/Club", "rest": {"x": -35.0, "pos": (0.6, 1.4, 0.2)},
        "raised": {"x": -150.0, "pos": (0.45, 1.85, -0.1)}, "struck": {"x": 35.0, "pos": (0.35, 1.15, 0.75)},
        "body": "Model/Body", "body_y": 1.2, "legs": ("Model/Leg L", "Model/Leg R"), "stride": 0.9,
        "attacks": [(0.25, 0.40, 0.56, 0.74, 1.10), (0.20, 0.35, 0.50, 0.62, 1.00),
                    (0.30, 0.45, 0.63, 0.85, 1.20), (0.22, 0.38, 0.52, 0.67, 1.05)],
    },
    "Swordsman": {
        "weapon": "Model/Sword", "rest": {"x": -20.0, "pos": (0.42, 1.05, 0.22)},
        "raised": {"x": -165.0, "pos": (0.3, 1.75, -0.05)}, "struck": {"x": 40.0, "pos": (0.2, 1.1, 0.7)},
        "body": "Model/Torso", "body_y": 1.15, "legs": ("Model/Leg L", "Model/Leg R"), "stride": 0.6,
        "attacks": [(0.15, 0.25, 0.44, 0.56, 0.80), (0.12, 0.22, 0.42, 0.53, 0.75),
                    (0.18, 0.28, 0.46, 0.62, 0.85), (0.14, 0.24, 0.42, 0.55, 0.80)],
    },
}


def weapon_curves(e, frames):
    """frames: list of (time, pose name) with pose in rest/raised/struck."""
    w = e["weapon"]
    out = [curve(w, "localEulerAngles.x", [(t, e[p]["x"]) for t, p in frames])]
    for i, axis in enumerate("xyz"):
        out.append(curve(w, "localPosition." + axis, [(t, e[p]["pos"][i]) for t, p in frames]))
    return out


def enemy(name, e):
    base = "clips/" + name.lower() + "/"
    states, transitions = [], []

    def state(sname, clip_name, speed_param=None):
        s = {"name": sname, "clip": "anim/" + base + clip_name}
        if speed_param:
            s["speedParameter"] = speed_param
        states.append(s)

    def any_to(sname, conds, duration=0.08):
        transitions.append({"from": "Any", "to": sname, "duration": duration,
                            "conditions": [{"parameter": p, "mode": "equals", "value": v} for p, v in conds]})

    body, y = e["body"], e["body_y"]
    for i in range(4):
        period = 1.6 + 0.35 * i
        bob = 0.02 + 0.01 * i
        write(base + "Idle%d" % i, clip("%sIdle%d" % (name, i), period, True, [
            curve(body, "localPosition.y", [(0, y), (period / 2, y + bob), (period, y)]),
            curve(e["weapon"], "localEulerAngles.x",
                  [(0, e["rest"]["x"]), (period / 2, e["rest"]["x"] - 6 - 2 * i), (period, e["rest"]["x"])]),
        ]))
        state("Idle%d" % i, "Idle%d" % i)
        any_to("Idle%d" % i, [("Stage", 0), ("IdleValue", i)], 0.15)
    s = e["stride"]
    l, r = e["legs"]
    write(base + "Walk", clip(name + "Walk", s, True, [
        curve(l, "localEulerAngles.x", [(0, 25), (s / 2, -25), (s, 25)]),
        curve(r, "localEulerAngles.x", [(0, -25), (s / 2, 25), (s, -25)]),
    ]))
    state("Walk", "Walk")
    any_to("Walk", [("Stage", 1)])
    for i, (start, hold, end, hit, length) in enumerate(e["attacks"]):
        frames = [(0, "rest"), (hold, "raised"), (end, "raised"), (hit, "struck"), (length, "rest")]
        curves = weapon_curves(e, frames)
        curves.append(curve(body, "localEulerAngles.x", [(0, 0), (hold, -8), (end, -10), (hit, 12), (length, 0)]))
        write(base + "Attack%d" % i, clip("%sAttack%d" % (name, i), length, False, curves,
                                          [(start, "SwingStart"), (hold, "SwingStartHold"),
                                           (end, "SwingEndHold"), (hit, "OnPlayerHit")]))
        state("Attack%d" % i, "Attack%d" % i, "AttackSpeed")
        any_to("Attack%d" % i, [("Stage", 2), ("AttackValue", i)], 0.05)
    write(base + "Stagger", clip(name + "Stagger", 0.9, False, [
        curve(body, "localEulerAngles.x", [(0, 0), (0.15, -22), (0.7, -8), (0.9, 0)]),
        *weapon_curves(e, [(0, "rest"), (0.2, "raised"), (0.9, "rest")]),
    ], [(0.85, "StaggerEnd")]))
    state("Stagger", "Stagger")
    any_to("Stagger", [("Stage", 3)], 0.05)
    write(base + "Hurt", clip(name + "Hurt", 0.5, False, [
        curve(body, "localEulerAngles.x", [(0, 0), (0.1, -18), (0.5, 0)]),
        curve(body, "localEulerAngles.z", [(0, 0), (0.1, 10), (0.5, 0)]),
    ]))
    state("Hurt", "Hurt")
    any_to("Hurt", [("Stage", 4)], 0.05)
    write(base + "Death", clip(name + "Death", 1.0, False, [
        curve("Model", "localEulerAngles.x", [(0, 0), (0.6, -85), (1.0, -88)]),
        curve("Model", "localPosition.y", [(0, 0), (0.6, 0.25), (1.0, 0.2)]),
    ]))
    state("Death", "Death")
    any_to("Death", [("Stage", 5)], 0.05)
    write("controllers/" + name, {
        "type": "AnimatorController",
        "parameters": params([("Stage", "int", 0), ("AttackValue", "int", 0), ("IdleValue", "int", 0),
                              ("AttackSpeed", "float", 1.0)]),
        "defaultState": "Idle0", "states": states, "transitions": transitions})


# ---------------------------------------------------------------- knight's sword
def knight():
    base = "clips/knight/"
    sword = "Knight/Sword"
    rest_pos = (0.44, 0.86, 0.22)

    def pose(points):
        out = [curve(sword, "localEulerAngles.x", [(t, x) for t, x, _ in points])]
        for i, axis in enumerate("xyz"):
            out.append(curve(sword, "localPosition." + axis, [(t, p[i]) for t, _, p in points]))
        return out

    guard = (0.46, 0.98, 0.02)
    clips = {
        "SwordIdle": clip("KnightSwordIdle", 2.0, True,
                          pose([(0, -10, rest_pos), (1.0, -16, (0.44, 0.88, 0.2)), (2.0, -10, rest_pos)])),
        "SwordSwing": clip("KnightSwordSwing", 0.7, False,
                           pose([(0, -35, guard), (0.12, -130, (0.4, 1.5, -0.05)), (0.3, 70, (0.25, 1.0, 0.75)),
                                 (0.7, -10, rest_pos)])),
        "SwordGuard": clip("KnightSwordGuard", 1.0, True,
                           pose([(0, -35, guard), (0.5, -38, guard), (1.0, -35, guard)])),
        "SwordBlowTaken": clip("KnightSwordBlowTaken", 0.3, False,
                               pose([(0, -35, guard), (0.08, -60, (0.5, 1.05, -0.05)), (0.3, -35, guard)])),
    }
    states, transitions = [], []
    for stage, name in enumerate(["SwordIdle", "SwordSwing", "SwordGuard", "SwordBlowTaken"]):
        write(base + name, clips[name])
        states.append({"name": name, "clip": "anim/" + base + name})
        transitions.append({"from": "Any", "to": name, "duration": 0.06,
                            "conditions": [{"parameter": "Stage", "mode": "equals", "value": stage}]})
    write("controllers/Knight", {"type": "AnimatorController", "parameters": params([("Stage", "int", 0)]),
                                 "defaultState": "SwordIdle", "states": states, "transitions": transitions})


if __name__ == "__main__":
    for n, e in ENEMIES.items():
        enemy(n, e)
    knight()
