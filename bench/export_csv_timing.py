#!/usr/bin/env python3
"""Times Python's csv writer on the rows the CSV export writes, beside the export itself.

Runs build/bench/export_bench (export and fwrite baseline) with its files in one temporary
folder, reads the exported file back into rows of texts (made before any timing), and times
csv.writer writing those rows into a file in the same folder, in blocks so that the texts of
one block at a time are held. Prints the three times and checks: the export reaches at least
half the baseline's bytes per second, and is at least five times as fast as Python's csv.

    bench/export_csv_timing.py [build folder]        (default: build)
Exit status 1 when a check fails.
"""
import csv
import json
import os
import subprocess
import sys
import tempfile
import time

BLOCK = 50000


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "build")
    bench = os.path.join(build, "bench", "export_bench")
    with tempfile.TemporaryDirectory(prefix="export_timing_") as folder:
        env = dict(os.environ, JUVANO_EXPORT_BENCH_DIR=folder)
        result = subprocess.run([bench, "--benchmark_format=json"], env=env, check=True,
                                stdout=subprocess.PIPE)
        report = {b["name"].split("/")[0]: b for b in json.loads(result.stdout)["benchmarks"]}
        export = report["BM_ExportCsvMillionRows"]
        baseline = report["BM_BaselineFwriteSameBytes"]
        export_s = export["real_time"] / 1000.0
        single = report.get("BM_ExportCsvMillionRowsOneThread")
        single_s = single["real_time"] / 1000.0 if single else None
        baseline_s = baseline["real_time"] / 1000.0

        source = os.path.join(folder, "export.csv")
        target = os.path.join(folder, "python.csv")
        python_s = 0.0
        rows_written = 0
        with open(source, newline="", encoding="utf-8") as src, \
                open(target, "w", newline="", encoding="utf-8") as out:
            reader = csv.reader(src, delimiter=";")
            writer = csv.writer(out, delimiter=";", lineterminator="\n")
            while True:
                block = [row for _, row in zip(range(BLOCK), reader)]
                if not block:
                    break
                start = time.perf_counter()
                writer.writerows(block)
                python_s += time.perf_counter() - start
                rows_written += len(block)
            start = time.perf_counter()
            out.flush()
            python_s += time.perf_counter() - start
        if os.path.getsize(target) != os.path.getsize(source):
            print("note: Python's file differs in size from the export's")

    share = baseline_s / export_s
    speedup = python_s / export_s
    print("export of %d lines: %.3f s" % (rows_written, export_s))
    print("fwrite of the same bytes: %.3f s (the export reaches %.0f %% of it; 50 %% needed)"
          % (baseline_s, 100.0 * share))
    if single_s:
        print("the export in one thread: %.3f s (%.0f %% of the fwrite)"
              % (single_s, 100.0 * baseline_s / single_s))
    print("Python's csv writer: %.3f s (the export is %.1f times as fast; 5 needed)"
          % (python_s, speedup))
    ok = share >= 0.5 and speedup >= 5.0
    print("ok" if ok else "FAILED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
