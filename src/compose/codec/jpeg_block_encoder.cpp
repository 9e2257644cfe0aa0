// SPDX-License-Identifier: MIT
#include "compose/codec/jpeg_block_encoder.h"

#include "compose/codec/jpeg_write_setup.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ORNALUME_BLOCK_AVX2 1
#define ORNALUME_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define ORNALUME_BLOCK_AVX2 0
#endif

// libjpeg's builder of an optimal Huffman table from symbol counts: exported by the library
// (its progressive encoder calls it from another file) though only its internal header declares it.
extern "C" void jpeg_gen_optimal_table(j_compress_ptr cinfo, JHUFF_TBL* htbl, long freq[]);

namespace ornalume {

namespace {

// The forward path below reproduces libjpeg-turbo's own for our settings to the bit (its SIMD
// paths give the same numbers as its C code): fixed-point YCbCr with 16 fraction bits, 2 x 2
// chroma averaging with an alternating 1, 2 bias, the accurate integer DCT (13 constant bits, 2
// extra bits between the passes) and division by reciprocal. Blocks made here go through the
// library's transcoder, so the file is the one its compressor writes from rows.

constexpr int kScaleBits = 16;
constexpr int32_t Fix16(double v) {
  return static_cast<int32_t>(v * (1 << kScaleBits) + 0.5);
}
constexpr int32_t kYr = Fix16(0.29900), kYg = Fix16(0.58700), kYb = Fix16(0.11400);
constexpr int32_t kCbR = Fix16(0.16874), kCbG = Fix16(0.33126), kHalf16 = Fix16(0.5);
constexpr int32_t kCrG = Fix16(0.41869), kCrB = Fix16(0.08131);
constexpr int32_t kYRound = 1 << (kScaleBits - 1);
// Chroma is centred on 128 and rounds by one less than a half, so that it never reaches 256.
constexpr int32_t kCRound = (128 << kScaleBits) + (1 << (kScaleBits - 1)) - 1;

constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;
constexpr int32_t k0_298631336 = 2446, k0_390180644 = 3196, k0_541196100 = 4433, k0_765366865 = 6270,
                  k0_899976223 = 7373, k1_175875602 = 9633, k1_501321110 = 12299, k1_847759065 = 15137,
                  k1_961570560 = 16069, k2_053119869 = 16819, k2_562915447 = 20995, k3_072711026 = 25172;

// One 8-point DCT over d0..d7, for a plain int (one row or column) or a vector of them (one per
// lane). The first pass keeps kPass1Bits more bits; the second takes them off again.
template <bool kFirst, class V>
[[gnu::always_inline]] inline void Dct8(V& d0, V& d1, V& d2, V& d3, V& d4, V& d5, V& d6, V& d7) {
  constexpr int kOddShift = kFirst ? kConstBits - kPass1Bits : kConstBits + kPass1Bits;
  constexpr int32_t kOddRound = int32_t{1} << (kOddShift - 1);
  const V s07 = d0 + d7, s16 = d1 + d6, s25 = d2 + d5, s34 = d3 + d4;
  V o0 = d3 - d4, o1 = d2 - d5, o2 = d1 - d6, o3 = d0 - d7;
  const V e0 = s07 + s34, e3 = s07 - s34, e1 = s16 + s25, e2 = s16 - s25;
  if constexpr (kFirst) {
    d0 = (e0 + e1) * (1 << kPass1Bits);
    d4 = (e0 - e1) * (1 << kPass1Bits);
  } else {
    constexpr int32_t kRound = 1 << (kPass1Bits - 1);
    d0 = (e0 + e1 + kRound) >> kPass1Bits;
    d4 = (e0 - e1 + kRound) >> kPass1Bits;
  }
  const V rot = (e2 + e3) * k0_541196100;
  d2 = (rot + e3 * k0_765366865 + kOddRound) >> kOddShift;
  d6 = (rot - e2 * k1_847759065 + kOddRound) >> kOddShift;

  const V z1 = (o0 + o3) * -k0_899976223;
  const V z2 = (o1 + o2) * -k2_562915447;
  const V z5 = (o0 + o2 + o1 + o3) * k1_175875602;
  const V z3 = (o0 + o2) * -k1_961570560 + z5;
  const V z4 = (o1 + o3) * -k0_390180644 + z5;
  o0 = o0 * k0_298631336;
  o1 = o1 * k2_053119869;
  o2 = o2 * k3_072711026;
  o3 = o3 * k1_501321110;
  d7 = (o0 + z1 + z3 + kOddRound) >> kOddShift;
  d5 = (o1 + z2 + z4 + kOddRound) >> kOddShift;
  d3 = (o2 + z2 + z3 + kOddRound) >> kOddShift;
  d1 = (o3 + z1 + z4 + kOddRound) >> kOddShift;
}

// libjpeg-turbo divides a coefficient by divisor = 8 x quantiser through a 16-bit reciprocal:
// q = ((|x| + correction) * reciprocal) >> shift. For every quantiser and every |x| up to 16384
// (beyond what an 8-bit block's DCT gives) that is the rounded quotient, but it takes a multiply
// where a vector has no divide, so it is taken as it is.
struct Divisors {
  int32_t reciprocal[64];
  int32_t correction[64];
  int32_t shift[64];
};

void MakeDivisors(const JQUANT_TBL& table, Divisors& d) {
  for (int i = 0; i < 64; ++i) {
    const uint32_t divisor = static_cast<uint32_t>(table.quantval[i]) << 3;
    int shift = 16 + std::bit_width(divisor) - 1;
    uint32_t reciprocal = (uint32_t{1} << shift) / divisor;
    const uint32_t remainder = (uint32_t{1} << shift) % divisor;
    uint32_t correction = divisor / 2;
    if (remainder == 0) {  // a power of two
      reciprocal >>= 1;
      --shift;
    } else if (remainder <= divisor / 2) {
      ++correction;
    } else {
      ++reciprocal;
    }
    d.reciprocal[i] = static_cast<int32_t>(reciprocal);
    d.correction[i] = static_cast<int32_t>(correction);
    d.shift[i] = shift;
  }
}

JCOEF Quantise(int32_t x, const Divisors& d, int i) {
  const int32_t sign = x >> 31;
  const auto magnitude = static_cast<uint32_t>((x ^ sign) - sign);
  const uint32_t q =
      ((magnitude + static_cast<uint32_t>(d.correction[i])) * static_cast<uint32_t>(d.reciprocal[i])) >>
      d.shift[i];
  return static_cast<JCOEF>((static_cast<int32_t>(q) ^ sign) - sign);
}

// One MCU: 16 rows of 16 BGR pixels (the picture's edge already repeated into them), of which
// chroma rows [0, chromaRows) are made from their own pixel rows and the rest repeat the last of
// those, as libjpeg pads a picture's bottom. A null luma block lies past the picture's edge: the
// transcoder makes it.
struct McuJob {
  const uint8_t* rows[16];
  int chroma_rows;
  JCOEF* luma[4];
  JCOEF* cb;
  JCOEF* cr;
  // Out: per block (luma 0-3, Cb, Cr), bit i set where coefficient i (natural order) is not 0.
  uint64_t nonzero[6];
};

struct Tables {
  Divisors luma;
  Divisors chroma;
};

uint64_t ForwardBlockPlain(int32_t* data, const Divisors& d, JCOEF* out) {
  for (int r = 0; r < 8; ++r) {
    int32_t* p = data + 8 * r;
    Dct8<true>(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
  }
  for (int c = 0; c < 8; ++c) {
    int32_t* p = data + c;
    Dct8<false>(p[0], p[8], p[16], p[24], p[32], p[40], p[48], p[56]);
  }
  uint64_t nonzero = 0;
  for (int i = 0; i < 64; ++i) {
    out[i] = Quantise(data[i], d, i);
    nonzero |= uint64_t{out[i] != 0} << i;
  }
  return nonzero;
}

void ForwardMcuPlain(McuJob& job, const Tables& tables) {
  int32_t y[16][16];
  int32_t cb[16][16];
  int32_t cr[16][16];
  for (int r = 0; r < 16; ++r) {
    const uint8_t* p = job.rows[r];
    for (int c = 0; c < 16; ++c, p += 3) {
      const int32_t b = p[0], g = p[1], red = p[2];
      y[r][c] = (kYr * red + kYg * g + kYb * b + kYRound) >> kScaleBits;
      cb[r][c] = (-kCbR * red - kCbG * g + kHalf16 * b + kCRound) >> kScaleBits;
      cr[r][c] = (kHalf16 * red - kCrG * g - kCrB * b + kCRound) >> kScaleBits;
    }
  }
  int32_t block[64];
  for (int k = 0; k < 4; ++k) {
    if (job.luma[k] == nullptr)
      continue;
    const int top = 8 * (k >> 1), left = 8 * (k & 1);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        block[8 * r + c] = y[top + r][left + c] - 128;
    job.nonzero[k] = ForwardBlockPlain(block, tables.luma, job.luma[k]);
  }
  const int32_t(*planes[2])[16] = {cb, cr};
  JCOEF* outs[2] = {job.cb, job.cr};
  for (int k = 0; k < 2; ++k) {
    const int32_t(*plane)[16] = planes[k];
    for (int r = 0; r < 8; ++r) {
      const int from = 2 * std::min(r, job.chroma_rows - 1);
      for (int c = 0; c < 8; ++c) {
        const int32_t sum = plane[from][2 * c] + plane[from][2 * c + 1] + plane[from + 1][2 * c] +
                            plane[from + 1][2 * c + 1] + 1 + (c & 1);
        block[8 * r + c] = (sum >> 2) - 128;
      }
    }
    job.nonzero[4 + k] = ForwardBlockPlain(block, tables.chroma, outs[k]);
  }
}

#if ORNALUME_BLOCK_AVX2

typedef int32_t V8 __attribute__((vector_size(32)));
typedef int16_t V8s __attribute__((vector_size(16)));

#define ORNALUME_VECTOR_INLINE __attribute__((always_inline, target("avx2"))) inline

ORNALUME_VECTOR_INLINE void Transpose(V8* m) {
  const V8 t0 = __builtin_shufflevector(m[0], m[1], 0, 8, 1, 9, 4, 12, 5, 13);
  const V8 t1 = __builtin_shufflevector(m[0], m[1], 2, 10, 3, 11, 6, 14, 7, 15);
  const V8 t2 = __builtin_shufflevector(m[2], m[3], 0, 8, 1, 9, 4, 12, 5, 13);
  const V8 t3 = __builtin_shufflevector(m[2], m[3], 2, 10, 3, 11, 6, 14, 7, 15);
  const V8 t4 = __builtin_shufflevector(m[4], m[5], 0, 8, 1, 9, 4, 12, 5, 13);
  const V8 t5 = __builtin_shufflevector(m[4], m[5], 2, 10, 3, 11, 6, 14, 7, 15);
  const V8 t6 = __builtin_shufflevector(m[6], m[7], 0, 8, 1, 9, 4, 12, 5, 13);
  const V8 t7 = __builtin_shufflevector(m[6], m[7], 2, 10, 3, 11, 6, 14, 7, 15);
  const V8 u0 = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
  const V8 u1 = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
  const V8 u2 = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
  const V8 u3 = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
  const V8 u4 = __builtin_shufflevector(t4, t6, 0, 1, 8, 9, 4, 5, 12, 13);
  const V8 u5 = __builtin_shufflevector(t4, t6, 2, 3, 10, 11, 6, 7, 14, 15);
  const V8 u6 = __builtin_shufflevector(t5, t7, 0, 1, 8, 9, 4, 5, 12, 13);
  const V8 u7 = __builtin_shufflevector(t5, t7, 2, 3, 10, 11, 6, 7, 14, 15);
  m[0] = __builtin_shufflevector(u0, u4, 0, 1, 2, 3, 8, 9, 10, 11);
  m[4] = __builtin_shufflevector(u0, u4, 4, 5, 6, 7, 12, 13, 14, 15);
  m[1] = __builtin_shufflevector(u1, u5, 0, 1, 2, 3, 8, 9, 10, 11);
  m[5] = __builtin_shufflevector(u1, u5, 4, 5, 6, 7, 12, 13, 14, 15);
  m[2] = __builtin_shufflevector(u2, u6, 0, 1, 2, 3, 8, 9, 10, 11);
  m[6] = __builtin_shufflevector(u2, u6, 4, 5, 6, 7, 12, 13, 14, 15);
  m[3] = __builtin_shufflevector(u3, u7, 0, 1, 2, 3, 8, 9, 10, 11);
  m[7] = __builtin_shufflevector(u3, u7, 4, 5, 6, 7, 12, 13, 14, 15);
}

// m holds the block's rows, one per vector, already centred on 0; out gets its coefficients.
ORNALUME_VECTOR_INLINE uint64_t ForwardBlockAvx2(V8* m, const Divisors& d, JCOEF* out) {
  Transpose(m);  // a vector per column: the first pass runs along the rows, lane by lane
  Dct8<true>(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7]);
  Transpose(m);
  Dct8<false>(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7]);
  uint64_t nonzero = 0;
  for (int r = 0; r < 8; ++r) {
    V8 reciprocal, correction, shift;
    std::memcpy(&reciprocal, d.reciprocal + 8 * r, sizeof reciprocal);
    std::memcpy(&correction, d.correction + 8 * r, sizeof correction);
    std::memcpy(&shift, d.shift + 8 * r, sizeof shift);
    const V8 sign = m[r] >> 31;
    const V8 magnitude = (m[r] ^ sign) - sign;
    const V8 q = ((magnitude + correction) * reciprocal) >> shift;
    const V8s coefficients = __builtin_convertvector((q ^ sign) - sign, V8s);
    std::memcpy(out + 8 * r, &coefficients, sizeof coefficients);
    nonzero |= static_cast<uint64_t>(_mm256_movemask_ps((__m256)(q != 0))) << (8 * r);
  }
  return nonzero;
}

// Byte shuffles that pick one channel of 16 BGR pixels out of each of the row's three 16-byte
// pieces, into the places they take among the channel's 16 bytes (-1 leaves a place empty).
struct ChannelMasks {
  alignas(16) int8_t mask[3][3][16];  // [channel][piece][place]
};
constexpr ChannelMasks MakeChannelMasks() {
  ChannelMasks m{};
  for (int channel = 0; channel < 3; ++channel)
    for (int piece = 0; piece < 3; ++piece)
      for (int place = 0; place < 16; ++place) {
        const int from = 3 * place + channel - 16 * piece;
        m.mask[channel][piece][place] = static_cast<int8_t>(from >= 0 && from < 16 ? from : -1);
      }
  return m;
}
constexpr ChannelMasks kChannelMasks = MakeChannelMasks();

// Sixteen BGR pixels as two vectors per channel.
ORNALUME_VECTOR_INLINE void LoadBgr16(const uint8_t* p, V8 (&channels)[3][2]) {
  const __m128i pieces[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32))};
  for (int c = 0; c < 3; ++c) {
    __m128i bytes = _mm_setzero_si128();
    for (int piece = 0; piece < 3; ++piece)
      bytes =
          _mm_or_si128(bytes, _mm_shuffle_epi8(pieces[piece], _mm_load_si128(reinterpret_cast<const __m128i*>(
                                                                  kChannelMasks.mask[c][piece]))));
    channels[c][0] = (V8)_mm256_cvtepu8_epi32(bytes);
    channels[c][1] = (V8)_mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8));
  }
}

