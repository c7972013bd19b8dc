#!/usr/bin/env python3
"""Local game server for the client's tests and for local play.

Answers requests from a JSON scenario, logs every request it receives, pushes
messages on a timer or on command, and can misbehave on purpose (fault modes).
Its frame encoding is written from the message tables and shares nothing with the
client's code. Listens on 127.0.0.1 only.

Commands, one per line on standard input:
  push NAME        send the scenario's named push (or "kick", "player") to every client
  send HEX         send raw bytes to every client
  fault NAME[=V]   switch a fault mode on      clear   switch every fault off
  close            close every client connection
End of standard input stops the server, as do SIGTERM and --lifetime.
"""
import argparse
import asyncio
import json
import select
import os
import signal
import socket
import struct
import sys
import time

HOST = "127.0.0.1"
END_OF_REPLY = 20082
UNKNOWN_TYPE = 12345

# Whole frame sizes of the requests the server knows, by type.
REQUEST_SIZES = {
    20101: 108, 20110: 108, 21103: 72,
    20104: 12, 20105: 60, 20107: 10,
    20120: 8, 20126: 814, 20140: 8, 20142: 34, 20180: 8, 20185: 16, 20187: 16, 20188: 12,
    20190: 414, 20193: 16,
    20160: 10, 20165: 10, 20200: 8, 20208: 10, 20211: 12, 20212: 12,
}

# The player record shared by the login result and the player push (payload offsets).
PLAYER_FIELDS = [
    (54, "s50", "nickname"), (104, "i", "photo"), (108, "i", "level"), (112, "q", "experience"),
    (120, "i", "vip"), (124, "i", "vipExperience"), (128, "i", "catLevel"), (132, "i", "catExperience"),
    (136, "I", "gold"), (140, "I", "diamond"), (144, "i", "repute"), (148, "i", "reputeTitle"),
    (152, "i", "vitality"), (156, "I", "honor"), (160, "i", "mood"), (164, "i", "rank"),
    (168, "i", "melee"), (172, "i", "petCapacity"), (176, "i", "bagCapacity"),
    (180, "i", "equipCapacity"), (184, "i", "stored184"), (188, "i", "maxVitality"),
    (192, "i", "spend"), (196, "i", "stored196"), (200, "i", "guideStep"),
    (204, "h", "onlineStage"), (206, "q", "onlineTime"), (214, "h", "nextDayTaken"),
    (216, "q", "nextDayTime"), (224, "h", "fund1"), (226, "q", "fund1Time"), (234, "h", "fund2"),
    (236, "q", "fund2Time"), (244, "h", "firstRecharge"), (246, "q", "feedTime"),
    (254, "q", "vitalityBuyTime"), (262, "h", "vitalityBuys"), (264, "q", "vitalityTime"),
    (272, "q", "serverOpenTime"), (280, "q", "arenaTime"), (288, "h", "arenaBuys"),
    (290, "h", "catUses"), (292, "q", "catTime"), (300, "h", "goldSummons"),
    (302, "q", "goldSummonTime"), (310, "q", "freeDiamondMark"), (318, "q", "freeDiamondTime"),
    (326, "h", "arenaUsed"), (328, "q", "arenaCountTime"), (336, "h", "dailyTaskCount"),
    (338, "q", "dailyTaskTime"), (354, "h", "stored354"), (356, "q", "stored356"),
    (368, "q", "stored368"),
] + [(376 + 2 * i, "h", "stored376_%d" % i) for i in range(8)]

# Reply and push layouts: payload size and fields (offset, code, name).
LAYOUTS = {
    END_OF_REPLY: (4, [(2, "h", "request")]),
    20102: (394, [(2, "h", "status"), (4, "s50", "email"), (346, "q", "serverTime"),
                  (364, "i", "hasRole")] + PLAYER_FIELDS),
    20103: (394, PLAYER_FIELDS),
    20106: (4, [(2, "h", "status")]),
    20108: (4, [(2, "h", "status")]),
    20109: (2, []),
    20111: (4, [(2, "h", "result")]),
    21104: (6, [(2, "i", "state")]),
}

