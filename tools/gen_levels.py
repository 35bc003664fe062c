#!/usr/bin/env python3
"""Writes the seven level scenes, the enemies' ranks and the places' materials under assets/.

A level is a walk along +z to "PlayerFinish" at (0, y, -2), near the confetti at (0, 1, 0): floors
joined by links (a jump over a gap, a drop, a step up), triggers along the way, each waking the
enemies that stand a few steps past it. Difficulty rises through the enemies only: their kinds, their
rank (health, swing-hold speed, cool-down, which attacks they use) and how many wait at each trigger.
Run from the repository root after tools/gen_combat_clips.py; the level checker verifies the result.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

# ---------------------------------------------------------------- enemy ranks
# name: (base template, controller, health, swing-hold speed, attack cool-down). The base templates
# (Swordsman, Brute, Spearman) are written by hand; each rank is a copy with other tunables.
RANKS = {
    "SwordsmanRookie": ("Swordsman", "SwordsmanRookie", 1, 0.17, 1.30),
    "SwordsmanVeteran": ("Swordsman", "Swordsman", 2, 0.22, 0.80),
    "SwordsmanElite": ("Swordsman", "Swordsman", 2, 0.24, 0.65),
    "BruteRookie": ("Brute", "BruteRookie", 2, 0.13, 1.50),
    "BruteVeteran": ("Brute", "Brute", 3, 0.17, 1.10),
    "BruteElite": ("Brute", "Brute", 4, 0.185, 0.95),
    "SpearmanRookie": ("Spearman", "SpearmanRookie", 1, 0.18, 1.20),
    "SpearmanVeteran": ("Spearman", "Spearman", 2, 0.215, 0.85),
    "SpearmanElite": ("Spearman", "Spearman", 3, 0.23, 0.70),
}

MATERIALS = {
    "Bark": [0.36, 0.25, 0.16], "Leaves": [0.2, 0.42, 0.2], "Moss": [0.3, 0.42, 0.22],
    "Sand": [0.78, 0.68, 0.5], "Sandstone": [0.72, 0.58, 0.42], "Banner": [0.62, 0.1, 0.12],
    "Basalt": [0.22, 0.22, 0.26], "Snow": [0.9, 0.93, 0.97], "Ice": [0.62, 0.8, 0.92],
    "Marble": [0.86, 0.84, 0.8], "Carpet": [0.55, 0.06, 0.1], "Rope": [0.6, 0.5, 0.32],
    "Planks": [0.5, 0.34, 0.2],
}
GLOWS = {"Crystal": ([0.4, 0.3, 0.8], [0.45, 0.3, 1.0]), "Lava": ([0.9, 0.3, 0.1], [1.0, 0.35, 0.05])}


def write(rel, data, compact=False):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=None if compact else 1)
        f.write("\n")


def ranks():
    for name, (base, controller, hp, hold, cool) in RANKS.items():
        with open(os.path.join(ROOT, "templates", "enemies", base + ".json")) as f:
            t = json.load(f)
        o = t["object"]
        o["name"] = name
        for c in o["components"]:
            if c["type"] == "Animator":
                c["controller"] = "anim/controllers/" + controller
            if c["type"] == "NpcView":
                c.update({"_swingHoldSpeed": hold, "_attackCoolDown": cool, "_startHp": hp})
        write("templates/enemies/%s.json" % name, t)


def materials():
    for name, color in MATERIALS.items():
        write("materials/%s.json" % name, {"type": "Material", "name": name, "color": color, "emission": [0, 0, 0]},
              True)
    for name, (color, emission) in GLOWS.items():
        write("materials/%s.json" % name, {"type": "Material", "name": name, "color": color, "emission": emission},
              True)


# ---------------------------------------------------------------- scene pieces
class Scene:
    def __init__(self):
        self.next_id = 1000
        self.objects = []

    def id(self):
        self.next_id += 1
        return self.next_id


def mesh(name, shape, material, pos, scale, euler=None, color=None):
    t = {"position": pos, "scale": scale}
    if euler:
        t["euler"] = euler
    c = {"type": "MeshRenderer", "shape": shape, "material": "materials/" + material}
    if color:
        c["color"] = color
    return {"name": name, "transform": t, "components": [c]}


# A floor: walkable top at `y` from z0 to z1 (z0 < z1), `width` wide; `body` is what it looks like.
def floor(name, z0, z1, y, width, material, edge=None):
    zc, length = (z0 + z1) / 2, z1 - z0
    depth = max(0.4, y + 0.5)  # raised floors stand on the ground
    children = [mesh("Top", "box", material, [0, -depth / 2 + 0.1, 0], [width, depth, length])]
    if edge:
        for side in (-1, 1):
            children.append(mesh("Edge", "box", edge, [side * (width / 2 + 0.15), 0.05, 0], [0.3, 0.3, length]))
    return {"name": name, "transform": {"position": [0, y - 0.1, zc]},
            "components": [{"type": "NavFloor", "size": [width, 0.2, length]}], "children": children}


LINK_CURVES = {
    "jump": (0.8, [[0, 0, 0, 4], [0.5, 1, 0, 0], [1, 0, -4, 0]]),
    "drop": (0.6, [[0, 0, 0, 2], [0.3, 0.5, 0, 0], [1, 0, -3, 0]]),
    "step": (0.5, [[0, 0, 0, 2], [0.6, 0.4, 0, 0], [1, 0, -2, 0]]),
}


def link(name, kind, a, b):
    """A one-way link from point a to point b (world), crossed along the kind's curve."""
    mid = [(a[i] + b[i]) / 2 for i in range(3)]
    duration, path = LINK_CURVES[kind]
    return {"name": name, "transform": {"position": mid},
            "components": [{"type": "NavLink", "start": [a[i] - mid[i] for i in range(3)],
                            "end": [b[i] - mid[i] for i in range(3)], "bidirectional": False, "width": 1.0},
                           {"type": "NavMeshLinkView", "duration": duration, "path": path}]}