ORNALUME_TARGET_AVX2 void ForwardMcuAvx2(McuJob& job, const Tables& tables) {
  V8 y[16][2];
  V8 cb[16][2];
  V8 cr[16][2];
  for (int r = 0; r < 16; ++r) {
    V8 bgr[3][2];
    LoadBgr16(job.rows[r], bgr);
    for (int h = 0; h < 2; ++h) {
      const V8 b = bgr[0][h], g = bgr[1][h], red = bgr[2][h];
      y[r][h] = (red * kYr + g * kYg + b * kYb + kYRound) >> kScaleBits;
      cb[r][h] = (b * kHalf16 - red * kCbR - g * kCbG + kCRound) >> kScaleBits;
      cr[r][h] = (red * kHalf16 - g * kCrG - b * kCrB + kCRound) >> kScaleBits;
    }
  }
  V8 block[8];
  for (int k = 0; k < 4; ++k) {
    if (job.luma[k] == nullptr)
      continue;
    const int top = 8 * (k >> 1), half = k & 1;
    for (int r = 0; r < 8; ++r)
      block[r] = y[top + r][half] - 128;
    job.nonzero[k] = ForwardBlockAvx2(block, tables.luma, job.luma[k]);
  }
  const V8 bias = {1, 2, 1, 2, 1, 2, 1, 2};
  V8(*planes[2])[2] = {cb, cr};
  JCOEF* outs[2] = {job.cb, job.cr};
  for (int k = 0; k < 2; ++k) {
    V8(*plane)[2] = planes[k];
    for (int r = 0; r < 8; ++r) {
      const int from = 2 * std::min(r, job.chroma_rows - 1);
      const V8 lo = plane[from][0] + plane[from + 1][0];
      const V8 hi = plane[from][1] + plane[from + 1][1];
      const V8 even = __builtin_shufflevector(lo, hi, 0, 2, 4, 6, 8, 10, 12, 14);
      const V8 odd = __builtin_shufflevector(lo, hi, 1, 3, 5, 7, 9, 11, 13, 15);
      block[r] = ((even + odd + bias) >> 2) - 128;
    }
    job.nonzero[4 + k] = ForwardBlockAvx2(block, tables.chroma, outs[k]);
  }
}