# Counted lists: header fields, record size and record fields (offsets within a record).
ITEM_RECORD = [(2, "i", "uid"), (6, "i", "itemId"), (10, "i", "amount"), (14, "i", "plus"),
               (18, "I", "experience"), (22, "i", "kind1"), (26, "f", "value1"), (30, "i", "kind2"),
               (34, "f", "value2"), (38, "i", "kind3"), (42, "f", "value3"), (46, "i", "kind4"),
               (50, "f", "value4"), (54, "i", "petUid")]
COUNTED = {
    20181: ([(2, "h", "total")], 58, ITEM_RECORD),
    20601: ([(2, "h", "total")], 56, []),
    20604: ([(2, "h", "total")], 56, []),
    20607: ([(2, "h", "total")], 56, []),
}


# ---- friends, mail, chat, tasks, shops, upgrades and gifts
REQUEST_SIZES.update({
    20240: 8, 20244: 12, 20245: 12, 20246: 12, 20247: 12, 20248: 8, 20252: 8, 20256: 58, 20259: 16,
    20300: 8, 20301: 8, 20306: 1082, 20307: 12, 20308: 12, 20311: 12, 20312: 12, 20313: 12, 20321: 108,
    20340: 8, 20346: 12, 20349: 8, 20360: 16, 20362: 8, 20363: 10, 20380: 16, 20400: 12, 20420: 14,
    20440: 10, 20442: 8, 20462: 16, 20464: 8, 20466: 8, 20468: 8, 20470: 8, 20480: 8, 20482: 8,
})

FRIEND_FIELDS = [(2, "I", "userId"), (6, "s50", "nickname"), (56, "I", "photo"), (60, "I", "level"),
                 (64, "I", "mood"), (68, "I", "rank"), (72, "I", "extra")]
MAIL_FIELDS = [(2, "I", "mailId"), (6, "I", "senderId"), (10, "s50", "sender"), (60, "s1024", "text"),
               (1084, "q", "sendTime"), (1092, "h", "opened")] + \
              [(1094 + 8 * i, "I", "item%d" % (i + 1)) for i in range(4)] + \
              [(1098 + 8 * i, "I", "amount%d" % (i + 1)) for i in range(4)] + \
              [(1126, "I", "gold"), (1130, "I", "honor"), (1134, "h", "taken"), (1136, "I", "diamond")]
TASK_FIELDS = [(2, "i", "taskId"), (6, "h", "taskClass"), (8, "i", "target"), (12, "i", "progress"),
               (16, "q", "expireTime")]
SHOP_FIELDS = [(4 + 8 * i, "I", "store%d" % (i + 1)) for i in range(8)] + \
              [(8 + 8 * i, "I", "bought%d" % (i + 1)) for i in range(8)] + \
              [(68, "I", "spare1"), (72, "I", "spare2"), (76, "I", "refreshPrice"), (80, "h", "shopType"),
               (82, "I", "refreshUsed"), (86, "I", "refreshMax")]
STATUS2 = [(2, "h", "status")]
LAYOUTS.update({t: (6, [(2, "I", "count")]) for t in (20241, 20249, 20253, 20302, 20303)})
LAYOUTS.update({t: (76, FRIEND_FIELDS) for t in (20242, 20243, 20250, 20251, 20254, 20257)})
LAYOUTS.update({t: (4, STATUS2) for t in (315, 20258, 20262, 20263, 20441, 20443, 20465, 20467, 20469,
                                          20471, 20481, 20483)})
