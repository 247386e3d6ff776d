/*
 * Derives a 32-byte key by PBKDF2 with HMAC-SHA256, built on a small streaming SHA-256 whose block
 * function is chosen once per call. It uses the SHA extensions when the processor has them and the
 * caller asks for the fastest engine, and the portable rounds otherwise. The HMAC key becomes two
 * hashers that have already absorbed the inner and outer pads, and the first U goes through them
 * by ordinary Add and Finish calls. Every later U skips the streaming code: its 32-byte message is
 * laid out once as a fully padded block of words, and each iteration runs just two compressions
 * from copies of the two pad states.
 */
#include "Pbkdf2_Sha256.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
// Only x86-64 builds with GCC or Clang compile the SHA-extension path; in other builds Pick
// returns the portable function.
#define KRV_SHA_NI 1
#endif

namespace {

constexpr uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t Initial_State[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// One block of 16 big-endian words (already as numbers) into the state.
using TCompress = void (*)(uint32_t state[8], const uint32_t w[16]);

inline uint32_t Ror(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Expands the 16 words to 64 and runs the rounds on local copies, then adds them into state; the
// caller already passes numbers, so no byte order is handled here.
void Compress_Portable(uint32_t state[8], const uint32_t block[16]) {
  uint32_t w[64];
  std::memcpy(w, block, sizeof(uint32_t) * 16);
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = Ror(w[i - 15], 7) ^ Ror(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = Ror(w[i - 2], 17) ^ Ror(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t t1 = h + (Ror(e, 6) ^ Ror(e, 11) ^ Ror(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
    const uint32_t t2 = (Ror(a, 2) ^ Ror(a, 13) ^ Ror(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

#ifdef KRV_SHA_NI
// The same with the SHA extensions: four rounds per step, the message
// schedule in four registers of four words each.
__attribute__((target("sha,sse4.1"))) void Compress_Sha_Ni(uint32_t state[8], const uint32_t block[16]) {
  // The state lies in memory as A..H, but the round instructions take the two halves as ABEF and
  // CDGH; these shuffles build that layout, and the shuffles after the rounds undo it before
  // storing.
  __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
  __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
  tmp = _mm_shuffle_epi32(tmp, 0xB1);
  state1 = _mm_shuffle_epi32(state1, 0x1B);
  __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);  // ABEF
  state1 = _mm_blend_epi16(state1, tmp, 0xF0);      // CDGH
  const __m128i abef = state0;
  const __m128i cdgh = state1;
  __m128i msg[4];
  for (int i = 0; i < 4; ++i) msg[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&block[4 * i]));
#pragma GCC unroll 16
  // Each step does four rounds as two double-round instructions, the second taking the upper two
  // words of wk; msg[r & 3] holds words 4r..4r+3.
  for (int r = 0; r < 16; ++r) {
    __m128i wk = _mm_add_epi32(msg[r & 3], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&K[4 * r])));
    state1 = _mm_sha256rnds2_epu32(state1, state0, wk);
    wk = _mm_shuffle_epi32(wk, 0x0E);
    state0 = _mm_sha256rnds2_epu32(state0, state1, wk);
    // Steps 12 to 15 consume words 48..63, which step 11 has already produced, so the schedule
    // stops there.
    if (r < 12) {  // words 4r+16 .. 4r+19 replace words 4r .. 4r+3
      __m128i next = _mm_sha256msg1_epu32(msg[r & 3], msg[(r + 1) & 3]);
      next = _mm_add_epi32(next, _mm_alignr_epi8(msg[(r + 3) & 3], msg[(r + 2) & 3], 4));
      msg[r & 3] = _mm_sha256msg2_epu32(next, msg[(r + 3) & 3]);
    }
  }
  state0 = _mm_add_epi32(state0, abef);
  state1 = _mm_add_epi32(state1, cdgh);
  tmp = _mm_shuffle_epi32(state0, 0x1B);
  state1 = _mm_shuffle_epi32(state1, 0xB1);
  state0 = _mm_blend_epi16(tmp, state1, 0xF0);
  state1 = _mm_alignr_epi8(state1, tmp, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), state0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), state1);
}
#endif

TCompress Pick(TSha256_Engine engine) {
#ifdef KRV_SHA_NI
  // Probed once on the first call, as a function-local static; SSE4.1 is required next to SHA
  // because the fast function is compiled for both.
  static const bool sha_ni = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1)) return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_SHA) != 0;
  }();
  if (engine == TSha256_Engine::Fastest && sha_ni) return Compress_Sha_Ni;
#else
  (void)engine;
#endif
  return Compress_Portable;
}

// A running SHA-256 over bytes.
struct TSha256 {
  uint32_t h[8];
  uint8_t buffer[64];
  size_t used = 0;
  uint64_t length = 0;
  TCompress compress;