#endif

// The Huffman statistics of a baseline file, gathered as the blocks are made instead of in a
// pass of libjpeg's over the finished coefficients. The AC symbols of a block depend on that
// block alone; the DC differences need the block before in scan order and are counted at the
// end from the stored DC values. The tables are then built by libjpeg's own function, so they
// are the ones its gathering pass would build.

// Zigzag position k of the file's order holds natural coefficient kNatural[k].
struct ZigzagTables {
  uint8_t natural[64];
  uint64_t bits[8][256];  // a natural row's nonzero bits as bits at their zigzag positions
};
constexpr ZigzagTables MakeZigzagTables() {
  ZigzagTables t{};
  int k = 0;
  for (int s = 0; s < 15; ++s) {
    const int low = std::max(0, s - 7), high = std::min(s, 7);
    for (int i = 0; i <= high - low; ++i) {
      const int row = s % 2 != 0 ? low + i : high - i;
      t.natural[k++] = static_cast<uint8_t>(8 * row + s - row);
    }
  }
  int zigzag[64] = {};
  for (int z = 0; z < 64; ++z)
    zigzag[t.natural[z]] = z;
  for (int row = 0; row < 8; ++row)
    for (int byte = 0; byte < 256; ++byte)
      for (int c = 0; c < 8; ++c)
        if ((byte >> c & 1) != 0)
          t.bits[row][byte] |= uint64_t{1} << zigzag[8 * row + c];
  return t;
}
constexpr ZigzagTables kZigzag = MakeZigzagTables();
static_assert(kZigzag.natural[2] == 8 && kZigzag.natural[3] == 16 && kZigzag.natural[63] == 63);