LAYOUTS.update({t: (8, [(6, "h", "status")]) for t in (20361, 20401, 20463)})
LAYOUTS.update({t: (24, TASK_FIELDS) for t in (20342, 20343, 20345)})
LAYOUTS.update({t: (1140, MAIL_FIELDS) for t in (20304, 20305)})
LAYOUTS.update({
    20244: (6, [(2, "I", "userId")]),
    20255: (6, [(2, "I", "userId")]),
    20260: (152, FRIEND_FIELDS + [(76 + 4 * i, "I", "seat%d" % (i + 1)) for i in range(6)] +
            [(100 + 4 * i, "I", "detail%d" % (i + 1)) for i in range(12)] + [(148, "I", "kind")]),
    20261: (14, [(2, "i", "userId"), (6, "i", "result"), (10, "i", "kind")]),
    20309: (6, [(2, "I", "mailId")]),
    20310: (6, [(2, "I", "mailId")]),
    20314: (8, [(2, "I", "mailId"), (6, "h", "status")]),
    20320: (154, [(2, "h", "kind"), (4, "s50", "sender"), (54, "s100", "text")]),
    20322: (2, []),
    20323: (2, []),
    20341: (6, [(2, "i", "count")]),
    20347: (8, [(2, "h", "result"), (4, "i", "taskId")]),
    20348: (24, [(2, "h", "count")] + [(4 + 4 * i, "i", "task%d" % (i + 1)) for i in range(5)]),
    20364: (4, [(2, "h", "count")]),
    20365: (90, SHOP_FIELDS),
    20381: (8, [(2, "i", "value"), (6, "h", "result")]),
    20421: (10, [(2, "i", "bigChapter"), (6, "h", "chest"), (8, "h", "result")]),
})

# ---- activities, arena, lucky cats, summoning, atlas, rankings, recharge, notices and sign-in
REQUEST_SIZES.update({t: 8 for t in (20500, 20504, 20506, 20512, 20920, 20960, 20962, 20970, 21200,
                                     20523, 20540, 20546, 20548, 20560, 20561, 20562, 20580, 20600,
                                     20603, 20606, 20700, 20900, 20930, 20940, 20942, 20950)})
REQUEST_SIZES.update({t: 12 for t in (20508, 20972, 20980, 20990, 21202, 21204, 20520)})
REQUEST_SIZES.update({20800: 10, 20910: 17, 20953: 10})

RANK_RECORD = [(2, "s50", "name"), (52, "I", "value")]
COUNTED.update({t: ([(2, "h", "total")], 56, RANK_RECORD) for t in (20601, 20604, 20607)})

CAT_FIELDS = [(2, "i", "catId"), (6, "q", "time")]
ATLAS_FIELDS = [(2, "i", "petId"), (6, "i", "state")]
LAYOUTS.update({t: (4, STATUS2) for t in (20505, 20521, 20527, 20549, 20963, 20973, 20981,
                                          20991, 21203)})
