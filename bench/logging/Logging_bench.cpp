// The cost of one log line: unhooked (the reference), with a hook that does not want the trace and
// with one that takes it as text, with the trace file on (a warning, which it does not write, and an error, written with its
// trace) and with the threaded log queue writing lines to a file; at the top of the stack and
// thirty calls deep.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "logging/DebugTrace.h"
#include "logging/LogWriteOut.h"
#include "platform/files/Paths.h"
#include "platform/log/Log.h"

namespace {

// Calls `fn` `depth` frames below the benchmark's own.
__attribute__((noinline)) void AtDepth(int depth, const std::function<void()>& fn) {
    if (depth <= 0) {
        fn();
        return;
    }
    AtDepth(depth - 1, fn);
    benchmark::ClobberMemory();  // keeps the recursion a real call chain
}

std::string ScratchFolder() {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("salon-bench-logging-" + std::to_string(::getpid()));
    fs::create_directories(root);
    return root.string();
}

void Line(benchmark::State& state, platform::LogLevel level) {
    const int depth = static_cast<int>(state.range(0));
    const std::function<void()> log = [level] { platform::Log::Write(level, "a line of the game's log"); };
    for (auto _ : state) AtDepth(depth, log);
}

void BM_LogUnhooked(benchmark::State& state) {
    platform::Log::SetConsole(false);
    Line(state, platform::LogLevel::Info);
}

void BM_LogHookedTraceUnused(benchmark::State& state) {
    platform::Log::SetConsole(false);
    int lines = 0;
    const int hook = platform::Log::AddHook([&lines](const std::string&, const platform::LogStack&, platform::LogLevel) {
        benchmark::DoNotOptimize(++lines);
    });
    Line(state, platform::LogLevel::Info);
    platform::Log::RemoveHook(hook);
}

// A hook that takes every line's trace as text (looked up in full).
void BM_LogHookedTraceText(benchmark::State& state) {
    platform::Log::SetConsole(false);
    std::size_t bytes = 0;
    const int hook = platform::Log::AddHook([&bytes](const std::string&, const std::string& trace, platform::LogLevel) {
        benchmark::DoNotOptimize(bytes += trace.size());
    });
    Line(state, platform::LogLevel::Info);
    platform::Log::RemoveHook(hook);
}

template <platform::LogLevel Level>
void BM_LogTraceFile(benchmark::State& state) {
    platform::Log::SetConsole(false);
    const std::string root = ScratchFolder();
    platform::Paths::SetDataDir(root + "/data");
    auto& trace = TavoBasic::DebugTrace::Instance();
    trace.SetLogOptions(true, 0, platform::LogLevel::Info, false);
    trace.StartTrace();
    Line(state, Level);
    trace.CloseTrace();
    platform::Paths::SetDataDir("");
    std::filesystem::remove_all(root);
}

void BM_LogWriteOutToFile(benchmark::State& state) {
    platform::Log::SetConsole(false);
    const std::string root = ScratchFolder();
    auto writer = TavoBasic::LogWriteOut::Create(TavoBasic::LogWriteOut::FileSink(root + "/queue.txt"));
    Line(state, platform::LogLevel::Info);
    writer->Release();
    std::filesystem::remove_all(root);
}

BENCHMARK(BM_LogUnhooked)->Arg(0)->Arg(30);
BENCHMARK(BM_LogHookedTraceUnused)->Arg(0)->Arg(30);
BENCHMARK(BM_LogHookedTraceText)->Arg(0)->Arg(30);
BENCHMARK(BM_LogTraceFile<platform::LogLevel::Warning>)->Name("BM_LogTraceFileWarning")->Arg(0)->Arg(30);
BENCHMARK(BM_LogTraceFile<platform::LogLevel::Error>)->Name("BM_LogTraceFileError")->Arg(0)->Arg(30);
BENCHMARK(BM_LogWriteOutToFile)->Arg(0)->Arg(30);

}  // namespace
