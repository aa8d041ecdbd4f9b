#!/usr/bin/env python3
"""Checks a spectrum recording (jvh) against the sampling recording (jvs) it
was computed from, with a computation of its own: the Kaiser-windowed sinc
interpolation in double precision (numpy's Bessel function, no table shared
with the program) and numpy.fft.rfft; and against the analytic values of the
signal model the test wrote.

usage: spectrum_golden.py IN.jvs OUT.jvh MODEL.json
MODEL.json: {"first_bin": K, "signals": {"u1": {"dc": D, "tones": [[order, rms, phase], ...]}}}
with orders in multiples of the fundamental and sine phases in degrees at
the window's start (sample 10). Exit 0 when every column agrees.
Optional "model_rel", "model_degrees" and "model_floor" widen the agreement
with the model alone (a model sampled with noise by an instrument); the
agreement with numpy stays as below.
"""

import json
import math
import re
import struct
import sys
import xml.etree.ElementTree as ET

import numpy as np

HEADER = 30000
PHASES = 4096
HALF = 10
ATTENUATION = 120.0
REL = 1e-4        # relative agreement of amplitudes and powers
DEGREES = 0.01    # agreement of phases
# Single-precision samples and transform leave a noise floor of about 1e-7 of
# a column's largest line: every line agrees within REL of its own value plus
# FLOOR of that largest line, so that lines of no signal are about 0.
FLOOR = 2e-6
# Phases are compared where a line carries at least this share of its
# signal's largest line (the phase of noise means nothing).
PHASE_FLOOR = 1e-3

failures = []


def fail(text):
    failures.append(text)


def read_recording(path):
    with open(path, "rb") as f:
        data = f.read()
    text = data[:HEADER].split(b"\0", 1)[0].decode("latin-1")
    text = re.sub(r"^<\?xml[^>]*\?>", "", text.strip())
    head = ET.fromstring(text)
    params = head.find("waveformparams")
    recordset = head.find("recordset")
    requests = [dict(r.attrib) for r in recordset.findall("request")]
    rows = int(recordset.get("rows"))
    width = len(requests)
    size = 8 + 4 * width
    body = data[HEADER:HEADER + rows * size]
    if len(body) != rows * size:
        fail(f"{path}: {len(body) // size} rows in the file, {rows} in the header")
    cells = np.frombuffer(body, dtype=np.dtype([("t", "<u8"), ("c", "<f4", (width,))]))
    return params, requests, cells["c"].T.copy(), cells["t"]


def kaiser_sinc_table():
    beta = 0.1102 * (ATTENUATION - 8.7)
    L = 2 * HALF * PHASES
    n = np.arange(L + 1, dtype=np.float64)
    window = np.i0(beta * np.sqrt(np.maximum(0.0, 1.0 - (2.0 * n / L - 1.0) ** 2))) / np.i0(beta)
    table = np.zeros((PHASES + 1, 2 * HALF))
    table[0, HALF - 1] = 1.0
    table[PHASES, HALF] = 1.0
    k = np.arange(1, PHASES)[:, None]
    j = np.arange(2 * HALF)[None, :]
    x = j + 1 - HALF - k / PHASES
    table[1:PHASES] = np.sinc(x) * window[(j + 1) * PHASES - k]
    return table


def resample(samples, span, points, table):
    step = span / points
    p = HALF + np.arange(points) * step
    whole = np.floor(p)
    rows = np.floor((p - whole) * PHASES + 0.5).astype(np.int64)
    first = whole.astype(np.int64) - HALF + 1
    idx = first[:, None] + np.arange(2 * HALF)[None, :]
    if idx.max() >= len(samples):
        fail(f"the window reads sample {idx.max()}, the recording holds {len(samples)}")
        idx = np.minimum(idx, len(samples) - 1)
    return np.sum(samples.astype(np.float64)[idx] * table[rows], axis=1)


def wrap(deg):
    return (np.asarray(deg) + 180.0) % 360.0 - 180.0


