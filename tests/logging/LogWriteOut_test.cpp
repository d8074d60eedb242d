// The log queue: collection from many threads, the writer thread, release and the queue bound.
#include "logging/LogWriteOut.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <thread>

#include "tests/logging/LogCapture.h"

using TavoBasic::LogWriteOut;

// Logs through the platform log and checks what LogWriteOut passes to its callback or returns from
// TakeItems. With a callback, items arrive on a separate writer thread, and Release hands over
// what is queued before it returns. Without one they stay queued and can still be taken after
// Release. The second argument of Create decides whether an item keeps its stack trace. Callbacks
// here capture locals by reference, so those locals are declared before the writer and outlive it.
TEST(LogWriteOut, WriterReceivesEveryMessageInOrderPerThread) {
    platform::Log::SetConsole(false);
    std::mutex mutex;
    std::vector<LogWriteOut::LogItem> written;
    std::thread::id writerThread;
    auto writer = LogWriteOut::Create(
        [&](const LogWriteOut::LogItem& item) {
            std::lock_guard lock(mutex);
            writerThread = std::this_thread::get_id();
            written.push_back(item);
        },
        true);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the thread runs; kPerThread is
        // a constant and needs no capture.
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) {
                // The level follows from the number, odd for Error and even for Info, so the check
                // below can work it out again from the text.
                platform::Log::Write(i % 2 ? platform::LogLevel::Error : platform::LogLevel::Info,
                                     std::to_string(t) + ":" + std::to_string(i));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    writer->Release();  // writes what is queued before it returns
    platform::Log::Info("after release");

    std::lock_guard lock(mutex);
    // 4 threads times 40 messages is 160; the message sent after Release would make it 161.
    ASSERT_EQ(static_cast<std::size_t>(kThreads * kPerThread), written.size());
    EXPECT_NE(std::this_thread::get_id(), writerThread);
    std::map<int, int> next;
    for (const LogWriteOut::LogItem& item : written) {
        int t = std::stoi(item.messageString.substr(0, item.messageString.find(':')));
        int i = std::stoi(item.messageString.substr(item.messageString.find(':') + 1));
        // A new key in next starts at 0, so each thread's numbers must arrive as 0, 1, 2 and so
        // on, while threads may interleave freely. The text "2:7" gives t = 2 and i = 7.
        EXPECT_EQ(next[t]++, i) << item.messageString;
        EXPECT_EQ(i % 2 ? platform::LogLevel::Error : platform::LogLevel::Info, item.logType);
        EXPECT_FALSE(item.stackTrace.empty());
    }
    EXPECT_FALSE(writer->IsOpen.load());
    // The kept trace is the logging thread's, looked up here: it shows the lambda that logged (each
    // compiler names a lambda its own way, but within the test body that made it).
    EXPECT_NE(written.front().stackTrace.Text().find("WriterReceivesEveryMessageInOrderPerThread_Test::TestBody()::"),
              std::string::npos)
        << written.front().stackTrace.Text();
}

// Traces are kept only when asked for: the queue's own file writes none.
TEST(LogWriteOut, KeepsNoTraceUnlessAsked) {
    platform::Log::SetConsole(false);
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        auto writer = LogWriteOut::Create(nullptr, keep);
        platform::Log::Info("one");
        std::vector<LogWriteOut::LogItem> items = writer->TakeItems();
        writer->Release();
        ASSERT_EQ(1u, items.size());
        EXPECT_EQ(items[0].stackTrace.empty(), !keep);
    }
}

TEST(LogWriteOut, ReleaseIsIdempotentAndStopsCollecting) {
    platform::Log::SetConsole(false);
    auto writer = LogWriteOut::Create();
    platform::Log::Info("one");
    writer->Release();
    writer->Release();
    platform::Log::Info("two");
    // Release stops collecting but does not empty the queue, so "one" is still there to take.
    std::vector<LogWriteOut::LogItem> items = writer->TakeItems();
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ("one", items[0].messageString);
}

TEST(LogWriteOut, DestroyedWriterIsUnhooked) {
    platform::Log::SetConsole(false);
    // Atomic because the callback increments it on the writer thread while the test reads it here.
    std::atomic<int> count{0};
    {
        auto writer = LogWriteOut::Create([&](const LogWriteOut::LogItem&) { ++count; });
        platform::Log::Info("counted");
    }
    platform::Log::Info("not counted");
    // Read with no wait after the block, so destroying the writer must already have delivered the
    // queued message.
    EXPECT_EQ(1, count.load());
}

TEST(LogWriteOut, QueueIsBoundedDroppingTheOldest) {
    auto writer = LogWriteOut::Create();
    writer->Release();  // unhooked: only direct calls below reach it
    // Release left IsOpen false; it is set again by hand so that the direct calls are accepted.
    writer->IsOpen.store(true);
    const platform::LogStack noTrace(nullptr);
    for (std::size_t i = 0; i < LogWriteOut::kMaxQueued + 5; ++i) {
        writer->OnLogMessageThread(std::to_string(i), noTrace, platform::LogLevel::Info);
    }
    std::vector<LogWriteOut::LogItem> items = writer->TakeItems();
    ASSERT_EQ(LogWriteOut::kMaxQueued, items.size());
    // Messages are numbered from 0, so five too many push out 0 to 4 and leave "5" at the front.
    EXPECT_EQ("5", items.front().messageString);
    EXPECT_EQ(5u, writer->DroppedCount());
}

TEST(LogWriteOut, FileSinkAppendsLines) {
    std::string path = testing::TempDir() + "logwriteout_sink_" + std::to_string(::getpid()) + ".txt";
    // The sink appends, so a file left from an earlier run would put its own text ahead of this
    // line.
    std::remove(path.c_str());
    auto sink = LogWriteOut::FileSink(path);
    // Calling an empty std::function throws, so the test stops here if the file could not be
    // opened.
    ASSERT_TRUE(sink);
    sink(LogWriteOut::LogItem{"hello", {}, platform::LogLevel::Error, std::chrono::system_clock::now()});
    sink = nullptr;  // closes the file
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, file);
    char buffer[256] = {};
    std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    std::string text(buffer, n);
    EXPECT_TRUE(text.ends_with(" [Error] hello\n")) << text;
    EXPECT_EQ(std::string("2"), text.substr(0, 1)) << text;  // starts with the year
    EXPECT_EQ(nullptr, LogWriteOut::FileSink("/nonexistent-folder/x.txt"));
}