LAYOUTS.update({t: (44, STATUS2) for t in (20911, 20943)})
LAYOUTS.update({t: (4, [(2, "h", "count")]) for t in (20541, 20581, 20801, 20901, 20921, 20931, 20951)})
LAYOUTS.update({t: (14, CAT_FIELDS) for t in (20542, 20543, 20544)})
LAYOUTS.update({t: (10, ATLAS_FIELDS) for t in (20582, 20583, 20584)})
LAYOUTS.update({t: (56, []) for t in (20605, 20608)})
LAYOUTS.update({
    20501: (4, STATUS2),
    20502: (14, [(2, "i", "id"), (6, "i", "activityId"), (10, "i", "count")]),
    20503: (14, [(2, "i", "id"), (10, "i", "count")]),
    20507: (164, [(2 + 54 * i, "s50", "name%d" % (i + 1)) for i in range(3)] +
            [(52 + 54 * i, "i", "item%d" % (i + 1)) for i in range(3)]),
    20509: (8, [(6, "h", "status")]),
    20510: (10, [(2, "i", "activityId"), (6, "i", "amount")]),
    20511: (10, [(2, "i", "activityId"), (6, "i", "amount")]),
    20513: (12, [(10, "h", "count")]),
    20514: (26, [(2, "s10", "start"), (12, "s10", "end"), (22, "i", "value")]),
    20922: (4, [(2, "h", "activityId")]),
    20961: (12, [(2, "i", "petId"), (6, "i", "price"), (10, "h", "count")]),
    20971: (46, [(2 + 4 * i, "i", "value%d" % (i + 1)) for i in range(11)]),
    21201: (518, [(2 + 50 * k, "s50", "name%d" % (k + 1)) for k in range(10)] +
            [(502 + 4 * k, "i", "value%d" % (k + 1)) for k in range(4)]),
    21205: (76, [(2, "i", "activityId"), (60, "I", "begin"), (64, "I", "end")]),
    20522: (280, [(2, "h", "count"), (4, "i", "value"), (8, "h", "flag")] +
            [f for i in range(5) for f in ((10 + 54 * i, "s50", "name%d" % (i + 1)),
                                           (60 + 54 * i, "h", "first%d" % (i + 1)),
                                           (62 + 54 * i, "h", "second%d" % (i + 1)))]),
    20524: (914, [(2, "h", "count")] +
            [f for i in range(13) for f in ((4 + 70 * i, "i", "userId%d" % (i + 1)),
                                            (8 + 70 * i, "s50", "nickname%d" % (i + 1)),
                                            (58 + 70 * i, "i", "photo%d" % (i + 1)),
                                            (62 + 70 * i, "i", "level%d" % (i + 1)),
                                            (66 + 70 * i, "i", "arenaRank%d" % (i + 1)),
                                            (70 + 70 * i, "i", "title%d" % (i + 1)))]),
    20525: (84, [(2, "s50", "nickname"), (52, "i", "photo"), (56, "i", "value")] +
            [(60 + 4 * i, "i", "seat%d" % (i + 1)) for i in range(6)]),
    20547: (6, [(2, "h", "result"), (4, "h", "reason")]),
    20563: (8, [(2, "h", "status"), (4, "h", "value1"), (6, "h", "value2")]),
    20701: (10, [(2, "i", "diamondPrice"), (6, "i", "tenPrice")]),
    20802: (184, [(2, "i", "tierId"), (6, "s50", "name"), (56, "s100", "caption"), (156, "i", "value2"),
                  (160, "i", "value7"), (164, "i", "value1"), (168, "i", "value6"), (172, "i", "value3"),
                  (176, "i", "value4"), (180, "i", "value5")]),
    20902: (158, [(6, "s50", "title"), (56, "h", "value"), (58, "s100", "page")]),
    20932: (263, [(2, "h", "noticeId"), (4, "s255", "context"), (259, "h", "scrollTime")]),
    20941: (42, [(2 + i, "B", "day%d" % (i + 1)) for i in range(31)] +
            [(33, "B", "today"), (34, "B", "value"), (40, "B", "count"), (41, "B", "value2")] +
            [(35 + i, "B", "taken%d" % (i + 1)) for i in range(5)]),
    20952: (46, [(2, "h", "day")] + [(4 + 4 * i, "i", "value%d" % (i + 1)) for i in range(10)] +
            [(44, "B", "flag")]),
    20954: (46, [(2, "h", "status"), (44, "h", "day")]),
})

# ---- item pushes and item replies written by field: these types' older specs give "payload" hex,
# so their layouts hold only for a spec that gives "fields"
FIELD_LAYOUTS = {
    20183: (58, ITEM_RECORD),
    20186: (58, ITEM_RECORD),
    20184: (10, [(2, "i", "uid"), (6, "i", "amount")]),
    20191: (4, STATUS2),
    20192: (8, [(6, "h", "status")]),
    20194: (8, [(6, "h", "status")]),
}


