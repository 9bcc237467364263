#!/usr/bin/python3
"""Peer check of the Soft Karaoke (.kar) support of versilla-cli: mido reads the
text events of the corpus karaoke files and of what versilla-cli writes.

For each file: the syllables `lyrics` opens (count, ticks, first line's text)
match mido's reading of the text events; writing them back as Soft Karaoke
(`write --as text`) keeps every header line, holds one set of syllables at the
same ticks and opens to the same rows; writing both kinds (`write --as both`)
gives lyric events and text events at equal ticks, which `lyrics --check`
confirms; `export --lrc` gives one line per lyric line and one time per syllable.

    check_kar_mido.py VERSILLA_CLI CORPUS_DIR WORK_DIR
"""
import json
import os
import re
import subprocess
import sys

import mido

FILES = ["real/dmidiplayer/twinkle.kar", "real/jazz-soft/test-karaoke-kar.mid"]
MARKERS = ("\\", "/")


def karaoke_track(path):
    """(tick, text) of the syllable texts of the track mido shows holding them:
    the track with markers and the most non-"@" text events; plus every "@" line."""
    best, headers = [], []
    for track in mido.MidiFile(path).tracks:
        tick, texts, markers = 0, [], False
        for msg in track:
            tick += msg.time
            if msg.type != "text":
                continue
            if msg.text.startswith("@"):
                headers.append(msg.text)
                continue
            texts.append((tick, msg.text))
            markers = markers or msg.text.startswith(MARKERS)
        if markers and len(texts) > len(best):
            best = texts
    return best, headers


def lyric_events(path):
    out = []
    for track in mido.MidiFile(path).tracks:
        tick = 0
        for msg in track:
            tick += msg.time
            if msg.type == "lyrics":
                out.append((tick, msg.text))
    return sorted(out, key=lambda t: t[0])


def syllables(texts):
    """(tick, text) of the texts that hold more than markers and blanks."""
    return [(t, s) for t, s in texts if s.lstrip("\\/").strip()]


def first_line(texts):
    line = ""
    for i, (_, s) in enumerate(texts):
        if i > 0 and s.startswith(MARKERS) and line.strip():
            break
        line += s.lstrip("\\/")
    return line.strip()


def cli(exe, *args):
    r = subprocess.run([exe, *args], capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError(f"versilla-cli {' '.join(args)}: exit {r.returncode}: {r.stderr.strip()}")
    return r.stdout


def rows_of(exe, path):
    return json.loads(cli(exe, "lyrics", path))["rows"]


def rows_first_line(rows):
    line, seen = "", False
    for r in rows:
        if r["text"] == "\u00b6":
            if seen:
                break
            continue
        seen = True
        line += r["text"][:-1] if r["text"].endswith("\u00a4") else r["text"] + " "
    return line.strip()


def text_channel(path):
    for track in mido.MidiFile(path).tracks:
        for msg in track:
            if msg.type == "note_on" and msg.velocity > 0:
                return msg.channel + 1
    return 1


def check(exe, src, work, failures):
    name = os.path.basename(src)
    texts, headers = karaoke_track(src)
    expected = syllables(texts)
    fail = lambda what: failures.append(f"{name}: {what}")

    rows = rows_of(exe, src)
    words = [r for r in rows if r["text"] != "\u00b6"]
    if len(words) != len(expected):
        fail(f"{len(words)} syllables opened, mido reads {len(expected)}")
    if [r["gesticks"] for r in words] != [t for t, _ in expected]:
        fail("syllable ticks differ from mido's")
    if rows_first_line(rows) != first_line(texts):
        fail(f"first line {rows_first_line(rows)!r}, mido {first_line(texts)!r}")
    print(f"{name}: {len(words)} syllables, first line {rows_first_line(rows)!r}")

    rows_file = os.path.join(work, name + ".rows.json")
    with open(rows_file, "w", encoding="utf-8") as f:
        json.dump({"rows": rows}, f)
    channel = str(text_channel(src))

    # Soft Karaoke again: one set, same ticks, header lines kept, same rows.
    out = os.path.join(work, name + ".text.kar")
    cli(exe, "write", src, rows_file, "-o", out, "--as", "text", "--text-channel", channel)
    out_texts, out_headers = karaoke_track(out)
    if [t for t, _ in syllables(out_texts)] != [t for t, _ in expected]:
        fail("written Soft Karaoke syllables are not at the ticks of the opened ones")
    it = iter(out_headers)
    if not all(h in it for h in headers):
        fail(f"header lines {headers} not kept in {out_headers}")
    if lyric_events(out):
        fail("Soft Karaoke writing left lyric events")
    again = rows_of(exe, out)
    key = lambda rs: [(r["zeit"], r["text"], r["gesticks"]) for r in rs]
    if key(again) != key(rows):
        fail("opening the written Soft Karaoke song gives other rows")

    # Both kinds: equal syllables at equal ticks.
    both = os.path.join(work, name + ".both.kar")
    cli(exe, "write", src, rows_file, "-o", both, "--as", "both", "--text-channel", channel)
    lyric_ticks = [t for t, s in lyric_events(both) if s.strip("\r\n ")]
    text_ticks = [t for t, _ in syllables(karaoke_track(both)[0])]
    if lyric_ticks != text_ticks or len(lyric_ticks) != len(expected):
        fail(f"both: {len(lyric_ticks)} lyric events and {len(text_ticks)} texts, not at equal ticks")
    report = json.loads(cli(exe, "lyrics", both, "--check"))
    if report["disagree"] or report["softKaraoke"]["syllables"] != len(expected) or \
            [k["syllables"] for k in report["lyricEvents"]] != [len(expected)]:
        fail(f"both: check says {report}")

    # LRC: one line per lyric line, one time per syllable.
    lrc = os.path.join(work, name + ".lrc")
    cli(exe, "export", src, "--lrc", lrc)
    with open(lrc, encoding="utf-8") as f:
        lines = f.read().splitlines()
    body = [l for l in lines if not l.startswith("[ti:")]
    expected_lines = 0
    line_open = False
    for i, (_, s) in enumerate(texts):
        if s.startswith(MARKERS) or i == 0:
            line_open = False
        if s.lstrip("\\/").strip() and not line_open:
            expected_lines += 1
            line_open = True
    if len(body) != expected_lines:
        fail(f"LRC has {len(body)} lyric lines, mido's texts {expected_lines}")
    tags = sum(len(re.findall(r"<\d\d:\d\d\.\d\d>", l)) for l in body)
    if tags != len(expected):
        fail(f"LRC has {tags} syllable times, mido {len(expected)}")


def main():
    exe, corpus, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    failures = []
    for rel in FILES:
        check(exe, os.path.join(corpus, rel), work, failures)
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