constexpr int kMaxAcBits = 10;  // an 8-bit picture's AC coefficients take at most 10 bits
constexpr int kMaxDcBits = 11;  // and the difference of two DC values 11

// AC symbol counts per table (0 luma, 1 chroma), as libjpeg counts them.
struct AcCounts {
  int64_t counts[2][256];
  bool out_of_range;  // a coefficient no file can hold: libjpeg's own pass reports it
};

// Adds (or with delta -1 takes back) one block's AC symbols: runs of zeros cut into 16s, a
// size per nonzero coefficient, and an end of block when the block ends in zeros.
void TallyAc(const JCOEF* block, uint64_t nonzero, int64_t delta, int64_t* counts, bool& outOfRange) {
  uint64_t zigzag = 0;
  for (int row = 0; row < 8; ++row)
    zigzag |= kZigzag.bits[row][nonzero >> (8 * row) & 0xFF];
  zigzag &= ~uint64_t{1};  // the DC coefficient is counted on its own
  int last = 0;
  while (zigzag != 0) {
    const int k = std::countr_zero(zigzag);
    zigzag &= zigzag - 1;
    int run = k - last - 1;
    for (; run > 15; run -= 16)
      counts[0xF0] += delta;
    const int v = block[kZigzag.natural[k]];
    const int size = std::bit_width(static_cast<unsigned>(v < 0 ? -v : v));
    outOfRange = outOfRange || size > kMaxAcBits;
    counts[(run << 4) + std::min(size, kMaxAcBits)] += delta;
    last = k;
  }
  if (last < 63)
    counts[0] += delta;
}

