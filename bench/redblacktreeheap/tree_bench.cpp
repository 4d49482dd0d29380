// tree_bench.cpp - insert, find and delete of n keys in random order, by the
// red-black tree and by std::set doing the same work: both hold pointers to
// the caller's records, each with an int key, and order them by that key
// (the tree through its comparison callback, the set through a comparator
// that looks through the pointer).  std::set<int> holding the keys
// themselves is the reference line.
//
// One iteration runs n operations; the counter "op" is the time per
// operation.  The insert starts from an empty container and the delete from
// a full one; building and emptying them around the timed part is not
// counted.  Finds and deletes go in an order other than the inserts'.
#include <zkvqat/redblacktreeheap.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace {

struct Rec {
  int key;
  int value;
};

int32_t CompareRec(const void* key, void* data) {
  const int k = *static_cast<const int*>(key);
  const int d = static_cast<const Rec*>(data)->key;
  return k < d ? -1 : (k > d ? 1 : 0);
}

struct ByKey {
  using is_transparent = void;
  bool operator()(const Rec* a, const Rec* b) const { return a->key < b->key; }
  bool operator()(const Rec* a, int b) const { return a->key < b; }
  bool operator()(int a, const Rec* b) const { return a < b->key; }
};

// n records with the keys 0 to n - 1 in random order, and a second random
// order of the same keys for finds and deletes.
struct Data {
  std::vector<Rec> recs;
  std::vector<int> probe;
  explicit Data(size_t n) : recs(n), probe(n) {
    for (size_t i = 0; i < n; ++i) {
      recs[i] = {static_cast<int>(i), 0};
      probe[i] = static_cast<int>(i);
    }
    std::mt19937 rng(20240611);
    std::shuffle(recs.begin(), recs.end(), rng);
    std::shuffle(probe.begin(), probe.end(), rng);
  }
};

const Data& DataFor(int64_t n) {
  static const Data small(100000);
  static const Data large(1000000);
  return n == 100000 ? small : large;
}

void PerOp(benchmark::State& state) {
  state.counters["op"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The tree ----------------------------------------------------------------

void Fill(RedBlackTreeNode** tree, std::vector<Rec>& recs) {
  for (Rec& r : recs) RedBlackTreeDataInsert(tree, &r, &r.key, CompareRec);
}

void BM_TreeInsert(benchmark::State& state) {
  std::vector<Rec> recs = DataFor(state.range(0)).recs;
  RedBlackTreeNode* tree = nullptr;
  for (auto _ : state) {
    for (Rec& r : recs)
      benchmark::DoNotOptimize(RedBlackTreeDataInsert(&tree, &r, &r.key, CompareRec));
    state.PauseTiming();
    RedBlackTreeDelete(&tree, 0, nullptr);
    state.ResumeTiming();
  }
  PerOp(state);
}

void BM_TreeFind(benchmark::State& state) {
  const Data& d = DataFor(state.range(0));
  std::vector<Rec> recs = d.recs;
  RedBlackTreeNode* tree = nullptr;
  Fill(&tree, recs);
  for (auto _ : state)
    for (const int& k : d.probe)
      benchmark::DoNotOptimize(RedBlackTreeDataWalk(tree, &k, CompareRec, RBT_WALK_SEARCH));
  RedBlackTreeDelete(&tree, 0, nullptr);
  PerOp(state);
}

void BM_TreeDelete(benchmark::State& state) {
  const Data& d = DataFor(state.range(0));
  std::vector<Rec> recs = d.recs;
  RedBlackTreeNode* tree = nullptr;
  for (auto _ : state) {
    state.PauseTiming();
    Fill(&tree, recs);
    state.ResumeTiming();
    for (const int& k : d.probe)
      benchmark::DoNotOptimize(RedBlackTreeDataDelete(&tree, &k, CompareRec));
  }
  PerOp(state);
}

// std::set of record pointers -------------------------------------------------

void BM_SetInsert(benchmark::State& state) {
  std::vector<Rec> recs = DataFor(state.range(0)).recs;
  std::set<Rec*, ByKey> set;
  for (auto _ : state) {
    for (Rec& r : recs) benchmark::DoNotOptimize(set.insert(&r));
    state.PauseTiming();
    set.clear();
    state.ResumeTiming();
  }
  PerOp(state);
}

void BM_SetFind(benchmark::State& state) {
  const Data& d = DataFor(state.range(0));
  std::vector<Rec> recs = d.recs;
  std::set<Rec*, ByKey> set;
  for (Rec& r : recs) set.insert(&r);
  for (auto _ : state)
    for (const int& k : d.probe) {
      auto it = set.find(k);
      benchmark::DoNotOptimize(it != set.end() ? *it : nullptr);
    }
  PerOp(state);
}

void BM_SetDelete(benchmark::State& state) {
  const Data& d = DataFor(state.range(0));
  std::vector<Rec> recs = d.recs;
  std::set<Rec*, ByKey> set;
  for (auto _ : state) {
    state.PauseTiming();
    for (Rec& r : recs) set.insert(&r);
    state.ResumeTiming();
    for (const int& k : d.probe) {
      // Erase by key, as the tree's delete does: find, then unlink.
      auto it = set.find(k);
      if (it != set.end()) set.erase(it);
    }
  }
  PerOp(state);
}

// std::set<int>, the reference -----------------------------------------------

void BM_IntSetInsert(benchmark::State& state) {
  const Data& d = DataFor(state.range(0));
  std::set<int> set;
  for (auto _ : state) {
    for (const Rec& r : d.recs) benchmark::DoNotOptimize(set.insert(r.key));
    state.PauseTiming();
    set.clear();
    state.ResumeTiming();
  }
  PerOp(state);
}

void BM_IntSetFind(benchmark::State& state) {
  const Data& d = DataFor(state.range(0));
  std::set<int> set;
  for (const Rec& r : d.recs) set.insert(r.key);
  for (auto _ : state)
    for (const int& k : d.probe) benchmark::DoNotOptimize(set.find(k));
  PerOp(state);
}

void BM_IntSetDelete(benchmark::State& state) {
  const Data& d = DataFor(state.range(0));
  std::set<int> set;
  for (auto _ : state) {
    state.PauseTiming();
    for (const Rec& r : d.recs) set.insert(r.key);
    state.ResumeTiming();
    for (const int& k : d.probe) benchmark::DoNotOptimize(set.erase(k));
  }
  PerOp(state);
}

}  // namespace

BENCHMARK(BM_TreeInsert)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetInsert)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntSetInsert)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeFind)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetFind)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntSetFind)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeDelete)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetDelete)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntSetDelete)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
