#pragma once
// Heap allocations made by the benchmark process so far: the global operator new is replaced
// to count them (a translation unit of its own, so no caller inlines the pairing of new and free).
namespace zelk::bench {

long long allocations();

}  // namespace zelk::bench