uint64_t NonzeroOf(const JCOEF* block) {
  uint64_t nonzero = 0;
  for (int i = 0; i < 64; ++i)
    nonzero |= uint64_t{block[i] != 0} << i;
  return nonzero;
}

// Per MCU, in the encoder's record of them.
constexpr uint8_t kDone = 1;
constexpr uint8_t kHeld = 2;

// MCU indices [left, right) x [top, bottom).
using McuRect = Rect;

bool Empty(const McuRect& r) {
  return r.left >= r.right || r.top >= r.bottom;
}

}  // namespace

struct JpegBlockEncoder::Job {
  jpeg_compress_struct cinfo{};
  jpeg_write::ErrorHandler err{};
  jpeg_write::MemoryDestination dest{};
  bool created = false;
  bool failed = false;
  std::string failure;  // our own reason, when libjpeg gave none
  JpegWriteParams params;
  jpeg_write::CarriedSegments carried;
  jvirt_barray_ptr arrays[3] = {};
  JBLOCKARRAY blocks[3] = {};  // every block row of each component, held whole in memory
  Tables tables{};
  bool vector = false;
  int width = 0;
  int height = 0;
  int mcus_x = 0;
  int mcus_y = 0;
  int luma_blocks_x = 0;
  int luma_blocks_y = 0;
  std::vector<uint8_t> state;  // kDone, kHeld per MCU, row by row
  McuRect last{};              // the MCUs wholly in the previous call's area
  bool tally = false;          // baseline: the Huffman statistics are gathered here
  AcCounts taken{};            // of the blocks TakeArea made

  ~Job() {
    if (created)
      jpeg_destroy_compress(&cinfo);
  }
  CodecResult Failure() {
    failed = true;
    return CodecResult::Fail(CodecError::kWriteFailed,
                             std::string("JPEG: ") + (failure.empty() ? err.message : failure));
  }

  // The pixels of MCU (mx, my) into libjpeg's coefficient blocks, their AC symbols into counts
  // when it is given. scratch holds 16 x 48 bytes.
  void Transform(const RasterImage& picture, int mx, int my, uint8_t* scratch, AcCounts* counts) const {
    McuJob job;
    const int x0 = mx * kBlockSide, y0 = my * kBlockSide;
    if (x0 + kBlockSide <= width && y0 + kBlockSide <= height) {
      for (int r = 0; r < kBlockSide; ++r)
        job.rows[r] = picture.Row(y0 + r) + 3 * x0;
    } else {
      // At the right or bottom edge the last pixel and the last row repeat, as libjpeg pads.
      for (int r = 0; r < kBlockSide; ++r) {
        const uint8_t* src = picture.Row(std::min(y0 + r, height - 1));
        uint8_t* dst = scratch + 48 * r;
        for (int c = 0; c < kBlockSide; ++c)
          std::memcpy(dst + 3 * c, src + 3 * std::min(x0 + c, width - 1), 3);
        job.rows[r] = dst;
      }
    }
    // Chroma rows past the picture's last pair repeat that pair's row.
    job.chroma_rows = std::min(8, (height + 1) / 2 - 8 * my);
    for (int k = 0; k < 4; ++k) {
      const int bx = 2 * mx + (k & 1), by = 2 * my + (k >> 1);
      job.luma[k] = bx < luma_blocks_x && by < luma_blocks_y ? blocks[0][by][bx] : nullptr;
    }
    job.cb = blocks[1][my][mx];
    job.cr = blocks[2][my][mx];
#if ORNALUME_BLOCK_AVX2
    if (vector)
      ForwardMcuAvx2(job, tables);
    else
#endif
      ForwardMcuPlain(job, tables);
    if (counts == nullptr)
      return;
    for (int k = 0; k < 4; ++k)
      if (job.luma[k] != nullptr)
        TallyAc(job.luma[k], job.nonzero[k], 1, counts->counts[0], counts->out_of_range);
    TallyAc(job.cb, job.nonzero[4], 1, counts->counts[1], counts->out_of_range);
    TallyAc(job.cr, job.nonzero[5], 1, counts->counts[1], counts->out_of_range);
  }

