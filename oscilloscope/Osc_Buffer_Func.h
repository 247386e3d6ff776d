// The local mirror of the drive's oscilloscope memory and the ring state that
// fetches only the samples that are new since the last look, hands them out
// one by one to the chart feeding, and replays a held record from its start.
//
// The drive records samples of W consecutive words into a ring of L samples
// at the start of its memory: sample k occupies words k x W .. k x W + W - 1,
// here and in the drive. Its write counter (fixed register 28) counts the
// samples of the record, from the ring index S on. The counter is a 32-bit
// register that a long continual recording runs past 2^31: the difference of
// two counters is taken modulo 2^32.
//
// Ring states from the drive or from a file are checked before use
// (1 <= W <= 16, L >= 1, L x W within the buffer, 0 <= S < L, mode 0 or 1);
// all arithmetic is 64-bit. The length is bounded, and a failed allocation
// is a refusal, never an exception.
//
// Threads: the UI thread during a recording, the record-file job thread while
// the UI thread waits for it; never both at once, so there is no lock.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// Reads `count` words of the drive's oscilloscope memory from word address
// `address` into `data`; the program's reader is Read_Mem_Array.
using T_Osc_Mem_Read = std::function<bool(uint32_t* data, uint32_t address, uint32_t count)>;

// The ring state.
struct T_Osc_Ring_State {
  int64_t L = 0;             // Buffer_Length: ring length in samples (0: not started)
  int64_t W = 1;             // Words_Per_Sample
  int M = 0;                 // Record_Mode: 0 single, 1 continual
  int Q = 50;                // Window_Percent, 10..100
  int64_t P = 0;             // Window_Samples: Q % of L, half to even, at least 1
  int64_t R = 0;             // Read_Pos: ring index of the first sample not yet handed out
  int64_t U = 0;             // Unread: samples from R on not yet handed out
  int64_t T = 0;             // Total: samples received, at most L
  int64_t Last_Read = 0;     // samples taken in by the last read (at most P in continual mode)
  int32_t Prev_Counter = 0;  // the drive's write counter at the last read
  int64_t S = 0;             // Start_Index: ring index where the held record begins
  bool Overflow = false;     // samples were lost between two reads
};

class T_Osc_Buffer {
 public:
  static constexpr int32_t Initial_Words = 10000;
  static constexpr int Max_Words_Per_Sample = 16;
  // The most words the buffer takes: the largest memory a record file may
  // give (2^24 words).
  static constexpr int64_t Max_Words = int64_t(1) << 24;
  // A drive's oscilloscope memory lies in its word memory, which is
  // addressed up to 65,536 words: a drive that reports more (or none) is
  // not recorded from.
  static constexpr int64_t Drive_Memory_Words = 65536;

  T_Osc_Buffer() { Init(); }

  // Init_Osc_Buffer: 10000 words, all zero, not started.
  void Init();
  // Free_Osc_Buffer: no words.
  void Free();
  // Set_Osc_Buffer_Length: n words (a negative n counts as 0), all zero; the
  // ring state ends with the words (a start follows). More than Max_Words,
  // or words that can not be allocated, are refused: false with a message in
  // *error, and the buffer holds its words and ring state as they were.
  bool Set_Length(int64_t words, QString* error = nullptr);
  // Whether a drive's memory size (fixed register 0) can be recorded from:
  // 1 to Drive_Memory_Words words; false with a message in *error otherwise.
  static bool Drive_Memory_Usable(int64_t words, QString* error = nullptr);
  int64_t Length() const { return static_cast<int64_t>(words_.size()); }

  // Start_Osc_Buffer(received, start, L, M, Q, W): checks the ring state
  // against the buffer; false with a message in *error (nothing changed) when
  // it does not fit. T := min(received, L), the received count read as an
  // unsigned 32-bit counter; Q is kept within 10..100.
  bool Start(int64_t received, int64_t start, int64_t ring_length, int mode, int window_percent,
             int64_t words_per_sample, QString* error = nullptr);
  bool Started() const { return st_.L > 0; }

  // Read_Osc_Samples(c): fetches the samples written since the previous
  // counter with at most two reads (split at the ring's end). A jump of more
  // than L sets the overflow and fetches the newest (c - previous) mod L
  // samples (L for an exact multiple); a counter below the previous one sets
  // the overflow and fetches nothing; an unchanged counter does nothing. The
  // state advances whether the reads succeed or not (a failed read has been
  // reported by the reader).
  void Read_Samples(int32_t counter, const T_Osc_Mem_Read& read);
  // Next_Osc_Sample: the word offset R x W of the next sample; true (and one
  // step on) while samples are unread.
  bool Next_Sample(int64_t& offset);
  // Rewind_Osc_Buffer: every held sample (the window in continual mode)
  // unread again, from S on.
  void Rewind();

  // Get_Osc_Buffer_Word / Set_Osc_Buffer_Word (outside the buffer: 0 / nothing).
  int32_t Word(int64_t index) const;
  void Set_Word(int64_t index, int32_t value);
  const int32_t* Data() const { return words_.data(); }
  int32_t* Data() { return words_.data(); }

  int64_t Samples_Total() const { return st_.T; }                 // Osc_Samples_Total
  int64_t Samples_Last_Read() const { return st_.Last_Read; }     // Osc_Samples_Last_Read
  int64_t Continual_Window_Samples() const { return st_.P; }      // Osc_Continual_Window_Samples
  bool Continual_Window_Filled() const { return st_.T >= st_.P; } // Osc_Continual_Window_Filled
  bool No_Overflow() const { return !st_.Overflow; }              // Osc_Buffer_No_Overflow
  void Clear_Overflow() { st_.Overflow = false; }                 // Clear_Osc_Buffer_Overflow

  const T_Osc_Ring_State& State() const { return st_; }
  // Puts a state back as it was (tests, and replays of a state taken with
  // State()); a state whose ring does not fit the buffer reads and hands out
  // nothing.
  void Restore_State(const T_Osc_Ring_State& state) { st_ = state; }

  // P of a ring: Q x L / 100 to the nearest integer, an exact half to the
  // even neighbour, at least 1.
  static int64_t Window_Samples(int64_t ring_length, int window_percent);

 private:
  std::vector<int32_t> words_;
  T_Osc_Ring_State st_;
};

// The program's buffer.
T_Osc_Buffer& Osc_Buffer();

// The operations on the program's buffer; Read_Osc_Samples reads through
// Read_Mem_Array.
void Init_Osc_Buffer();
void Free_Osc_Buffer();
bool Set_Osc_Buffer_Length(int64_t words, QString* error = nullptr);
bool Start_Osc_Buffer(int64_t received, int64_t start, int64_t ring_length, int mode, int window_percent,
                      int64_t words_per_sample, QString* error = nullptr);
void Read_Osc_Samples(int32_t counter);
bool Next_Osc_Sample(int64_t& offset);
void Rewind_Osc_Buffer();
int32_t Get_Osc_Buffer_Word(int64_t index);
void Set_Osc_Buffer_Word(int64_t index, int32_t value);
int64_t Osc_Samples_Total();
int64_t Osc_Samples_Last_Read();
int64_t Osc_Continual_Window_Samples();
bool Osc_Continual_Window_Filled();
bool Osc_Buffer_No_Overflow();
void Clear_Osc_Buffer_Overflow();
