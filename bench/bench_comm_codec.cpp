// The codec on full datagrams: packing register items by the size rule and
// decoding their answers, and decoding a full word-memory answer.
#include <benchmark/benchmark.h>

#include <vector>

#include "Comm_Protocol.h"

using namespace krl;

namespace {

// Makes n items of one command, each reading or writing one register with its index as value; the
// group steps every 256 items, so item 300 gets group 1, item 44.
std::vector<T_RW_Item> Items(uint8_t command, size_t n) {
  std::vector<T_RW_Item> v(n);
  for (size_t i = 0; i < n; ++i) {
    v[i].Command = command;
    v[i].Group = uint8_t(i / 256);
    v[i].Item = uint8_t(i);
    v[i].Number = 1;
    v[i].Value = int32_t(i);
  }
  return v;
}

// The drive's answer to a register datagram: every read succeeds.
std::vector<uint8_t> Answer(const std::vector<T_RW_Item>& items) {
  std::vector<uint8_t> a = {Header_0, Header_1};
  for (const T_RW_Item& it : items) {
    // Each item is echoed with a zero fourth byte, and every non-write item also carries four
    // value bytes, so 181 reads give 2 + 181 * 8 = 1450 bytes.
    a.insert(a.end(), {it.Command, it.Group, it.Item, 0});
    if (it.Command != Cmd_Write) a.insert(a.end(), {1, 2, 3, 4});
  }
  return a;
}

// 181 reads: the fullest answer (1450 bytes); 207 writes: the fullest request (1451 bytes).
void Pack_And_Decode(benchmark::State& state, uint8_t command, size_t n) {
  const std::vector<T_RW_Item> items = Items(command, n);
  const std::vector<uint8_t> answer = Answer(items);
  std::vector<T_RW_Item> scratch(n);
  T_Datagram d;
  for (auto _ : state) {
    // The items are packed from index 0, and only the ones up to p.Next are decoded.
    const T_Pack_Result p = Pack_Register_Items(items.data(), items.size(), 0, d);
    // Decoding writes into the items it is given, so each iteration starts again from a fresh
    // copy.
    scratch.assign(items.begin(), items.end());
    const T_Decode_Result r =
        Decode_Register_Answer(answer.data(), answer.size(), d.Answer_Length, scratch.data(), p.Next);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(scratch.data());
  }
  // The counters report the datagram packed by the last iteration.
  state.counters["request_bytes"] = double(d.Length);
  state.counters["answer_bytes"] = double(answer.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.Length + answer.size()));
}

void BM_Pack_Decode_181_Reads(benchmark::State& state) { Pack_And_Decode(state, Cmd_Read, 181); }
void BM_Pack_Decode_207_Writes(benchmark::State& state) { Pack_And_Decode(state, Cmd_Write, 207); }

void BM_Decode_Word_Answer_255(benchmark::State& state) {
  T_Datagram d;
  const T_Mem_Head head = Build_Word_Request(d, Cmd_Word_Read, 100, 255, nullptr);
  // 255 words of 4 bytes follow a 7-byte header: 1027 bytes in all.
  std::vector<uint8_t> answer = {Header_0, Header_1, Cmd_Word_Read, 100, 0, 0, 255};
  answer.resize(answer.size() + 4 * 255, 0x5A);
  std::vector<uint8_t> scratch(Mem_Scratch_Size);
  std::vector<uint32_t> words(255);
  for (auto _ : state) {
    uint32_t done = 0;
    const T_Decode_Result r = Decode_Memory_Answer(answer.data(), answer.size(), d.Answer_Length, head,
                                                   scratch.data(), done);
    // Reads out only the words the decode reports as done, one per 4 bytes of scratch.
    for (uint32_t j = 0; j < done; ++j) words[j] = Get_U32(scratch.data() + 4 * j);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(words.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(answer.size()));
}

}  // namespace

BENCHMARK(BM_Pack_Decode_181_Reads);
BENCHMARK(BM_Pack_Decode_207_Writes);
BENCHMARK(BM_Decode_Word_Answer_255);
BENCHMARK_MAIN();
