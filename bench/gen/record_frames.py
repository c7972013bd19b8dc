#!/usr/bin/env python3
"""Records a stream of game-server frames as the local game server sends them:
the answers of the whole login chain, long pet lists and long battles, repeated
until the stream holds the asked number of frames.

    record_frames.py OUT.bin [FRAMES]

Writes OUT.bin (the frames back to back) and prints the frame count."""
import argparse
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "gameserver"))
import gameserver  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("frames", nargs="?", type=int, default=100000)
    ap.add_argument("--pets", type=int, default=300)
    ap.add_argument("--rounds", type=int, default=60)
    a = ap.parse_args()

    scenario = os.path.join(ROOT, "tools", "gameserver", "scenarios", "default.json")
    server = gameserver.Server(argparse.Namespace(scenario=scenario, fault=None, log=None))
    replies = server.scenario["replies"]

    login = []
    for request in replies:
        login += server.answer_frames(int(request))

    # A long pet list: the count, then one record per pet with its own id.
    pet = bytes.fromhex(replies["20120"][1]["payload"])
    pets = [server.encode({"type": 20121, "payload": struct.pack("<hh", a.pets, 1).hex()})]
    for i in range(a.pets):
        pets.append(server.encode({"type": 20122, "payload": (struct.pack("<i", 5000 + i) + pet[4:]).hex()}))
    pets.append(server.encode({"type": 20082, "fields": {"request": 20120}}))

    # A long battle: the header, then every step with two skill uses and their effects.
    fight = replies["20160"]
    skill, effect = bytes.fromhex(fight[5]["payload"]), bytes.fromhex(fight[6]["payload"])
    battle = [server.encode({"type": 20161, "payload": struct.pack("<ii", a.rounds, 1).hex()})]
    for step in range(1, a.rounds + 1):
        battle.append(server.encode({"type": 20162, "payload": struct.pack("<ihh", step, 0, 2).hex()}))
        for _ in range(2):
            battle.append(server.encode({"type": 20163, "payload": skill.hex()}))
            battle.append(server.encode({"type": 20164, "payload": effect.hex()}))
    battle += [server.encode(spec) for spec in fight[9:]]
    battle.append(server.encode({"type": 20082, "fields": {"request": 20160}}))

    rounds = login + pets + battle
    out = []
    while len(out) < a.frames:
        out += rounds[: a.frames - len(out)]
    with open(a.out, "wb") as f:
        f.write(b"".join(out))
    print(len(out))


if __name__ == "__main__":
    main()