def compare(name, got, want, scale, what, rel=REL, floor=FLOOR):
    for k in range(len(got)):
        w = want[k]
        g = float(got[k])
        if w is None:
            continue
        if isinstance(w, float) and math.isnan(w):
            if not math.isnan(g):
                fail(f"{name}[{k}] {what}: {g}, wanted no value")
            continue
        if not abs(g - w) <= rel * abs(w) + floor * scale:
            fail(f"{name}[{k}] {what}: {g}, wanted {w}")


def compare_phase(name, got, want, what, degrees=DEGREES):
    for k in range(len(got)):
        w = want[k]
        if w is None:
            continue
        g = float(got[k])
        if isinstance(w, float) and math.isnan(w):
            if not math.isnan(g):
                fail(f"{name}[{k}] {what}: {g}, wanted no value")
            continue
        if not abs(float(wrap(g - w))) <= degrees:
            fail(f"{name}[{k}] {what}: {g} degrees, wanted {w}")


def main():
    jvs, jvh, model_path = sys.argv[1:4]
    with open(model_path) as f:
        model = json.load(f)
    model_rel = float(model.get("model_rel", REL))
    model_degrees = float(model.get("model_degrees", DEGREES))
    model_floor = float(model.get("model_floor", FLOOR))
    params, sampling, columns, _ = read_recording(jvs)
    hparams, spectra, values, stamps = read_recording(jvh)

    rate = np.float32(float(params.get("recordrate")))
    fundamental = np.float32(float(params.get("fundamentalfrequency")))
    harmonics = int(params.get("maximumharmonic"))
    ih = int(params.get("numberofinterharmonics"))
    spacing = np.float32(fundamental / np.float32(ih + 1))
    total = (harmonics + 1) * (ih + 1)
    first = min(int(model["first_bin"]), total - 1)
    count = total - first
    n = columns.shape[1]
    N = 1
    while N < n:
        N *= 2
    span = float(rate) / float(spacing)

    if hparams.get("recordrate") != params.get("recordrate"):
        fail("the spectrum recording does not carry the waveform parameters")
    if values.shape[1] != count:
        fail(f"{values.shape[1]} lines, wanted {count}")
        return
    if len(stamps) and (stamps[0] % 1000000 != 0 or np.any(np.diff(stamps) != 1)):
        fail("time stamps are not t0, t0 + 1, ... from a whole second")

    # The numpy take: one spectrum per sampled column.
    table = kaiser_sinc_table()
    spectrum = {}
    for c, rq in enumerate(sampling):
        key = rq["name"].lower() + rq["channel"]
        X = np.fft.rfft(resample(columns[c], span, N, table)) / N
        bins = np.full(count, np.nan + 0j)
        reach = max(0, min(count, N // 2 + 1 - first))
        bins[:reach] = X[first:first + reach]
        spectrum[key] = bins

    # The analytic take, line by line from the model.
    def analytic(key):
        s = model["signals"][key]
        lines = np.zeros(count, dtype=complex)
        phase = [None] * count
        if first == 0:
            lines[0] = s["dc"]
        for order, rms, ph in s["tones"]:
            k = int(round(order * (ih + 1))) - first
            if 0 <= k < count:
                lines[k] = rms * np.exp(1j * math.radians(ph))  # RMS and sine phase
                phase[k] = ph
        return lines, phase

    fundamental_line = ih + 1
    reference = None  # the sine phase of the first U or I phase request's fundamental
    if first == 0 and fundamental_line < count:
        for rq in spectra:
            if rq["type"] == "P" and rq["name"] in "UI":
                key = rq["name"].lower() + rq["channel"]
                ours = spectrum[key][fundamental_line]
                theirs = analytic(key)[1][fundamental_line]
                reference = (math.degrees(math.atan2(ours.imag, ours.real)) + 90.0, theirs)
                break

    def amplitudes(bins):
        a = np.abs(bins) * math.sqrt(2.0)
        if first == 0:
            a[0] = bins[0].real / math.sqrt(2.0)
        return a

    def phases_numpy(bins):
        ph = np.degrees(np.arctan2(bins.imag, bins.real)) + 90.0
        if first == 0:
            turn = reference[0] / fundamental_line if reference else 0.0
            ph = wrap(ph - np.arange(count) * turn)
            ph[0] = np.nan
        return wrap(ph)

    def phases_analytic(phase):
        out = [None] * count
        for k, ph in enumerate(phase):
            if ph is None:
                continue
            turn = reference[1] / fundamental_line if (first == 0 and reference) else 0.0
            out[k] = float(wrap(ph - (k + first) * turn))
        if first == 0:
            out[0] = float("nan")
        return out

    def powers(ub, ib, kind):
        if kind == "P":
            v = 2.0 * (ub.real * ib.real + ub.imag * ib.imag)
        elif kind == "Q":
            v = 2.0 * np.abs(ub.real * ib.imag - ub.imag * ib.real)
        else:
            v = 2.0 * np.abs(ub) * np.abs(ib)
        if first == 0:
            v[0] = {"P": ub[0].real * ib[0].real, "Q": 0.0, "S": ub[0].real * ib[0].real}[kind]
        return v

    def analytic_powers(ul, il, kind):
        # ul, il: RMS phasors; the constant component is its plain value.
        if kind == "P":
            v = (ul * np.conj(il)).real
        elif kind == "Q":
            v = np.abs((ul * np.conj(il)).imag)
        else:
            v = np.abs(ul) * np.abs(il)
        if first == 0:
            v[0] = {"P": ul[0].real * il[0].real, "Q": 0.0, "S": ul[0].real * il[0].real}[kind]
        return v

    for c, rq in enumerate(spectra):
        name = ((rq.get("prefix") or "") + "H" + rq["name"] + rq["type"]
                + ("M" if rq["type"] == "A" else "H") + rq["channel"])
        got = values[c]
        q, kind, ch = rq["name"], rq["type"], rq["channel"]
        if kind == "F":
            want = (spacing * np.arange(first, first + count, dtype=np.float32)).astype(np.float32)
            if not np.array_equal(got, want):
                bad = int(np.argmax(got != want))
                fail(f"{name}[{bad}] frequency: {got[bad]!r}, wanted exactly {want[bad]!r}")
            continue
        if q in "UI":
            key = q.lower() + ch
            ours = spectrum[key]
            lines, phase = analytic(key)
            if kind == "A":
                scale = float(np.nanmax(np.abs(amplitudes(ours))))
                compare(name, got, list(amplitudes(ours)), scale, "against numpy")
                want = list(np.abs(lines))
                if first == 0:
                    want[0] = lines[0].real / math.sqrt(2.0)
                compare(name, got, want, scale, "against the model", model_rel, model_floor)
            else:
                a = np.abs(ours)
                strong = a >= PHASE_FLOOR * np.nanmax(a)
                want = [float(x) if (s or (first == 0 and k == 0)) else None
                        for k, (x, s) in enumerate(zip(phases_numpy(ours), strong))]
                compare_phase(name, got, want, "against numpy")
                compare_phase(name, got, phases_analytic(phase), "against the model",
                              model_degrees)
            continue
        ub, ib = spectrum["u" + ch], spectrum["i" + ch]
        ul, il = analytic("u" + ch)[0], analytic("i" + ch)[0]
        ours = powers(ub, ib, q)
        scale = float(np.nanmax(np.abs(powers(ub, ib, "S"))))
        compare(name, got, list(ours), scale, "against numpy")
        compare(name, got, list(analytic_powers(ul, il, q)), scale, "against the model",
                model_rel, model_floor)

    if first == 0:
        for rq, col in zip(spectra, values):
            if rq["type"] == "P" and not math.isnan(col[0]):
                fail(f"phase of line 0 is {col[0]}, wanted no value")


if __name__ == "__main__":
    try:
        main()
    except Exception as e:  # a file the check cannot read is a failure too
        fail(f"{type(e).__name__}: {e}")
    for text in failures[:40]:
        print(text)
    if failures:
        print(f"{len(failures)} disagreements")
        sys.exit(1)
    print("all columns agree")