  // The compressor with its parameters, and its coefficient arrays. False when libjpeg or the
  // parameters failed.
  bool Begin(EncodedBytes& out) {
    jpeg_write::InstallErrorHandler(err);
    cinfo.err = &err.pub;
    if (setjmp(err.jump))
      return false;
    jpeg_create_compress(&cinfo);
    created = true;
    jpeg_write::UseMemoryDestination(&cinfo, dest, out);
    jpeg_write::SetParameters(&cinfo, width, height, params);
    const jpeg_component_info* comp = cinfo.comp_info;
    if (cinfo.num_components != 3 || comp[0].h_samp_factor != 2 || comp[0].v_samp_factor != 2 ||
        comp[1].h_samp_factor != 1 || comp[1].v_samp_factor != 1 || comp[2].h_samp_factor != 1 ||
        comp[2].v_samp_factor != 1) {
      failure = "the compressor does not sample chroma 4:2:0";
      return false;
    }
    // One coefficient array per component, as big as libjpeg's transcoder reads (whole MCUs), held
    // whole in memory so that its rows stay where they are. Rows are fetched here, on the starting
    // thread, so that the blocks can later be filled from any thread without calling into libjpeg.
    const auto blocksX = static_cast<JDIMENSION>(mcus_x);
    const auto blocksY = static_cast<JDIMENSION>(mcus_y);
    const JDIMENSION wide[3] = {2 * blocksX, blocksX, blocksX};
    const JDIMENSION high[3] = {2 * blocksY, blocksY, blocksY};
    for (int c = 0; c < 3; ++c)
      arrays[c] = (*cinfo.mem->request_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                    FALSE, wide[c], high[c], high[c]);
    (*cinfo.mem->realize_virt_arrays)(reinterpret_cast<j_common_ptr>(&cinfo));
    for (int c = 0; c < 3; ++c)
      blocks[c] = (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo), arrays[c], 0,
                                                   high[c], TRUE);
    for (int c = 0; c < 3; ++c) {
      const JQUANT_TBL* table = cinfo.quant_tbl_ptrs[comp[c].quant_tbl_no];
      if (table == nullptr || (c == 2 && comp[2].quant_tbl_no != comp[1].quant_tbl_no)) {
        failure = "the compressor's quantisation tables are not the usual ones";
        return false;
      }
      MakeDivisors(*table, c == 0 ? tables.luma : tables.chroma);
      // The statistics gathered here are kept per table: luma's 0, chroma's 1.
      const int huffman = c == 0 ? 0 : 1;
      tally = tally && comp[c].dc_tbl_no == huffman && comp[c].ac_tbl_no == huffman;
    }
    return true;
  }

  // The file from the finished coefficients: the Huffman tables from dc and ac when dc is
  // given, else from libjpeg's own pass over them. False when libjpeg failed.
  bool Write(long (*dc)[257], long (*ac)[257]) {
    if (setjmp(err.jump))
      return false;
    if (dc != nullptr) {
      for (int t = 0; t < 2; ++t) {
        jpeg_gen_optimal_table(&cinfo, cinfo.dc_huff_tbl_ptrs[t], dc[t]);
        jpeg_gen_optimal_table(&cinfo, cinfo.ac_huff_tbl_ptrs[t], ac[t]);
      }
      cinfo.optimize_coding = FALSE;
    }
    jpeg_write_coefficients(&cinfo, arrays);
    jpeg_write::WriteSegments(&cinfo, params, carried.data.data());
    jpeg_finish_compress(&cinfo);
    return true;
  }

  // Takes back the AC symbols of MCU (mx, my), made earlier, from taken.
  void Untally(int mx, int my) {
    for (int k = 0; k < 4; ++k) {
      const int bx = 2 * mx + (k & 1), by = 2 * my + (k >> 1);
      if (bx < luma_blocks_x && by < luma_blocks_y)
        TallyAc(blocks[0][by][bx], NonzeroOf(blocks[0][by][bx]), -1, taken.counts[0], taken.out_of_range);
    }
    for (int c = 1; c < 3; ++c)
      TallyAc(blocks[c][my][mx], NonzeroOf(blocks[c][my][mx]), -1, taken.counts[1], taken.out_of_range);
  }

  // The DC symbols of the whole scan, and the AC symbols of the blocks past the picture's edge
  // that the transcoder adds (the DC of the block before, no AC: a zero difference and an end
  // of block each).
  void TallyDc(long (&dc)[2][257], long (&ac)[2][257]) const {
    int previous[3] = {0, 0, 0};
    const auto count = [&dc](int table, int difference) {
      dc[table][std::bit_width(static_cast<unsigned>(difference < 0 ? -difference : difference))]++;
    };
    for (int my = 0; my < mcus_y; ++my) {
      for (int mx = 0; mx < mcus_x; ++mx) {
        for (int k = 0; k < 4; ++k) {
          const int bx = 2 * mx + (k & 1), by = 2 * my + (k >> 1);
          if (bx < luma_blocks_x && by < luma_blocks_y) {
            const int value = blocks[0][by][bx][0];
            count(0, value - previous[0]);
            previous[0] = value;
          } else {
            dc[0][0]++;
            ac[0][0]++;
          }
        }
        for (int c = 1; c < 3; ++c) {
          const int value = blocks[c][my][mx][0];
          count(1, value - previous[c]);
          previous[c] = value;
        }
      }
    }
  }

  // The MCUs that lie wholly in area (pixels, clipped to the picture).
  McuRect WhollyIn(Rect area) const {
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::min(area.right, width);
    area.bottom = std::min(area.bottom, height);
    if (area.left >= area.right || area.top >= area.bottom)
      return {};
    // A block's right edge is the picture's where the picture ends inside it.
    const int right = area.right == width ? mcus_x : area.right / kBlockSide;
    const int bottom = area.bottom == height ? mcus_y : area.bottom / kBlockSide;
    return {(area.left + kBlockSide - 1) / kBlockSide, (area.top + kBlockSide - 1) / kBlockSide, right,
            bottom};
  }

  void TakeRect(const RasterImage& picture, McuRect r, uint8_t* scratch) {
    for (int my = r.top; my < r.bottom; ++my) {
      uint8_t* row = state.data() + static_cast<size_t>(my) * static_cast<size_t>(mcus_x);
      for (int mx = r.left; mx < r.right; ++mx) {
        if (row[mx] != 0)
          continue;
        Transform(picture, mx, my, scratch, tally ? &taken : nullptr);
        row[mx] = kDone;
      }
    }
  }
};

