#!/usr/bin/env python3
"""Writes the level checker's fixture scenes under assets/scenes/test/: one sound level and one broken
copy per kind of fault. Run from the repository root; the files are committed."""
import copy
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "assets")


def floor(oid, name, z0, z1, x=0.0, y=0.0):
    return {"id": oid, "name": name, "transform": {"position": [x, y - 0.1, (z0 + z1) / 2]},
            "components": [{"type": "NavFloor", "size": [5, 0.2, z1 - z0]},
                           {"type": "MeshRenderer", "shape": "box", "material": "materials/Stone"}]}


def enemy(oid, name, z, template="templates/enemies/Swordsman", x=0.8):
    return {"id": oid, "name": name, "template": template,
            "transform": {"position": [x, 0, z], "euler": [0, 180, 0]}}


SOUND = {
    "settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 2.0, "agentClimb": 0.4, "agentSlope": 45}},
    "objects": [
        {"id": 2, "name": "ScreenVariables",
         "components": [{"type": "ScreenVariables",
                         "points": [{"key": "PlayerStart", "value": {"ref": 10}},
                                    {"key": "PlayerFinish", "value": {"ref": 11}},
                                    {"key": "CameraPreStart", "value": {"ref": 12}}]}],
         "children": [{"id": 10, "name": "PlayerStart", "transform": {"position": [0, 0, -18]}},
                      {"id": 11, "name": "PlayerFinish", "transform": {"position": [0, 0, -2]}},
                      {"id": 12, "name": "CameraPreStart", "transform": {"position": [0, 6, -25]}}]},
        {"id": 4, "name": "Ground", "children": [floor(20, "Floor A", -20, -8), floor(21, "Floor B", -5, 3)]},
        {"id": 5, "name": "Links", "children": [
            {"id": 30, "name": "Gap Link", "transform": {"position": [0, 0, -6.5]},
             "components": [{"type": "NavLink", "start": [0, 0, -2], "end": [0, 0, 2], "bidirectional": False,
                             "width": 1.0},
                            {"type": "NavMeshLinkView", "duration": 0.8, "path": [[0, 0, 0, 0], [1, 0, 0, 0]]}]}]},
        {"id": 6, "name": "Enemies", "children": [enemy(40, "Enemy_01", -11), enemy(41, "Enemy_02", 2.4)]},
        {"id": 7, "name": "Props", "children": [
            {"id": 50, "name": "Statue", "transform": {"position": [4, 1, -10]},
             "components": [{"type": "MeshRenderer", "shape": "box", "material": "materials/Gold"}]}]},
        {"id": 8, "name": "Triggers", "children": [
            {"id": 60, "name": "Trigger_01", "transform": {"position": [0, 0, -14]},
             "components": [{"type": "DistanceTriggerView", "triggerDistance": 2.5,
                             "activatedViews": [{"ref": 40, "component": "NpcView"}]}]},
            {"id": 61, "name": "Trigger_02", "transform": {"position": [0, 0, -1]},
             "components": [{"type": "DistanceTriggerView", "triggerDistance": 2.5,
                             "activatedViews": [{"ref": 41, "component": "NpcView"}]}]}]},
    ],
}


def find(scene, oid):
    def walk(objs):
        for o in objs:
            if o.get("id") == oid:
                return o
            r = walk(o.get("children", []))
            if r:
                return r
    return walk(scene["objects"])


def no_camera_point(s):
    find(s, 2)["components"][0]["points"].pop()


def unreachable_finish(s):
    find(s, 5)["children"] = []


def trigger_off_route(s):
    find(s, 60)["transform"]["position"] = [9, 0, -14]


def enemy_stranded(s):
    find(s, 4)["children"].append(floor(22, "Island", -14, -10, x=12))
    find(s, 41)["transform"]["position"] = [12, 0, -12]


def link_off_mesh(s):
    find(s, 5)["children"].append(
        {"id": 31, "name": "Loose Link", "transform": {"position": [0, 0, -14]},
         "components": [{"type": "NavLink", "start": [0, 0, 0], "end": [0, 6, 2], "bidirectional": False}]})


def missing_template(s):
    find(s, 40)["template"] = "templates/enemies/Nobody"


def missing_material(s):
    find(s, 50)["components"][0]["material"] = "materials/Nothing"


def missing_clip(s):
    find(s, 40)["template"] = "templates/test/ClipLessSwordsman"


def unfair_attack(s):
    find(s, 41)["template"] = "templates/test/HastySwordsman"


def stalled_attack(s):
    find(s, 41)["template"] = "templates/test/TwoCutSwordsman"


def trigger_on_link(s):
    find(s, 60)["transform"]["position"] = [0, 0, -4]


def finish_far(s):
    find(s, 11)["transform"]["position"] = [0, 0, -7]
    find(s, 20)["transform"]["position"][2] = -12


BROKEN = {"NoCameraPoint": no_camera_point, "UnreachableFinish": unreachable_finish,
          "TriggerOffRoute": trigger_off_route, "EnemyStranded": enemy_stranded, "LinkOffMesh": link_off_mesh,
          "MissingTemplate": missing_template, "MissingMaterial": missing_material, "MissingClip": missing_clip,
          "UnfairAttack": unfair_attack, "StalledAttack": stalled_attack, "FinishFarFromConfetti": finish_far,
          "TriggerOnLink": trigger_on_link}


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def swordsman(name, controller="anim/controllers/Swordsman", hold=0.2):
    with open(os.path.join(ROOT, "templates", "enemies", "Swordsman.json")) as f:
        t = json.load(f)
    for c in t["object"]["components"]:
        if c["type"] == "Animator":
            c["controller"] = controller
        if c["type"] == "NpcView":
            c["_swingHoldSpeed"] = hold
    write("templates/test/%s.json" % name, t)


if __name__ == "__main__":
    write("scenes/test/LevelCheckSound.json", SOUND)
    with open(os.path.join(ROOT, "scenes", "test", "LevelCheckTooDeep.json"), "w") as f:
        f.write('{"objects": ' + "[" * 5000 + "]" * 5000 + "}\n")
    for name, breaks in BROKEN.items():
        s = copy.deepcopy(SOUND)
        breaks(s)
        write("scenes/test/LevelCheck%s.json" % name, s)
    swordsman("HastySwordsman", hold=0.5)
    with open(os.path.join(ROOT, "anim", "controllers", "Swordsman.json")) as f:
        c = json.load(f)
    lost = copy.deepcopy(c)
    lost["states"][5]["clip"] = "anim/clips/swordsman/Attack9"
    write("templates/test/ClipLessController.json", lost)
    swordsman("ClipLessSwordsman", "templates/test/ClipLessController")
    two = copy.deepcopy(c)
    two["transitions"] = [t for t in two["transitions"]
                          if not any(k["parameter"] == "AttackValue" and k["value"] >= 2 for k in t["conditions"])]
    write("templates/test/TwoCutController.json", two)
    swordsman("TwoCutSwordsman", "templates/test/TwoCutController")
