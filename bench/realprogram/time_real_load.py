#!/usr/bin/env python3
"""Summarises the lines libfakehidapi.so appends, one per image load:
   load N latency_us L total_us T  share_read,share_readable ...
share_read: reply returned by hid_read_timeout -> next request entered hid_write (us);
share_readable: reply readable (request written + latency) -> next request written (us)."""
import statistics
import sys


def pct(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(p / 100.0 * (len(s) - 1))))]


reads, readables, totals, tool_sums, latency = [], [], [], [], 0
for line in open(sys.argv[1]):
    f = line.split()
    latency = int(f[3])
    totals.append(float(f[5]))
    tool = 0.0
    for pair in f[6:]:
        a, b = pair.split(',')
        reads.append(float(a))
        readables.append(float(b))
        tool += float(a)
    tool_sums.append(tool)

print(f"loads: {len(totals)}, round trips: {len(reads)}, reply latency: {latency} us")
print(f"image load (first request -> last reply read), ms: median {statistics.median(totals) / 1000:.1f}"
      f"  min {min(totals) / 1000:.1f}  max {max(totals) / 1000:.1f}")
floor = 414 * latency / 1000.0
print(f"  minus the stand-in's reply time (414 x latency = {floor:.1f} ms): median "
      f"{statistics.median(totals) / 1000 - floor:.1f} ms")
print(f"  of which the tool's (sum of read -> next write per load), ms: median "
      f"{statistics.median(tool_sums) / 1000:.2f}  max {max(tool_sums) / 1000:.2f}; the rest is the stand-in's"
      f" reply time (latency and its timer overshoot) and thread wake-ups")
for name, v in (("read -> next write", reads), ("readable -> next write", readables)):
    print(f"tool's share, {name}, us: median {statistics.median(v):.1f}  p90 {pct(v, 90):.1f}"
          f"  p99 {pct(v, 99):.1f}  mean {statistics.fmean(v):.1f}  max {max(v):.1f}")
