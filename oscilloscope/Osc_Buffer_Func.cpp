// The oscilloscope's sample ring buffer.
#include "Osc_Buffer_Func.h"

#include <algorithm>
#include <new>

#include "Comm_Funkce.h"

// Keeps a vector of 32-bit words that mirrors the drive's oscilloscope memory, together with a
// ring state that tracks where the unread samples lie. Set_Length sizes and zeroes the words and
// clears the state. Start validates and installs a ring, and Read_Samples fetches new samples
// through the reader while advancing R, U, T and S. Next_Sample then hands out sample offsets one
// at a time, and Rewind replays the held record. The reading and handing-out steps first recheck
// that L x W fits the words, so a restored state that does not fit yields nothing.
void T_Osc_Buffer::Init() {
  words_.assign(Initial_Words, 0);
  st_ = T_Osc_Ring_State{};
}

void T_Osc_Buffer::Free() {
  words_.clear();
  words_.shrink_to_fit();
  st_ = T_Osc_Ring_State{};
}

namespace {

bool Refuse(QString* error, const QString& why) {
  if (error) *error = QStringLiteral("Oscilloscope record not usable: ") + why + QLatin1Char('.');
  return false;
}

}  // namespace

bool T_Osc_Buffer::Set_Length(int64_t words, QString* error) {
  if (words > Max_Words)
    return Refuse(error, QStringLiteral("a memory of %1 words (at most %2 allowed)").arg(words).arg(Max_Words));
  // A negative count becomes 0: -5 gives an empty buffer.
  const size_t n = static_cast<size_t>(std::max<int64_t>(0, words));
  if (n != words_.size()) {
    try {
      // A resize that fails leaves the words as they were.
      words_.resize(n);
    } catch (const std::bad_alloc&) {
      return Refuse(error, QStringLiteral("a memory of %1 words can not be allocated").arg(words));
    }
  }
  // The words are zeroed even when the size is unchanged, so reusing the same length still clears
  // the old record.
  std::fill(words_.begin(), words_.end(), 0);
  st_ = T_Osc_Ring_State{};  // the zeroed words hold no record
  return true;
}

bool T_Osc_Buffer::Drive_Memory_Usable(int64_t words, QString* error) {
  if (words >= 1 && words <= Drive_Memory_Words) return true;
  return Refuse(error, QStringLiteral("a memory of %1 words (1 to %2 allowed)").arg(words).arg(Drive_Memory_Words));
}

int64_t T_Osc_Buffer::Window_Samples(int64_t ring_length, int window_percent) {
  const int64_t product = int64_t(window_percent) * ring_length;
  int64_t q = product / 100;
  const int64_t r = product % 100;
  // Rounding is half to even. For L=3, Q=50 the product is 150, giving q=1 and r=50; q is odd, so
  // the result is 2. For L=5, Q=50 the product is 250, giving q=2, which is even and stays 2.
  if (r > 50 || (r == 50 && (q & 1) != 0)) ++q;
  // The window is at least one sample: L=1, Q=10 gives q=0, raised to 1.
  return std::max<int64_t>(1, q);
}

bool T_Osc_Buffer::Start(int64_t received, int64_t start, int64_t ring_length, int mode, int window_percent,
                         int64_t words_per_sample, QString* error) {
  QString why;
  // W and L are checked before the fit test, so its product only sees 1 <= W <= 16 and L >= 1.
  if (words_per_sample < 1 || words_per_sample > Max_Words_Per_Sample)
    why = QStringLiteral("%1 words per sample (1 to 16 allowed)").arg(words_per_sample);
  else if (ring_length < 1)
    why = QStringLiteral("a ring of %1 samples").arg(ring_length);
  else if (ring_length * words_per_sample > Length())
    why = QStringLiteral("a ring of %1 samples of %2 words in a memory of %3 words")
              .arg(ring_length)
              .arg(words_per_sample)
              .arg(Length());
  else if (start < 0 || start >= ring_length)
    why = QStringLiteral("a start index %1 outside the ring of %2 samples").arg(start).arg(ring_length);
  else if (mode != 0 && mode != 1)
    why = QStringLiteral("record mode %1").arg(mode);
  if (!why.isEmpty()) return Refuse(error, why);
  T_Osc_Ring_State s;
  s.L = ring_length;
  s.W = words_per_sample;
  s.M = mode;
  s.Q = std::clamp(window_percent, 10, 100);
  s.P = Window_Samples(s.L, s.Q);
  // Only the low 32 bits count, read as unsigned: -1 becomes 4294967295 and is then capped at L.
  s.T = std::min<int64_t>(int64_t(uint32_t(received)), s.L);
  s.S = start;
  // Reading starts at the record's start with U=0 and Prev_Counter=0, so the first Read_Samples
  // counts every sample since a counter of zero.
  s.R = start;
  st_ = s;
  return true;
}