# ---- battles: the header, one step record, one skill record, one effect on up to six
# targets, and the drop after a fight
BATTLE_TARGET_KEYS = ("kind", "seat", "value", "fraction", "hit", "dies")
LAYOUTS.update({
    20161: (10, [(2, "h", "records"), (4, "h", "second"), (6, "h", "outcome")]),
    20162: (10, [(2, "h", "skills"), (4, "h", "second"), (6, "h", "chain"), (8, "h", "turn")]),
    20163: (12, [(2, "i", "skill"), (6, "H", "seat"), (8, "h", "side"), (10, "h", "functions")]),
    20164: (110, [(2, "i", "function"), (6, "h", "targets"), (32, "H", "side"), (34, "h", "turns"),
                  (36, "h", "second")] +
           [f for i in range(6) for f in ((8 + 2 * i, "h", "kind%d" % (i + 1)), (20 + 2 * i, "H", "seat%d" % (i + 1)),
                                          (38 + 4 * i, "f", "value%d" % (i + 1)),
                                          (62 + 4 * i, "f", "fraction%d" % (i + 1)),
                                          (86 + 2 * i, "h", "hit%d" % (i + 1)), (98 + 2 * i, "h", "dies%d" % (i + 1)))]),
    20220: (34, [(2 + 4 * i, "i", "reward%d" % (i + 1)) for i in range(7)] + [(30, "i", "items")]),
    20221: (10, [(2, "i", "itemId"), (6, "i", "amount")]),
})


def battle_specs(battle):
    """A whole battle as the frame specs the server sends: the header, then for each record its
    step message, for each of its skills a skill message and for each effect one message.
    Counts follow the lists unless a key ("records", "skills", "functions", "targets") says else."""
    records = battle.get("records", [])
    specs = [{"type": 20161, "fields": {"records": battle.get("count", len(records)),
                                        "outcome": battle.get("outcome", 1), "second": battle.get("second", 0)}}]
    for record in records:
        skills = record.get("skills", [])
        specs.append({"type": 20162, "fields": {"skills": record.get("count", len(skills)), "chain": record.get("chain", 0),
                                                "turn": record.get("turn", 0)}})
        for skill in skills:
            functions = skill.get("functions", [])
            specs.append({"type": 20163, "fields": {"skill": skill.get("skill", 0), "seat": skill.get("seat", 0),
                                                    "side": skill.get("side", 1),
                                                    "functions": skill.get("count", len(functions))}})
            for effect in functions:
                targets = effect.get("targets", [])
                fields = {"function": effect.get("function", 0), "side": effect.get("side", 2),
                          "turns": effect.get("turns", -1), "targets": effect.get("count", len(targets))}
                for i, target in enumerate(targets[:6]):
                    for key in BATTLE_TARGET_KEYS:
                        fields["%s%d" % (key, i + 1)] = target.get(key, 0)
                specs.append({"type": 20164, "fields": fields})
    return specs


def put(buf, offset, code, value):
    if code.startswith("s"):
        width = int(code[1:])
        raw = str(value).encode("utf-8")[: width - 1]
        raw = raw.decode("utf-8", "ignore").encode("utf-8")    # never a split character
        buf[offset:offset + width] = raw + bytes(width - len(raw))
    elif code == "f":
        struct.pack_into("<f", buf, offset, float(value))
    else:
        struct.pack_into("<" + code, buf, offset, int(value))


def frame(msg_type, payload):
    return b"an" + struct.pack("<hH", msg_type, len(payload)) + bytes(payload)



def expand_battles(specs):
    """A spec {"battle": {...}} stands for all of that battle's frames."""
    out = []
    for spec in specs:
        out.extend(battle_specs(spec["battle"]) if "battle" in spec else [spec])
    return out


