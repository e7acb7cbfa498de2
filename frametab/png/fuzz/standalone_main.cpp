// Runs a libFuzzer target without libFuzzer: every file of the given corpus
// folders, then random mutations of them for -seconds=N (default 3). Used for
// the short fuzz runs of the native test suite with any compiler.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// The fuzz target that is linked in alongside this runner.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  double seconds = 3;
  std::vector<std::vector<uint8_t>> corpus;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Arguments starting with -seconds= set the duration; every other argument is read as a corpus
    // folder.
    if (a.rfind("-seconds=", 0) == 0) {
      seconds = std::stod(a.substr(9));
      continue;
    }
    std::error_code ec;
    // The error_code overload skips a missing or unreadable folder instead of throwing.
    for (const auto& e : std::filesystem::directory_iterator(a, ec)) {
      if (!e.is_regular_file()) continue;
      std::ifstream f(e.path(), std::ios::binary);
      corpus.emplace_back((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
  }
  // With no seed files, one empty input gives the mutation loop something to start from.
  if (corpus.empty()) corpus.push_back({});
  size_t runs = 0;
  for (const auto& c : corpus) {
    LLVMFuzzerTestOneInput(c.data(), c.size());
    ++runs;
  }
  // A fixed seed makes every run try the same mutations.
  std::mt19937_64 rng(12345);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::vector<uint8_t> buf;
  // The clock is checked only once per batch of 64 inputs.
  while (std::chrono::steady_clock::now() < end) {
    for (int batch = 0; batch < 64; ++batch) {
      buf = corpus[rng() % corpus.size()];
      // Each input gets 1 to 6 stacked mutations.
      const int ops = 1 + int(rng() % 6);
      for (int k = 0; k < ops; ++k) {
        const size_t n = buf.size();
        switch (rng() % 7) {
          case 0:
            if (n) buf[rng() % n] ^= uint8_t(1u << (rng() % 8));
            break;
          case 1:
            if (n) buf[rng() % n] = uint8_t(rng());
            break;
          case 2:
            // Truncates to a random shorter length in 0..n-1.
            if (n) buf.resize(rng() % n);
            break;
          case 3: {
            // The position can equal n, so bytes can also be appended at the end.
            const size_t at = n ? rng() % (n + 1) : 0;
            const size_t cnt = 1 + rng() % 16;
            std::vector<uint8_t> ins(cnt);
            for (auto& v : ins) v = uint8_t(rng());
            buf.insert(buf.begin() + long(at), ins.begin(), ins.end());
            break;
          }
          case 4:
            if (n > 1) {
              // The count is capped by the bytes left and by 64; e.g. n=10, at=7 allows 1..3.
              const size_t at = rng() % n, cnt = 1 + rng() % std::min<size_t>(n - at, 64);
              buf.erase(buf.begin() + long(at), buf.begin() + long(at + cnt));
            }
            break;
          case 5:
            if (n > 4) {  // interesting 32-bit values (chunk lengths, sizes)
              static const uint32_t vals[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x10000, 13, 255};
              // at is at most n-4, so all four bytes fit. The value is written big-endian, like a
              // PNG chunk length.
              const size_t at = rng() % (n - 3);
              const uint32_t v = vals[rng() % 8];
              buf[at] = uint8_t(v >> 24), buf[at + 1] = uint8_t(v >> 16), buf[at + 2] = uint8_t(v >> 8),
              buf[at + 3] = uint8_t(v);
            }
            break;
          // Splices up to 256 bytes taken from another corpus entry into this one.
          default: {
            const auto& other = corpus[rng() % corpus.size()];
            if (!other.empty() && n) {
              const size_t from = rng() % other.size();
              const size_t cnt = std::min<size_t>(other.size() - from, 1 + rng() % 256);
              const size_t at = rng() % n;
              buf.insert(buf.begin() + long(at), other.begin() + long(from), other.begin() + long(from + cnt));
            }
            break;
          }
        }
      }
      LLVMFuzzerTestOneInput(buf.data(), buf.size());
      ++runs;
    }
  }
  std::printf("%zu runs over %zu seed inputs, no crash\n", runs, corpus.size());
  return 0;
}