def level(lv):
    """lv: the place (look and props) and its walk (segments, links, triggers)."""
    s = Scene()
    segs = lv["segments"]  # [(z0, z1, y, width, material, edge)]
    start_z = segs[0][0] + 2
    finish_y = segs[-1][2]
    objects = [
        {"id": 1, "name": "[GAME CONTEXT]",
         "components": [{"type": "SceneContext", "autoRun": False, "contractNames": ["Game"],
                         "installers": [{"type": "EcsInstaller", "screenVariables": {"ref": 2, "component": "ScreenVariables"}},
                                        {"type": "SimpleUiInstaller", "windowLayer": 0},
                                        {"type": "GameInstaller"},
                                        {"type": "GameUiPrefabInstaller", "canvas": {"ref": 90}}]}]},
        {"id": 2, "name": "ScreenVariables",
         "components": [{"type": "ScreenVariables",
                         "points": [{"key": "PlayerStart", "value": {"ref": 10}},
                                    {"key": "PlayerFinish", "value": {"ref": 11}},
                                    {"key": "CameraPreStart", "value": {"ref": 12}}]}],
         "children": [
             {"id": 10, "name": "PlayerStart", "transform": {"position": [0, segs[0][2], start_z]}},
             {"id": 11, "name": "PlayerFinish", "transform": {"position": [0, finish_y, -2]}},
             {"id": 12, "name": "CameraPreStart",
              "transform": {"position": [0, segs[0][2] + 6, start_z - 7], "euler": [30, 0, 0]}}]},
        {"id": 3, "name": "Sun", "transform": {"euler": lv["sun"]},
         "components": [{"type": "Light", "intensity": lv["light"], "color": lv["lightColor"],
                         "shadowStrength": lv.get("shadow", 0.8)}]},
    ]
    ground = [floor("Floor_%02d" % (i + 1), z0, z1, y, w, m, e) for i, (z0, z1, y, w, m, e) in enumerate(segs)]
    objects.append({"id": 4, "name": "Ground", "children": ground})
    links = []
    for i in range(len(segs) - 1):
        (_, a1, ya, _, _, _), (b0, _, yb, _, _, _) = segs[i], segs[i + 1]
        kind = "jump" if b0 - a1 > 0.5 else ("drop" if yb < ya else "step")
        links.append(link("%s_%02d" % (kind.capitalize(), i + 1), kind, [0, ya, a1 - 0.5], [0, yb, b0 + 0.6]))
    objects.append({"id": 5, "name": "Links", "children": links})
    objects.append({"id": 7, "name": "Props (%s)" % lv["place"], "children": lv["props"]})

    enemies, triggers, eid = [], [], 40
    for t, (tz, group) in enumerate(lv["triggers"]):
        seg = next(sg for sg in segs if sg[0] <= tz <= sg[1])
        # The knight stops 2.5 short of the trigger, on the trigger's own floor, clear of any landing.
        assert tz - 2.5 >= seg[0] + 1.2 and tz - 2.5 >= start_z + 1, (lv["name"], tz, "stop off its floor")
        refs = []
        for k, rank in enumerate(group):
            ez = tz + 4.0 + 1.8 * k
            assert seg[0] + 0.6 <= ez <= seg[1] - 0.6, (lv["name"], rank, ez, "enemy off its trigger's floor")
            x = [0.9, -1.0, 0.2][k % 3]
            enemies.append({"id": eid, "name": "Enemy_%02d_%s" % (eid - 39, rank),
                            "template": "templates/enemies/" + rank,
                            "transform": {"position": [x, seg[2], ez], "euler": [0, 180, 0]}})
            refs.append({"ref": eid, "component": "NpcView"})
            eid += 1
        triggers.append({"id": 60 + t, "name": "Trigger_%02d" % (t + 1), "transform": {"position": [0, seg[2], tz]},
                         "components": [{"type": "DistanceTriggerView", "triggerDistance": 2.5,
                                         "activatedViews": refs}]})
    objects.append({"id": 6, "name": "Enemies", "children": enemies})
    objects.append({"id": 8, "name": "Triggers", "children": triggers})
    objects.append({"id": 90, "template": "ui/GameCanvas", "name": "GameCanvas"})
    objects.append({"id": 91, "template": "ui/EventSystem"})
    fog = lv["fog"]
    scene = {"settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 2.0, "agentClimb": 0.4, "agentSlope": 45},
                          "render": {"ambient": lv["ambient"], "fog": True, "fogColor": fog[0],
                                     "fogStart": fog[1], "fogEnd": fog[2]}},
             "objects": objects}
    write("scenes/%s.json" % lv["name"], scene)