JpegBlockEncoder::JpegBlockEncoder() = default;
JpegBlockEncoder::~JpegBlockEncoder() = default;

CodecResult JpegBlockEncoder::Start(int width, int height, const JpegWriteParams& params, EncodedBytes& out,
                                    VectorPath path) {
  job_.reset();
  if (!PixelCountAllowed(width, height) || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) {
    out.clear();
    return CodecResult::Fail(CodecError::kWriteFailed, "JPEG: a picture of " + std::to_string(width) + " x " +
                                                           std::to_string(height) +
                                                           " pixels cannot be written");
  }
  try {
    job_ = std::make_unique<Job>();
    job_->params = params;
    jpeg_write::PrepareSegments(job_->params, job_->carried);
    out.resize(jpeg_write::OutputGuess(width, height));
    Job& job = *job_;
    job.width = width;
    job.height = height;
    job.mcus_x = (width + kBlockSide - 1) / kBlockSide;
    job.mcus_y = (height + kBlockSide - 1) / kBlockSide;
    job.luma_blocks_x = (width + 7) / 8;
    job.luma_blocks_y = (height + 7) / 8;
    job.state.assign(static_cast<size_t>(job.mcus_x) * static_cast<size_t>(job.mcus_y), 0);
    job.tally = !params.progressive;
  } catch (const std::bad_alloc&) {
    job_.reset();
    out.clear();
    return CodecResult::Fail(CodecError::kWriteFailed, "JPEG: out of memory");
  }
  Job& job = *job_;
#if ORNALUME_BLOCK_AVX2
  job.vector = UsesAvx2(path);
#else
  (void)path;
#endif
  if (!job.Begin(out)) {
    CodecResult failure = job.Failure();
    job_.reset();
    out.clear();
    return failure;
  }
  return CodecResult::Ok();
}

void JpegBlockEncoder::LeaveForLast(Rect area) {
  if (!job_ || job_->failed)
    return;
  Job& job = *job_;
  area.left = std::max(area.left, 0);
  area.top = std::max(area.top, 0);
  area.right = std::min(area.right, job.width);
  area.bottom = std::min(area.bottom, job.height);
  if (area.left >= area.right || area.top >= area.bottom)
    return;
  const int right = (area.right + kBlockSide - 1) / kBlockSide;
  const int bottom = (area.bottom + kBlockSide - 1) / kBlockSide;
  for (int my = area.top / kBlockSide; my < bottom; ++my) {
    for (int mx = area.left / kBlockSide; mx < right; ++mx) {
      uint8_t& s =
          job.state[static_cast<size_t>(my) * static_cast<size_t>(job.mcus_x) + static_cast<size_t>(mx)];
      if ((s & kDone) != 0 && job.tally)
        job.Untally(mx, my);
      s = kHeld;
    }
  }
}

CodecResult JpegBlockEncoder::TakeArea(const RasterImage& picture, Rect area) {
  if (!job_ || job_->failed)
    return CodecResult::Fail(CodecError::kWriteFailed, "JPEG: the encoder is not running");
  Job& job = *job_;
  if (picture.Width() != job.width || picture.Height() != job.height) {
    job.failure = "the picture's size changed during the encode";
    return job.Failure();
  }
  const McuRect now = job.WhollyIn(area);
  const McuRect was = job.last;
  job.last = now;
  if (Empty(now))
    return CodecResult::Ok();
  uint8_t scratch[16 * 48];
  // Only what was not wholly in the last area can be new: the part of now outside was, as the
  // bands above and below it and the pieces left and right of it.
  const McuRect common{std::max(now.left, was.left), std::max(now.top, was.top),
                       std::min(now.right, was.right), std::min(now.bottom, was.bottom)};
  if (Empty(common)) {
    job.TakeRect(picture, now, scratch);
    return CodecResult::Ok();
  }
  job.TakeRect(picture, {now.left, now.top, now.right, common.top}, scratch);
  job.TakeRect(picture, {now.left, common.bottom, now.right, now.bottom}, scratch);
  job.TakeRect(picture, {now.left, common.top, common.left, common.bottom}, scratch);
  job.TakeRect(picture, {common.right, common.top, now.right, common.bottom}, scratch);
  return CodecResult::Ok();
}