void T_Osc_Buffer::Read_Samples(int32_t counter, const T_Osc_Mem_Read& read) {
  T_Osc_Ring_State& s = st_;
  if (!Started() || s.L * s.W > Length()) return;
  // New samples since the previous counter; the 32-bit counter wraps.
  const int64_t delta = int32_t(uint32_t(counter) - uint32_t(s.Prev_Counter));
  if (delta == 0) return;
  if (delta < 0) {
    s.Overflow = true;
    s.Prev_Counter = counter;
    return;
  }
  if (delta > s.L) s.Overflow = true;
  int64_t d = delta % s.L;
  // An exact multiple of L means the whole ring is new. For L=100, delta=250 gives d=50 and sets
  // the overflow, while delta=200 gives d=100.
  if (d == 0) d = s.L;
  // New samples begin right after the unread ones. With R=90, U=5, L=100, start is 95; d=10 then
  // wraps 5, so 5 samples are read at 95 and 5 at index 0.
  const int64_t start = (s.R + s.U) % s.L;
  const int64_t wrapped = start + d > s.L ? start + d - s.L : 0;
  const int64_t first = d - wrapped;
  if (read) {
    if (first > 0)
      read(reinterpret_cast<uint32_t*>(words_.data() + start * s.W), uint32_t(start * s.W), uint32_t(first * s.W));
    if (wrapped > 0) read(reinterpret_cast<uint32_t*>(words_.data()), 0, uint32_t(wrapped * s.W));
  }
  // In continual mode only the newest P samples of a burst are handed out; single mode hands out
  // all d.
  s.Last_Read = (s.M == 1 && d > s.P) ? s.P : d;
  // R moves past the samples left unread before and past the dropped part of the burst, so only
  // the Last_Read newest samples stay unread. With R=95, U=5, d=10 in single mode, R becomes 0 and
  // U becomes 10.
  s.R = (s.R + s.U + d - s.Last_Read) % s.L;
  s.U = s.Last_Read;
  s.T = std::min(s.T + d, s.L);
  if (s.M == 1 && s.T >= s.P) {
    // Once the window is full, the held record starts P samples before the end of the unread span,
    // wrapped into 0..L-1.
    s.S = s.R + s.U - s.P;
    if (s.S < 0) s.S += s.L;
  }
  s.Prev_Counter = counter;
}

bool T_Osc_Buffer::Next_Sample(int64_t& offset) {
  offset = st_.R * st_.W;
  // offset is set even when false is returned, to where the next sample would lie.
  if (st_.U <= 0 || !Started() || st_.L * st_.W > Length()) return false;
  st_.R = (st_.R + 1) % st_.L;
  --st_.U;
  return true;
}

void T_Osc_Buffer::Rewind() {
  st_.R = st_.S;
  // In continual mode with a full window, only the P window samples are replayed; otherwise all T
  // received samples are replayed from S.
  st_.U = (st_.M == 1 && st_.T >= st_.P) ? st_.P : st_.T;
}

int32_t T_Osc_Buffer::Word(int64_t index) const {
  return index >= 0 && index < Length() ? words_[size_t(index)] : 0;
}

void T_Osc_Buffer::Set_Word(int64_t index, int32_t value) {
  if (index >= 0 && index < Length()) words_[size_t(index)] = value;
}

// ---- The program's buffer ------------------------------------------------------

T_Osc_Buffer& Osc_Buffer() {
  // A function-local static is built on first use with 10000 zeroed words and no ring.
  static T_Osc_Buffer buffer;
  return buffer;
}

void Init_Osc_Buffer() { Osc_Buffer().Init(); }
void Free_Osc_Buffer() { Osc_Buffer().Free(); }
bool Set_Osc_Buffer_Length(int64_t words, QString* error) { return Osc_Buffer().Set_Length(words, error); }
bool Start_Osc_Buffer(int64_t received, int64_t start, int64_t ring_length, int mode, int window_percent,
                      int64_t words_per_sample, QString* error) {
  return Osc_Buffer().Start(received, start, ring_length, mode, window_percent, words_per_sample, error);
}
void Read_Osc_Samples(int32_t counter) { Osc_Buffer().Read_Samples(counter, Read_Mem_Array); }
bool Next_Osc_Sample(int64_t& offset) { return Osc_Buffer().Next_Sample(offset); }
void Rewind_Osc_Buffer() { Osc_Buffer().Rewind(); }
int32_t Get_Osc_Buffer_Word(int64_t index) { return Osc_Buffer().Word(index); }
void Set_Osc_Buffer_Word(int64_t index, int32_t value) { Osc_Buffer().Set_Word(index, value); }
int64_t Osc_Samples_Total() { return Osc_Buffer().Samples_Total(); }
int64_t Osc_Samples_Last_Read() { return Osc_Buffer().Samples_Last_Read(); }
int64_t Osc_Continual_Window_Samples() { return Osc_Buffer().Continual_Window_Samples(); }
bool Osc_Continual_Window_Filled() { return Osc_Buffer().Continual_Window_Filled(); }
bool Osc_Buffer_No_Overflow() { return Osc_Buffer().No_Overflow(); }
void Clear_Osc_Buffer_Overflow() { Osc_Buffer().Clear_Overflow(); }