# ---------------------------------------------------------------- props by place
def row(z0, z1, every, make):
    out, z = [], z0
    while z <= z1:
        out.extend(make(z))
        z += every
    return out


def ruins_props():
    out = [mesh("Field", "box", "Grass", [0, -0.25, -20], [40, 0.2, 56])]
    for i, (x, z, h) in enumerate([(-4, -40, 2.6), (4.2, -34, 1.4), (-4.5, -26, 3.0), (4, -14, 2.2), (-4.2, -8, 1.0),
                                   (4.5, -4, 2.8)]):
        out.append(mesh("Column_%d" % i, "cylinder", "Stone", [x, h / 2, z], [0.7, h / 2, 0.7]))
        out.append(mesh("Capital_%d" % i, "box", "Stone", [x, h + 0.1, z], [0.9, 0.2, 0.9]))
    out.append(mesh("Fallen", "cylinder", "Stone", [-6, 0.3, -18], [0.6, 1.6, 0.6], [0, 0, 90]))
    out.append(mesh("Ditch", "box", "Dirt", [0, -1.6, -23.5], [40, 0.2, 3]))
    return out


def forest_props():
    out = [mesh("Undergrowth", "box", "Moss", [0, -0.25, -22], [40, 0.2, 60])]

    def trees(z):
        t = []
        for side in (-1, 1):
            x = side * (4.2 + (int(z) * 7 % 3))
            t.append(mesh("Trunk", "cylinder", "Bark", [x, 2.5, z], [0.6, 2.5, 0.6]))
            t.append(mesh("Crown", "cone", "Leaves", [x, 6.5, z], [3.2, 4.5, 3.2]))
            t.append(mesh("Crown Low", "cone", "Leaves", [x, 4.6, z], [3.8, 3.0, 3.8]))
        return t
    out += row(-48, 2, 5, trees)
    out += [mesh("Log", "cylinder", "Bark", [-3.6, 0.35, -30], [0.7, 1.4, 0.7], [0, 30, 90]),
            mesh("Rock", "sphere", "Stone", [3.4, 0.2, -20], [1.4, 0.8, 1.2])]
    return out


