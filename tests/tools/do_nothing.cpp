// A program that does nothing: the benchmarks (tools/perf/benchmark) measure its
// whole run as the cost of starting and ending a process, the floor under
// every run of hider and colorizer.
int main() { return 0; }
