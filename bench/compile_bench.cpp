// Compile of a generated 100,000-line scenario (target: at most 1 s in the release build).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/text.h"
#include "scenario/scenario.h"
#include "scenario/scenario_host.h"

namespace {

// A mix of what a long visual novel holds, within the compiler's table budgets (999 labels,
// 1,999 jumps, 49,999 texts): 40% message lines with their own texts (every eighth voiced, with
// a speaker), flag arithmetic, waits and effects, and every 1,000 lines a label, two if blocks, a
// choice and a jump.
std::string generate(int lines) {
  const std::string hero = plat::utf8_to_cp932("太郎");
  const std::string open = plat::utf8_to_cp932("「");
  const std::string close = plat::utf8_to_cp932("」");
  const std::string body = plat::utf8_to_cp932("今日はいい天気ですね、どこかへ出かけましょうか");
  std::string s = "CompileLevel 1\nLabel scene0\n";
  auto message = [&](int id) {
    if (id % 8 == 0) {
      s.append("w").append(std::to_string(1000000 + id)).append(hero);
    }
    s.append(open).append(body).append(std::to_string(id)).append(close).append("\n");
  };
  int line = 1;
  while (line < lines) {
    int k = line % 1000;
    if (k == 0) {
      s.append("Label scene").append(std::to_string(line)).append("\n");
      line += 1;
    } else if (k == 100 || k == 600) {
      s.append("if f3 >= 5\n");
      message(line + 1);
      s.append("else\n");
      message(line + 3);
      s.append("endif\n");
      line += 5;
    } else if (k == 300) {
      s.append("Select\ncase \"yes\"\n");
      message(line + 2);
      s.append("break\ncase \"no\"\nbreak\nendselect\n");
      line += 7;
    } else if (k == 900) {
      s.append("Goto scene").append(std::to_string(line - 900)).append("\n");
      line += 1;
    } else {
      switch (line % 5) {
        case 0: case 1: message(line); break;
        case 2: s.append("FlagAdd g12 1\n"); break;
        case 3: s.append("Sleep 100\n"); break;
        default: s.append(line % 2 ? "EffectShake 0 30 80 400\n" : "Effect 21\n"); break;
      }
      line += 1;
    }
  }
  return s;
}

class QuietHost : public DefaultScenarioHost {
 public:
  void message_box(const char*, const char*, plat::BoxIcon) override {}
};

void BM_Compile100kLines(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path old = fs::current_path();
  char tmpl[] = "/tmp/compile-bench-XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no scratch folder");
    return;
  }
  fs::current_path(tmpl);
  std::string src = generate(100000);
  {
    std::ofstream out("rusk_sce.txt", std::ios::binary);
    out << src;
  }
  QuietHost host;
  for (auto _ : state) {
    Scenario s;
    s.set_host(&host);
    s.source().load("rusk_sce.txt");
    if (!s.compile()) {
      std::ifstream log("compile.log", std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
      state.SkipWithError(("compile failed: " + plat::cp932_to_utf8(text.substr(0, 400))).c_str());
      break;
    }
    benchmark::DoNotOptimize(s.compiled_image().size());
  }
  state.counters["source_bytes"] = static_cast<double>(src.size());
  fs::current_path(old);
  fs::remove_all(tmpl);
}
BENCHMARK(BM_Compile100kLines)->Unit(benchmark::kMillisecond);

}  // namespace