def bridge_props():
    out = [mesh("Gorge Floor", "box", "DarkStone", [0, -14, -22], [60, 0.5, 70]),
           mesh("River", "box", "Ice", [0, -13.7, -22], [6, 0.1, 70]),
           mesh("Cliff L", "box", "Stone", [-14, -6, -22], [10, 16, 70]),
           mesh("Cliff R", "box", "Stone", [14, -6, -22], [10, 16, 70]),
           mesh("Far Cliff", "box", "Stone", [0, -6, 4], [40, 16, 6]),
           mesh("Near Cliff", "box", "Stone", [0, -6, -50], [40, 16, 6])]

    def posts(z):
        t = []
        for side in (-1, 1):
            t.append(mesh("Post", "box", "Wood", [side * 1.7, 0.55, z], [0.18, 1.1, 0.18]))
        return t
    out += row(-44, -4, 4, posts)
    for side in (-1, 1):
        out.append(mesh("Rope", "box", "Rope", [side * 1.7, 1.05, -24], [0.06, 0.06, 40]))
    return out


def keep_props():
    out = [mesh("Yard", "box", "Sand", [0, -0.25, -22], [30, 0.2, 56])]
    for side in (-1, 1):
        out.append(mesh("Curtain Wall", "box", "Sandstone", [side * 8, 3, -22], [1.2, 6, 56]))
        out.append(mesh("Walkway", "box", "Sandstone", [side * 7.2, 6.1, -22], [0.6, 0.3, 56]))
        for z in (-44, -24, -4):
            out.append(mesh("Tower", "cylinder", "Sandstone", [side * 8, 4.5, z], [2.4, 4.5, 2.4]))
            out.append(mesh("Tower Roof", "cone", "Banner", [side * 8, 10, z], [2.8, 2.0, 2.8]))
        for z in (-36, -16):
            out.append(mesh("Banner", "box", "Banner", [side * 7.3, 3.5, z], [0.05, 2.6, 1.2]))
    out.append(mesh("Keep Door", "box", "Wood", [0, 1.8, 3.5], [3, 3.6, 0.4]))
    out.append(mesh("Keep Face", "box", "Sandstone", [0, 5, 4.2], [14, 10, 1]))
    out.append(mesh("Well", "cylinder", "Stone", [-4.6, 0.4, -28], [1.4, 0.4, 1.4]))
    return out