  explicit TSha256(TCompress c) : compress(c) { std::memcpy(h, Initial_State, sizeof h); }
  void Block(const uint8_t* p) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
      w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3];
    compress(h, w);
  }
  // Counts every byte for the length field and compresses whenever the 64-byte buffer fills, so
  // the result does not depend on how the data is split across calls.
  void Add(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    length += n;
    while (n > 0) {
      const size_t take = std::min(n, sizeof buffer - used);
      std::memcpy(buffer + used, p, take);
      used += take;
      p += take;
      n -= take;
      if (used == sizeof buffer) {
        Block(buffer);
        used = 0;
      }
    }
  }
  // Pads with 0x80, zeros up to byte 56 of a block and the bit length big-endian. For example,
  // after 96 bytes the buffer holds 32, the 0x80 makes 33, zeros fill to 56 and the length
  // completes the block. With more than 55 bytes buffered, the zeros run through one extra block.
  // Nothing is reset, so an object is finished only once.
  void Finish(uint8_t out[32]) {
    const uint64_t bits = length * 8;
    const uint8_t one = 0x80, zero = 0;
    Add(&one, 1);
    while (used != 56) Add(&zero, 1);
    uint8_t tail[8];
    for (int i = 0; i < 8; ++i) tail[i] = uint8_t(bits >> (56 - 8 * i));
    Add(tail, 8);
    for (int i = 0; i < 8; ++i)
      for (int b = 0; b < 4; ++b) out[4 * i + b] = uint8_t(h[i] >> (24 - 8 * b));
  }
};

}  // namespace

QByteArray Pbkdf2_Hmac_Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                              TSha256_Engine engine) {
  const TCompress compress = Pick(engine);
  // The HMAC key as one block: a longer password is hashed first.
  uint8_t key[64] = {};
  // A password of exactly 64 bytes is used as it is; a shorter one is zero-filled by the
  // initializer.
  if (password.size() > 64) {
    TSha256 k(compress);
    k.Add(password.constData(), size_t(password.size()));
    k.Finish(key);
  } else {
    std::memcpy(key, password.constData(), size_t(password.size()));
  }
  uint8_t pad[64];
  // Each hasher absorbs exactly one block here, so afterwards its h is the pad state and its
  // buffer is empty, which the loop below relies on.
  TSha256 inner(compress), outer(compress);
  for (int i = 0; i < 64; ++i) pad[i] = key[i] ^ 0x36;
  inner.Add(pad, 64);
  for (int i = 0; i < 64; ++i) pad[i] = key[i] ^ 0x5c;
  outer.Add(pad, 64);

  // U1 = HMAC(password, salt || 00000001).
  uint8_t u[32];
  {
    // Works on copies so that inner and outer stay at their pad states for the later iterations.
    TSha256 in = inner, out = outer;
    const uint8_t index[4] = {0, 0, 0, 1};
    in.Add(salt.constData(), size_t(salt.size()));
    in.Add(index, 4);
    in.Finish(u);
    out.Add(u, 32);
    out.Finish(u);
  }
  // Every further U hashes one 32-byte message: one padded block behind each
  // of the two key states, kept as words from here on.
  uint32_t block[16] = {};
  for (int i = 0; i < 8; ++i)
    block[i] = uint32_t(u[4 * i]) << 24 | uint32_t(u[4 * i + 1]) << 16 | uint32_t(u[4 * i + 2]) << 8 | u[4 * i + 3];
  block[8] = 0x80000000u;
  // The inner and the outer message are both 96 bytes (a 64-byte pad plus 32 bytes), so one length
  // of 768 bits fits both.
  block[15] = (64 + 32) * 8;
  uint32_t t[8];
  // t starts as U1 and gathers every further U by XOR; with iterations of 1 or less the loop never
  // runs and t stays U1.
  std::memcpy(t, block, sizeof t);
  for (int n = 1; n < iterations; ++n) {
    uint32_t s[8];
    std::memcpy(s, inner.h, sizeof s);
    compress(s, block);
    // The inner hash becomes the outer message in the same block words; the padding words 8 to 15
    // are never touched.
    std::memcpy(block, s, sizeof s);
    std::memcpy(s, outer.h, sizeof s);
    compress(s, block);
    // The outer hash is the new U and also the message of the next iteration.
    std::memcpy(block, s, sizeof s);
    for (int i = 0; i < 8; ++i) t[i] ^= s[i];
  }
  // Turns the words back into big-endian bytes, as Finish writes them.
  QByteArray result(32, Qt::Uninitialized);
  for (int i = 0; i < 8; ++i)
    for (int b = 0; b < 4; ++b) result[4 * i + b] = char(uint8_t(t[i] >> (24 - 8 * b)));
  return result;
}
