// Inflating a PNG's image data with the inflate libraries Debian packages:
// zlib (what libpng calls), ISA-L's igzip (streamed, as libpng streams) and
// libdeflate (the whole stream into one buffer of the whole decoded size).
// Each case inflates the concatenated IDAT data of the given PNG, checks
// that it gives the bytes zlib gives, and reports the decoded bytes a second.
//
//   bench_inflate --png=FILE.png [benchmark options]

#include <benchmark/benchmark.h>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchMain.h"

namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The zlib stream of a PNG: its IDAT chunks' data, one after the other.
std::vector<std::uint8_t> ImageData(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::uint8_t> data;
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = BigEndian32(&bytes[at]);
    if (length > bytes.size() - at - 12) throw std::runtime_error("chunk past the end of the file");
    if (std::memcmp(&bytes[at + 4], "IDAT", 4) == 0) data.insert(data.end(), &bytes[at + 8], &bytes[at + 8 + length]);
    at += 12 + std::size_t{length};
  }
  return data;
}

// Inflates into a 64 KiB window that is used again and again, as a row by row
// decoder would; returns the decoded size.
constexpr std::size_t kWindow = std::size_t{64} << 10;

std::size_t InflateZlib(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>* all) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::runtime_error("inflateInit");
  std::vector<std::uint8_t> out(kWindow);
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  std::size_t total = 0;
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t got = out.size() - stream.avail_out;
    if (all) all->insert(all->end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got));
    total += got;
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("zlib: " + std::to_string(status));
  return total;
}

std::size_t InflateIsal(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>* all) {
  inflate_state state;
  isal_inflate_init(&state);
  state.crc_flag = ISAL_ZLIB;  // checks the Adler-32 at the end, as zlib does
  state.next_in = const_cast<std::uint8_t*>(data.data());
  state.avail_in = static_cast<std::uint32_t>(data.size());
  std::vector<std::uint8_t> out(kWindow);
  std::size_t total = 0;
  while (state.block_state != ISAL_BLOCK_FINISH) {
    state.next_out = out.data();
    state.avail_out = static_cast<std::uint32_t>(out.size());
    const int status = isal_inflate(&state);
    if (status != ISAL_DECOMP_OK) throw std::runtime_error("isal: " + std::to_string(status));
    const std::size_t got = out.size() - state.avail_out;
    if (got == 0 && state.block_state != ISAL_BLOCK_FINISH) throw std::runtime_error("isal: stuck");
    if (all) all->insert(all->end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got));
    total += got;
  }
  return total;
}

std::size_t InflateLibdeflate(const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& out) {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  std::size_t got = 0;
  const libdeflate_result r = libdeflate_zlib_decompress(d, data.data(), data.size(), out.data(), out.size(), &got);
  libdeflate_free_decompressor(d);
  if (r != LIBDEFLATE_SUCCESS) throw std::runtime_error("libdeflate: " + std::to_string(r));
  return got;
}

void Register(const std::string& file) {
  const auto data = std::make_shared<std::vector<std::uint8_t>>(ImageData(file));
  std::vector<std::uint8_t> expected;
  InflateZlib(*data, &expected);
  std::vector<std::uint8_t> check;
  InflateIsal(*data, &check);
  if (check != expected) throw std::runtime_error("ISA-L decodes other bytes than zlib");
  check.assign(expected.size(), 0);
  InflateLibdeflate(*data, check);
  if (check != expected) throw std::runtime_error("libdeflate decodes other bytes than zlib");
  const auto bytes = static_cast<std::int64_t>(expected.size());
  benchmark::RegisterBenchmark("Inflate/zlib", [data, bytes](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(InflateZlib(*data, nullptr));
    state.SetBytesProcessed(state.iterations() * bytes);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Inflate/isal", [data, bytes](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(InflateIsal(*data, nullptr));
    state.SetBytesProcessed(state.iterations() * bytes);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Inflate/libdeflate", [data, bytes](benchmark::State& state) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(bytes));
    for (auto _ : state) benchmark::DoNotOptimize(InflateLibdeflate(*data, out));
    state.SetBytesProcessed(state.iterations() * bytes);
  })->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  const auto rest = rgbhist::bench::TakeOption(argc, argv, "--png=", [](const std::string& file) {
    try {
      Register(file);
      return true;
    } catch (const std::exception& e) {
      std::cerr << "bench_inflate: " << file << ": " << e.what() << "\n";
      return false;
    }
  });
  if (!rest) return 1;
  return rgbhist::bench::RunBenchmarks(*rest);
}