def cave_props():
    out = [mesh("Cave Floor", "box", "Basalt", [0, -0.6, -22], [30, 0.2, 60]),
           mesh("Cave Roof", "box", "Basalt", [0, 8, -22], [30, 0.5, 60])]
    for side in (-1, 1):
        out.append(mesh("Cave Wall", "box", "Basalt", [side * 6.5, 3.5, -22], [2, 9, 60]))

    def spikes(z):
        t = []
        for side in (-1, 1):
            x = side * (3.6 + (int(-z) % 3) * 0.4)
            t.append(mesh("Stalagmite", "cone", "Basalt", [x, 0.9, z], [0.8, 1.8, 0.8]))
            t.append(mesh("Stalactite", "cone", "Basalt", [-x, 6.8, z + 2], [0.7, 1.6, 0.7], [180, 0, 0]))
            t.append(mesh("Crystal", "cone", "Crystal", [x + side * 0.6, 0.5, z + 1], [0.3, 1.0, 0.3], [0, 0, side * 20]))
        return t
    out += row(-46, 0, 6, spikes)
    out.append(mesh("Lava Pool", "box", "Lava", [-4.8, -0.45, -18], [2.2, 0.1, 5]))
    return out


def pass_props():
    out = [mesh("Snowfield", "box", "Snow", [0, -0.3, -22], [40, 0.2, 60])]

    def rampart(z):
        return [mesh("Merlon", "box", "Stone", [side * 3.1, 0.5, z], [0.5, 1.0, 0.8]) for side in (-1, 1)]
    out += row(-46, -2, 2.5, rampart)
    for i, (x, z, h) in enumerate([(-9, -40, 9), (10, -30, 12), (-11, -18, 14), (9, -6, 10), (0, 12, 16)]):
        out.append(mesh("Peak_%d" % i, "cone", "Snow", [x, h / 2 - 1, z], [9, h, 9]))
    out.append(mesh("Icefall", "box", "Ice", [-5, 1.2, -26], [1.2, 2.4, 3]))
    return out


def throne_props():
    out = [mesh("Hall Floor", "box", "Marble", [0, -0.25, -22], [22, 0.2, 56]),
           mesh("Carpet", "box", "Carpet", [0, 0.01, -24], [2.2, 0.02, 44]),
           mesh("Throne Back", "box", "Gold", [0, 2.4, 2.4], [1.6, 3.2, 0.3]),
           mesh("Throne Seat", "box", "Carpet", [0, 1.25, 1.8], [1.4, 0.3, 1.0]),
           mesh("Back Wall", "box", "DarkStone", [0, 5, 4], [22, 10, 1])]
    for side in (-1, 1):
        out.append(mesh("Hall Wall", "box", "DarkStone", [side * 10, 5, -22], [1, 10, 56]))

    def pillars(z):
        t = []
        for side in (-1, 1):
            t.append(mesh("Pillar", "cylinder", "Marble", [side * 4.2, 3.5, z], [0.9, 3.5, 0.9]))
            t.append(mesh("Torch", "sphere", "Torch", [side * 3.7, 3.0, z], [0.25, 0.35, 0.25]))
            t.append(mesh("Hanging", "box", "Banner", [side * 4.2, 5.2, z + 0.5], [0.8, 2.2, 0.05]))
        return t
    out += row(-46, -4, 6, pillars)
    return out


# ---------------------------------------------------------------- the seven places
S, SR, SV, SE = "Swordsman", "SwordsmanRookie", "SwordsmanVeteran", "SwordsmanElite"
B, BR, BV, BE = "Brute", "BruteRookie", "BruteVeteran", "BruteElite"
P, PR, PV, PE = "Spearman", "SpearmanRookie", "SpearmanVeteran", "SpearmanElite"

