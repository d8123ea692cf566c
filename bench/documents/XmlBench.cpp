// Parsing time must grow linearly with the size of the document. Each shape of document is
// parsed at 1 MB and at 10 MB; the report gives the time per byte at 10 MB as a ratio to the
// time per byte at 1 MB (1.0 is linear, 10 would be quadratic), and the parse time as a ratio
// to the peer, a plain scan of the same bytes for "<".

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "documents/VMXMLSimple.h"
#include "platform/Stream.h"

namespace pakton {
namespace {

constexpr size_t kMegabyte = 1 << 20;

std::string Repeat(size_t size, const std::function<std::string(size_t)>& piece) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i) text += piece(i);
  return text;
}

// Key-table-like records: many small elements.
std::string Records(size_t size) {
  return "<?xml version='1.0' encoding='ISO-8859-1'?><Root><TABLE>" + Repeat(size, [](size_t i) {
           return "<ENTRY id='" + std::to_string(i) +
                  "'><SALT>c2FsdHNhbHQ=</SALT><EM>ZW5jcnlwdGVkIG1hc3Rlcg==</EM>"
                  "<CHECK>Y2hlY2s=</CHECK></ENTRY>";
         }) + "</TABLE></Root>";
}

// One element whose text spans thousands of reader refills.
std::string LongText(size_t size) {
  return "<r>" + Repeat(size, [](size_t) { return std::string("text &amp; more text \xC3\xA4 "); }) +
         "</r>";
}

// A comment, searched for its three-character end across refills.
std::string LongComment(size_t size) {
  return "<!--" + Repeat(size, [](size_t) { return std::string("- -- ->- comment "); }) + "--><r/>";
}

// One tag with a huge attribute list.
std::string Attributes(size_t size) {
  return "<r" + Repeat(size, [](size_t i) {
           return " n" + std::to_string(i) + "='value &quot;" + std::to_string(i) + "&quot;'";
         }) + "/>";
}

const std::map<std::string, std::string (*)(size_t)> kShapes = {
    {"Records", Records}, {"LongText", LongText}, {"LongComment", LongComment},
    {"Attributes", Attributes}};

const std::string& Input(const std::string& shape, size_t size) {
  static std::map<std::pair<std::string, size_t>, std::string> cache;
  auto& input = cache[{shape, size}];
  if (input.empty()) input = kShapes.at(shape)(size);
  return input;
}

void BM_Parse(benchmark::State& state, const std::string& shape) {
  const std::string& input = Input(shape, static_cast<size_t>(state.range(0)) * kMegabyte);
  for (auto _ : state) {
    TMemoryStream stream(input);
    TXmlVMSimple document;
    document.LoadFromStream(stream);
    benchmark::DoNotOptimize(document.ChildNodes().Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

// The peer: one pass over the same bytes that looks at every byte once.
void BM_Scan(benchmark::State& state, const std::string& shape) {
  const std::string& input = Input(shape, static_cast<size_t>(state.range(0)) * kMegabyte);
  for (auto _ : state) {
    benchmark::DoNotOptimize(input.data());
    benchmark::DoNotOptimize(std::count(input.begin(), input.end(), '<'));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

// Keeps the time per byte of every run, to print the ratios after the table.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const double bytes = run.counters.count("bytes_per_second")
                               ? run.counters.at("bytes_per_second").value
                               : 0;
      if (bytes > 0)
        FNanosecondsPerByte[run.run_name.function_name + "/" + run.run_name.args] = 1e9 / bytes;
    }
  }

  void PrintRatios() const {
    std::printf("\nratios (time per byte; linear parsing keeps the first near 1.0)\n");
    for (const auto& [shape, make] : kShapes) {
      const double small = At("Parse/" + shape + "/1");
      const double large = At("Parse/" + shape + "/10");
      const double peer = At("Scan/" + shape + "/10");
      std::printf("%-12s 10 MB : 1 MB = %5.2f   parse : scan peer at 10 MB = %6.1f\n",
                  shape.c_str(), large / small, large / peer);
    }
  }

private:
  double At(const std::string& name) const {
    const auto it = FNanosecondsPerByte.find(name);
    return it == FNanosecondsPerByte.end() ? 0 : it->second;
  }

  std::map<std::string, double> FNanosecondsPerByte;
};

}  // namespace
}  // namespace pakton

int main(int argc, char** argv) {
  using namespace pakton;
  for (const auto& [shape, make] : kShapes) {
    benchmark::RegisterBenchmark(("Parse/" + shape).c_str(), BM_Parse, shape)
        ->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(0.5);
    benchmark::RegisterBenchmark(("Scan/" + shape).c_str(), BM_Scan, shape)
        ->Arg(10)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