class Server:
    def __init__(self, args):
        self.args = args
        with open(args.scenario, encoding="utf-8") as f:
            self.scenario = json.load(f)
        self.faults = {}
        for spec in args.fault or []:
            self.set_fault(spec)
        self.clients = set()
        self.connections = 0   # numbers the connections in the log, from 1
        # Per process: once the first pet was chosen, "afterFirstPet" answers as for a
        # returning player, carrying the portrait and name the player picked.
        self.first_pet_chosen = False
        self.chosen = {}
        # Per process: player fields a frame marked "keeps" sent (a level gained), in every
        # later player record.
        self.kept = {}
        self.log_file = open(args.log, "a", encoding="utf-8") if args.log else None
        self.stopping = asyncio.Event()

    # ---- faults and log
    def set_fault(self, spec):
        name, _, value = spec.partition("=")
        self.faults[name.strip()] = value.strip()

    def log(self, **entry):
        entry["time"] = round(time.time(), 3)
        line = json.dumps(entry)
        if self.log_file:
            self.log_file.write(line + "\n")
            self.log_file.flush()

    # ---- encoding
    def after_first_pet(self):
        return self.scenario.get("afterFirstPet", {}) if self.first_pet_chosen else {}

    def player_values(self):
        values = dict(self.scenario.get("player", {}))
        values.update(self.after_first_pet().get("player", {}))
        values.update(self.chosen)
        values.update(self.kept)
        return values

    def replies_for(self, request_type, payload=b""):
        # "TYPE:HEX" answers a request whose payload after the type is HEX, before "TYPE".
        keys = [str(request_type)]
        if len(payload) > 2:
            keys.insert(0, "%d:%s" % (request_type, payload[2:].hex()))
        later = self.after_first_pet().get("replies", {})
        # "TYPE?FIELD=VALUE" answers while the player's FIELD holds VALUE, before both: a
        # request that a player's progress answers differently (the guide's end).
        values = self.player_values()
        for key in list(later) + list(self.scenario.get("replies", {})):
            head, _, cond = key.partition("?")
            field, _, value = cond.partition("=")
            if head == str(request_type) and field and str(values.get(field)) == value:
                keys.insert(0, key)
        for key in keys:
            if key in later:
                return later[key]
        replies = self.scenario.get("replies", {})
        for key in keys:
            if key in replies:
                return replies[key]
        return None

    def remember(self, msg_type, payload, answered):
        # Only a scripted success moves the player on, and only where the scenario asks.
        if "afterFirstPet" not in self.scenario:
            return
        ok = any(spec.get("fields", {}).get("status") == 1 for spec in answered or [])
        if not ok:
            return
        if msg_type == 20105 and len(payload) >= 54:
            name = payload[2:52].split(b"\0", 1)[0].decode("utf-8", "replace")
            self.chosen = {"nickname": name, "photo": struct.unpack_from("<h", payload, 52)[0]}
        elif msg_type == 20107 and not self.first_pet_chosen:
            self.first_pet_chosen = True
            self.log(event="state", firstPetChosen=True)

    def encode(self, spec, request=b""):
        if "raw" in spec:
            return bytes.fromhex(spec["raw"])
        msg_type = int(spec["type"])
        values = self.player_values() if spec.get("player") else {}
        values.update(spec.get("fields", {}))
        if spec.get("player") and spec.get("keeps"):
            self.kept.update(spec.get("fields", {}))
        # "fromRequest": {"field": offset} copies the request's int32 at that payload offset.
        for name, offset in spec.get("fromRequest", {}).items():
            if len(request) >= int(offset) + 4:
                values[name] = struct.unpack_from("<i", request, int(offset))[0]
        for name, value in values.items():
            if value == "now":   # any time field: the server's clock when the frame is built
                values[name] = int(time.time()) + int(spec.get("clockAhead", 0))
        if msg_type in COUNTED:
            head, size, record_fields = COUNTED[msg_type]
            records = list(spec.get("records", []))
            count = len(records)
            if "count" in self.faults:
                count = int(self.faults["count"])
                records = (records or [{}]) * max(count, 0)
                records = records[:max(count, 0)]
            payload = bytearray(6 + size * len(records))
            struct.pack_into("<h", payload, 0, msg_type)
            for off, code, name in head:
                put(payload, off, code, values.get(name, count if name == "total" else 0))
            struct.pack_into("<h", payload, 4, count)
            for i, rec in enumerate(records):
                base = 6 + i * size
                for off, code, name in record_fields:
                    put(payload, base + off, code, rec.get(name, 0))
            return frame(msg_type, payload)
        by_field = msg_type in FIELD_LAYOUTS and "fields" in spec
        if (msg_type not in LAYOUTS and not by_field) or "payload" in spec:
            payload = bytearray(2 + len(bytes.fromhex(spec.get("payload", ""))))
            struct.pack_into("<h", payload, 0, msg_type)
            payload[2:] = bytes.fromhex(spec.get("payload", ""))
            return frame(msg_type, payload)
        size, fields = LAYOUTS[msg_type] if msg_type in LAYOUTS else FIELD_LAYOUTS[msg_type]
        payload = bytearray(size)
        struct.pack_into("<h", payload, 0, msg_type)
        for off, code, name in fields:
            if name in values:
                put(payload, off, code, values[name])
        return frame(msg_type, payload)

    def answer_frames(self, request_type, payload=b""):
        replies = self.replies_for(request_type, payload)
        if replies is None:
            self.log(event="unscripted", type=request_type)
            replies = []
        frames = [self.encode(spec, payload) for spec in expand_battles(replies)]
        frames.append(self.encode({"type": END_OF_REPLY, "fields": {"request": request_type}}))
        return frames

    def named_push(self, name):
        pushes = self.scenario.get("pushes", {})
        if name in pushes:
            return [self.encode(spec) for spec in pushes[name]]
        if name == "kick":
            return [self.encode({"type": 20109})]
        if name == "player":
            return [self.encode({"type": 20103, "player": True})]
        return []

    # ---- writing, with the delivery faults
    async def deliver(self, writer, frames):
        if not frames:
            return
        if "unknowntype" in self.faults:
            n = int(self.faults["unknowntype"] or 10)
            frames = [frame(UNKNOWN_TYPE, struct.pack("<h", UNKNOWN_TYPE) + bytes(range(n)))] + frames
        if "badmagic" in self.faults:
            first = bytearray(frames[0])
            first[0:2] = b"xy"
            frames = [bytes(first)] + frames[1:]
        if "closemid" in self.faults:
            writer.write(frames[0][: max(1, len(frames[0]) // 2)])
            await writer.drain()
            await asyncio.sleep(0.05)
            writer.close()
            return
        if "bytewise" in self.faults:
            for data in frames:
                for i in range(len(data)):
                    writer.write(data[i:i + 1])
                    await writer.drain()
                    await asyncio.sleep(0.001)
            return
        if "coalesce" in self.faults:
            writer.write(b"".join(frames))
            await writer.drain()
            return
        for data in frames:
            writer.write(data)
            await writer.drain()

    async def push_all(self, frames):
        for writer in list(self.clients):
            try:
                await self.deliver(writer, frames)
            except (ConnectionError, OSError):
                pass

    # ---- connections
    async def handle(self, reader, writer):
        self.clients.add(writer)
        self.connections += 1
        connection = self.connections
        self.log(event="connect", connection=connection)
        timers = [asyncio.ensure_future(self.timed_push(writer, p))
                  for p in self.scenario.get("timedPushes", [])]
        closers = []
        try:
            while True:
                header = await reader.readexactly(6)
                if header[:2] != b"an":
                    self.log(event="bad_request", hex=header.hex())
                    break
                msg_type, length = struct.unpack("<hH", header[2:])
                payload = await reader.readexactly(length)
                size = 6 + length
                expected = REQUEST_SIZES.get(msg_type)
                repeated = struct.unpack("<h", payload[:2])[0] if length >= 2 else None
                self.log(event="request", connection=connection, type=msg_type, size=size, expected=expected,
                         size_ok=(expected is None or expected == size) and repeated == msg_type,
                         hex=(header + payload).hex())
                if "silence" in self.faults:
                    continue
                await self.deliver(writer, self.answer_frames(msg_type, payload))
                self.remember(msg_type, payload, self.replies_for(msg_type, payload))
                if self.kicks_after(msg_type):
                    await self.deliver(writer, self.named_push("kick"))
                    if "kickclose" in self.faults:
                        closers.append(asyncio.ensure_future(self.close_later(writer, connection)))
        except (asyncio.IncompleteReadError, ConnectionError, OSError):
            pass
        except asyncio.CancelledError:
            # The server is stopping; ending quietly keeps asyncio from
            # printing the cancellation as an unhandled error.
            pass
        finally:
            for t in timers + closers:
                t.cancel()
            self.clients.discard(writer)
            self.log(event="disconnect", connection=connection)
            try:
                writer.close()
            except (ConnectionError, OSError):
                pass

    def kicks_after(self, msg_type):
        # "kick" alone kicks after the authentication, "kick=N" after the answer to request N.
        if "kick" not in self.faults:
            return False
        return msg_type == int(self.faults["kick"] or 20101)

    async def close_later(self, writer, connection):
        # "kickclose=S": the connection is closed S seconds after the kick (1 s without a value).
        await asyncio.sleep(float(self.faults.get("kickclose") or 1.0))
        self.log(event="kickclose", connection=connection)
        writer.close()

    async def timed_push(self, writer, spec):
        await asyncio.sleep(float(spec.get("after", 0)))
        await self.deliver(writer, self.named_push(spec["push"]))

    async def commands(self):
        loop = asyncio.get_running_loop()
        if self.args.ignore_stdin:
            return
        while True:
            line = await loop.run_in_executor(None, sys.stdin.readline)
            if not line:
                self.stopping.set()
                return
            words = line.strip().split(None, 1)
            if not words:
                continue
            cmd, arg = words[0], (words[1] if len(words) > 1 else "")
            if cmd == "push":
                await self.push_all(self.named_push(arg))
            elif cmd == "send":
                await self.push_all([bytes.fromhex(arg)])
            elif cmd == "fault":
                self.set_fault(arg)
            elif cmd == "clear":
                self.faults.clear()
            elif cmd == "close":
                for w in list(self.clients):
                    w.close()
            self.log(event="command", command=line.strip())

    def write_port(self, port):
        if self.args.port_file:
            tmp = self.args.port_file + ".tmp"
            with open(tmp, "w") as f:
                f.write("%d\n" % port)
            os.replace(tmp, self.args.port_file)

    async def run(self):
        loop = asyncio.get_running_loop()
        loop.add_signal_handler(signal.SIGTERM, self.stopping.set)
        loop.add_signal_handler(signal.SIGINT, self.stopping.set)
        keep = []
        if "refuse" in self.faults:
            # A port that nobody listens on.
            s = socket.socket()
            s.bind((HOST, self.args.port))
            port = s.getsockname()[1]
            s.close()
        elif "noaccept" in self.faults:
            # Listens, but its one-place backlog is taken by its own connection and it
            # never accepts, so further connection attempts get no answer.
            s = socket.socket()
            s.bind((HOST, self.args.port))
            s.listen(0)
            port = s.getsockname()[1]
            filler = socket.socket()
            filler.setblocking(False)
            try:
                filler.connect((HOST, port))
            except BlockingIOError:
                pass
            select.select([], [filler], [], 2.0)   # the backlog is full before anyone learns the port
            keep = [s, filler]
        else:
            server = await asyncio.start_server(self.handle, HOST, self.args.port)
            port = server.sockets[0].getsockname()[1]
            keep = [server]
        self.write_port(port)
        self.log(event="listening", port=port)
        tasks = [asyncio.ensure_future(self.commands())]
        try:
            await asyncio.wait_for(self.stopping.wait(), timeout=self.args.lifetime)
        except asyncio.TimeoutError:
            pass
        for t in tasks:
            t.cancel()
        for w in list(self.clients):
            w.close()
        for k in keep:
            k.close()
        self.log(event="stopped")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--port", type=int, default=8073)
    p.add_argument("--port-file")
    p.add_argument("--scenario", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                      "scenarios", "default.json"))
    p.add_argument("--log", help="request log, one JSON object a line")
    p.add_argument("--lifetime", type=float, default=3600.0)
    p.add_argument("--fault", action="append", help="fault mode, NAME or NAME=VALUE; repeatable")
    p.add_argument("--ignore-stdin", action="store_true", help="do not stop at the end of standard input")
    args = p.parse_args()
    server = Server(args)
    asyncio.run(server.run())
    os._exit(0)   # the stdin reader thread may still be blocked


if __name__ == "__main__":
    main()