LEVELS = [
    {"name": "Level_01", "place": "Meadow ruins", "sun": [50, -30, 0], "light": 1.1, "lightColor": [1, 0.96, 0.88],
     "ambient": [0.42, 0.44, 0.52], "fog": ([0.62, 0.72, 0.85], 25, 80),
     "segments": [(-44, -25, 0, 6, "Dirt", None), (-22, 3, 0, 6, "Dirt", None)],
     "triggers": [(-38, [SR]), (-32, [SR, BR]), (-14, [SR])], "props": ruins_props()},
    {"name": "Level_02", "place": "Forest path", "sun": [38, 40, 0], "light": 0.85, "lightColor": [1, 0.92, 0.75],
     "ambient": [0.3, 0.38, 0.3], "fog": ([0.42, 0.55, 0.42], 12, 50),
     "segments": [(-46, -28, 0, 5, "Dirt", "Moss"), (-28, -12, 0.8, 5, "Moss", None), (-12, 3, 0, 5, "Dirt", "Moss")],
     "triggers": [(-40, [SR]), (-24, [S, SR]), (-8, [BR, S])], "props": forest_props()},
    {"name": "Level_03", "place": "Bridge over a gorge", "sun": [30, -60, 0], "light": 1.0, "lightColor": [0.95, 0.9, 1],
     "ambient": [0.4, 0.42, 0.5], "fog": ([0.66, 0.7, 0.78], 18, 70), "shadow": 0.7,
     "segments": [(-47, -35, 0, 3.4, "Planks", None), (-32, -14, 0, 3.4, "Planks", None),
                  (-11, 3, 0, 3.4, "Planks", None)],
     "triggers": [(-41, [S]), (-28, [PR, S]), (-21, [S, S]), (-7, [B])], "props": bridge_props()},
    {"name": "Level_04", "place": "Keep courtyard", "sun": [62, 20, 0], "light": 1.25, "lightColor": [1, 0.95, 0.82],
     "ambient": [0.5, 0.46, 0.4], "fog": ([0.86, 0.78, 0.62], 30, 90),
     "segments": [(-48, -26, 0, 6, "Sandstone", "Stone"), (-26, -12, 0.8, 6, "Stone", None),
                  (-12, 3, 0, 6, "Sandstone", "Stone")],
     "triggers": [(-42, [S, P]), (-34, [B]), (-22, [P, SV]), (-8, [SV, S])], "props": keep_props()},
    {"name": "Level_05", "place": "Crystal cave", "sun": [70, 10, 0], "light": 0.45, "lightColor": [0.6, 0.55, 1],
     "ambient": [0.16, 0.14, 0.24], "fog": ([0.1, 0.08, 0.16], 8, 34), "shadow": 0.5,
     "segments": [(-48, -34, 1.2, 5, "Basalt", None), (-34, -18, 0, 5, "Basalt", "Crystal"),
                  (-15, 3, 0, 5, "Basalt", None)],
     "triggers": [(-42, [SV, P]), (-30, [BV]), (-25, [PV, S]), (-11, [SV, SV]), (-4, [B])],
     "props": cave_props()},
    {"name": "Level_06", "place": "Frozen rampart", "sun": [25, -20, 0], "light": 0.95, "lightColor": [0.85, 0.92, 1],
     "ambient": [0.5, 0.55, 0.65], "fog": ([0.82, 0.87, 0.94], 14, 55),
     "segments": [(-52, -36, 0, 5, "Snow", "Stone"), (-33, -18, 0, 5, "Ice", "Stone"),
                  (-18, 3, 0.8, 5, "Snow", "Stone")],
     "triggers": [(-46, [SV, PV]), (-41, [BE]), (-29, [PV, SV]), (-25, [SE, S]), (-14, [BV, PV])],
     "props": pass_props()},
    {"name": "Level_07", "place": "Throne hall", "sun": [55, 15, 0], "light": 0.7, "lightColor": [1, 0.75, 0.5],
     "ambient": [0.3, 0.2, 0.18], "fog": ([0.22, 0.1, 0.08], 16, 52),
     "segments": [(-54, -38, 0, 6, "Marble", "Gold"), (-38, -24, 1.2, 6, "Marble", "Gold"),
                  (-24, -10, 0, 6, "Marble", "Gold"), (-10, 3, 0.8, 6, "Carpet", "Gold")],
     "triggers": [(-48, [SE, PV]), (-43, [BE]), (-34, [PE, SE]), (-29, [BE]), (-20, [BE, SE]),
                  (-6, [PE, SE])],
     "props": throne_props()},
]

if __name__ == "__main__":
    materials()
    ranks()
    for lv in LEVELS:
        level(lv)