CodecResult JpegBlockEncoder::Finish(const RasterImage& picture, int threads) {
  if (!job_)
    return CodecResult::Fail(CodecError::kWriteFailed, "JPEG: the encoder is not running");
  Job& job = *job_;
  EncodedBytes& out = *job.dest.out;
  auto fail = [&](CodecResult failure) {
    job_.reset();
    out.clear();
    return failure;
  };
  if (job.failed)
    return fail(job.Failure());
  if (picture.Width() != job.width || picture.Height() != job.height) {
    job.failure = "the picture's size changed during the encode";
    return fail(job.Failure());
  }
  std::vector<uint32_t> waiting;
  std::vector<AcCounts> counts;  // per part
  size_t parts = 1;
  try {
    for (size_t i = 0; i < job.state.size(); ++i)
      if ((job.state[i] & kDone) == 0)
        waiting.push_back(static_cast<uint32_t>(i));
    // Parts of fewer than 64 blocks are not worth a thread.
    parts = std::clamp<size_t>(static_cast<size_t>(std::max(threads, 1)), 1,
                               std::max<size_t>(waiting.size() / 64, 1));
    counts.assign(job.tally ? parts : 0, AcCounts{});
  } catch (const std::bad_alloc&) {
    job.failure = "out of memory";
    return fail(job.Failure());
  }
  const auto takeRange = [&job, &picture, &waiting, &counts](size_t part, size_t begin, size_t end) {
    uint8_t scratch[16 * 48];
    const auto across = static_cast<uint32_t>(job.mcus_x);
    AcCounts* tally = counts.empty() ? nullptr : &counts[part];
    for (size_t i = begin; i < end; ++i)
      job.Transform(picture, static_cast<int>(waiting[i] % across), static_cast<int>(waiting[i] / across),
                    scratch, tally);
  };
  // Each thread fills its own blocks and counts; libjpeg is not entered until they are joined.
  std::vector<std::thread> helpers;
  size_t begin = 0;
  for (size_t p = 1; p < parts; ++p) {
    const size_t end = waiting.size() * p / parts;
    try {
      helpers.emplace_back(takeRange, p, begin, end);
      begin = end;
    } catch (const std::system_error&) {
      break;  // no more threads: the rest is done here
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  takeRange(0, begin, waiting.size());
  for (std::thread& t : helpers)
    t.join();
  for (uint8_t& s : job.state)
    s = kDone;

  // Baseline: the tables from the statistics gathered here, and libjpeg's gathering pass left
  // out. A coefficient out of range leaves the gathering to libjpeg, which reports it.
  bool ownTables = job.tally;
  long dc[2][257] = {};
  long ac[2][257] = {};
  if (ownTables) {
    const auto add = [&ac, &ownTables](const AcCounts& c) {
      for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 256; ++i)
          ac[t][i] += static_cast<long>(c.counts[t][i]);
      ownTables = ownTables && !c.out_of_range;
    };
    add(job.taken);
    for (const AcCounts& c : counts)
      add(c);
    job.TallyDc(dc, ac);
    for (int t = 0; t < 2; ++t)
      for (int i = kMaxDcBits + 1; i < 257; ++i)
        ownTables = ownTables && dc[t][i] == 0;
  }
  if (!job.Write(ownTables ? dc : nullptr, ac))
    return fail(job.Failure());
  out.resize(out.size() - job.dest.pub.free_in_buffer);
  job_.reset();
  return CodecResult::Ok();
}

void JpegBlockEncoder::Abandon() {
  job_.reset();
}

CodecResult JpegBlockRows::Start(int width, int height, EncodedBytes& out) {
  picture_ = nullptr;
  out_ = &out;
  height_ = height;
  given_ = 0;
  taken_ = 0;
  return encoder_.Start(width, height, params_, out);
}

CodecResult JpegBlockRows::Take(const RasterImage& picture, int end) {
  if (!encoder_.Running())
    return CodecResult::Fail(CodecError::kWriteFailed, "JPEG: the encoder is not running");
  end = std::clamp(end, 0, height_);
  if (end <= given_)
    return CodecResult::Ok();
  picture_ = &picture;
  given_ = end;
  const CodecResult result = encoder_.TakeArea(picture, {0, 0, picture.Width(), end});
  if (result.ok())
    taken_ = end == height_ ? end : end / JpegBlockEncoder::kBlockSide * JpegBlockEncoder::kBlockSide;
  return result;
}

CodecResult JpegBlockRows::Finish() {
  if (!encoder_.Running() || picture_ == nullptr || given_ != height_) {
    encoder_.Abandon();
    if (out_ != nullptr)
      out_->clear();
    return CodecResult::Fail(CodecError::kWriteFailed, "JPEG: rows missing at the end");
  }
  // Every block is made: the picture is not read again.
  return encoder_.Finish(*picture_);
}

void JpegBlockRows::Abandon() {
  encoder_.Abandon();
  picture_ = nullptr;
}

CodecResult EncodeJpegFast(const RasterImage& image, const JpegWriteParams& params, EncodedBytes& out,
                           const RowsEncodedFn& rowsEncoded) {
  if (params.progressive)
    return EncodeJpegMemory(image, params, out, rowsEncoded);
  JpegBlockRows encoder(params);
  CodecResult result = encoder.Start(image.Width(), image.Height(), out);
  // A few block rows at a time, so that the rows made can go back to the system as it goes.
  constexpr int kRowsAtATime = 4 * JpegBlockEncoder::kBlockSide;
  for (int y = 0; result.ok() && y < image.Height();) {
    y = std::min(y + kRowsAtATime, image.Height());
    result = encoder.Take(image, y);
    if (result.ok() && rowsEncoded)
      rowsEncoded(encoder.Taken());
  }
  if (result.ok())
    result = encoder.Finish();
  else
    encoder.Abandon();
  if (!result.ok())
    out.clear();
  return result;
}

}  // namespace ornalume
