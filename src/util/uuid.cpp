#include "util/uuid.h"

#include <openssl/rand.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>

namespace veldra::util {
namespace {

// A scan makes one identifier per finding, thousands per document; asking the random source
// for 16 bytes each time costs more than the detection itself. Each thread draws a block at
// a time instead. A forked child must never hand out its parent's remaining bytes, so a fork
// invalidates every block.
std::atomic<unsigned> fork_generation{0};

void after_fork_in_child() { fork_generation.fetch_add(1, std::memory_order_relaxed); }

struct RandomBlock {
  std::array<unsigned char, 4096> bytes{};
  std::size_t used = bytes.size();
  unsigned generation = 0;

  const unsigned char* take16() {
    // A local static: after the first call its guard costs a load, where std::call_once
    // goes through the thread library each time.
    static const bool registered = [] {
      pthread_atfork(nullptr, nullptr, after_fork_in_child);
      return true;
    }();
    (void)registered;
    const unsigned now = fork_generation.load(std::memory_order_relaxed);
    if (used + 16 > bytes.size() || generation != now) {
      // A failing random source leaves no safe way to make an identifier.
      if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) std::abort();
      used = 0;
      generation = now;
    }
    const unsigned char* out = bytes.data() + used;
    used += 16;
    return out;
  }
};

}  // namespace

std::string uuid_v4() {
  thread_local RandomBlock block;
  std::array<unsigned char, 16> b{};
  const unsigned char* fresh = block.take16();
  std::copy(fresh, fresh + 16, b.begin());
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  // Two hex digits a byte from a table, into a string made at its final length: a scan makes
  // one of these per finding.
  static constexpr auto kHexPairs = [] {
    constexpr char kHex[] = "0123456789abcdef";
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t v = 0; v < pairs.size(); ++v) pairs[v] = {kHex[v >> 4], kHex[v & 15]};
    return pairs;
  }();
  std::string out(36, '-');
  char* o = out.data();
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) ++o;  // over the dash already there
    o[0] = kHexPairs[b[i]][0];
    o[1] = kHexPairs[b[i]][1];
    o += 2;
  }
  return out;
}

}  // namespace veldra::util
