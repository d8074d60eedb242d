// Framing on the stream: the check byte, split and joined reads, bad packets; the chunked byte queue; the
// two substitution paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <cstring>
#include <stdexcept>

#include "NetTestSupport.h"
#include "framework/message/PacketFormat.h"
#include "framework/net/ByteMapper.h"
#include "framework/net/CircularBuffer.h"
#include "framework/net/PacketParser.h"

using namespace TavoBasic::Net;

namespace {

// Runs the framing layer on in-memory queues, with no socket involved. Framed builds a packet,
// Feed puts all or part of it into recv, and Drain collects what the parser completes from there;
// SendHandle works the other way and leaves its packet in send. What has been fed but not yet
// completed carries over between calls, so the order of Feed and Drain is part of each test. The
// later tests leave the parser out: they use the chunked queue directly, and compare the vector
// and copying forms of the substitution with the portable one.
class PacketParserTest : public ::testing::Test {
protected:
    CircularBuffer recv, send;
    MemoryStream payload{65535};
    // Members are initialised in the order they are declared, so the two queues and the payload
    // stream must stay above the parser that is built on them.
    PacketParser parser{recv, send, payload};

    // The extra 4 bytes hold the header that Frame writes ahead of the substituted payload: 3
    // payload bytes give a packet of 7.
    std::vector<uint8_t> Framed(const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> out(bytes.size() + 4);
        PacketParser::Frame(bytes.data(), bytes.size(), out.data());
        return out;
    }
    void Feed(const std::vector<uint8_t>& bytes, size_t from = 0, size_t count = SIZE_MAX) {
        // The default count means "up to the end": for a 44-byte packet, Feed(packet, 24) queues
        // the last 20 bytes. `from` must not be larger than the packet, or the unsigned
        // subtraction wraps.
        count = std::min(count, bytes.size() - from);
        recv.Write(bytes.data(), from, count);
    }
    // Every payload ready now.
    std::vector<std::vector<uint8_t>> Drain() {
        std::vector<std::vector<uint8_t>> out;
        // RecvHandle returns false when the queued bytes do not complete a packet, and also when
        // it rejects one, so an empty result does not prove that recv is empty.
        while (parser.RecvHandle()) {
            auto& p = parser.GetPacket();
            // The parser was given a single payload stream, so the bytes are copied out before the
            // next RecvHandle can write over them.
            out.emplace_back(p.GetBuffer(), p.GetBuffer() + p.Length());
        }
        return out;
    }
};

}  // namespace

TEST_F(PacketParserTest, FramesWithCheckByteAndRestoresPayload) {
    MemoryStream s;
    uint8_t bytes[] = {1, 2, 3};
    s.Write(bytes, 3);
    parser.SendHandle(s);
    ASSERT_EQ(send.Length(), 7);
    uint8_t framed[7];
    send.Read(framed, 7, 0, 7);
    EXPECT_EQ(framed[0], 1);     // DK_MAPPED
    // The check byte covers the plain bytes, not the substituted ones: 6 + 250 = 256, which is 0
    // in a byte.
    EXPECT_EQ(framed[1], 0xFA);  // 256 - (1+2+3)
    // The size field counts the header as well: 4 + 3 = 7.
    EXPECT_EQ(Wire::ReadU16(framed + 2), 7);
    EXPECT_EQ(framed[4], Wire::g_SendByteMap[1]);
    recv.Write(framed, 0, 7);
    auto got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::vector<uint8_t>{1, 2, 3}));
}

// The packet is 4 + 40 = 44 bytes and is cut at 2, 4, 14 and 24: inside the header, right after
// it, and twice inside the payload. The parser must keep its place at each cut and report the
// payload once, after the last 20 bytes.
TEST_F(PacketParserTest, HeaderAndPayloadSplitAcrossReads) {
    std::vector<uint8_t> body(40);
    std::iota(body.begin(), body.end(), 0);
    auto packet = Framed(body);
    Feed(packet, 0, 2);
    EXPECT_TRUE(Drain().empty());
    Feed(packet, 2, 2);
    EXPECT_TRUE(Drain().empty());
    Feed(packet, 4, 10);
    EXPECT_TRUE(Drain().empty());
    Feed(packet, 14, 10);
    EXPECT_TRUE(Drain().empty());
    Feed(packet, 24);
    auto got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], body);
}

TEST_F(PacketParserTest, TwoPacketsInOneReadComeOutInOrder) {
    auto a = Framed({10, 11});
    auto b = Framed({20, 21, 22});
    // The two packets are 6 and 7 bytes, so one write queues 13; the size field alone tells the
    // parser where the second begins.
    a.insert(a.end(), b.begin(), b.end());
    Feed(a);
    auto got = Drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (std::vector<uint8_t>{10, 11}));
    EXPECT_EQ(got[1], (std::vector<uint8_t>{20, 21, 22}));
}

TEST_F(PacketParserTest, BadCheckByteDropsOnlyThatPacket) {
    // The capture has to exist before Drain runs, since the rejection is logged there.
    nettest::LogCapture log;
    auto bad = Framed({1, 2, 3});
    // Only the check byte is changed, from 0xFA to 0xFB, so the sum becomes 257, which is 1 in a
    // byte instead of 0. The size field stays right, and that is what lets the parser find the
    // packet behind this one.
    bad[1] = static_cast<uint8_t>(bad[1] + 1);
    auto good = Framed({4, 5});
    Feed(bad);
    Feed(good);
    // The rejected packet ends this round; the next one is read at the next call, as after a new receive.
    EXPECT_TRUE(Drain().empty());
    EXPECT_TRUE(log.Contains("UnmapperBuffer error cbDataKind:1 cbCheckCode:"));
    auto got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::vector<uint8_t>{4, 5}));
}

TEST_F(PacketParserTest, UnmappedPayloadIsAcceptedAsItIs) {
    // Kind 0, check byte 0, size 6 = 4 + 2 with the low byte first. The bytes add up to 85, which
    // would fail the check of a mapped packet, so this also shows that kind 0 is not checked.
    std::vector<uint8_t> raw{0, 0, 6, 0, 42, 43};
    Feed(raw);
    auto got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (std::vector<uint8_t>{42, 43}));
}

TEST_F(PacketParserTest, SizeBelowHeaderFails) {
    // A size of 3 cannot even cover the 4-byte header. Unlike a bad check byte, which drops one
    // packet and goes on, this is raised as an exception.
    std::vector<uint8_t> raw{1, 0, 3, 0};
    Feed(raw);
    try {
        parser.RecvHandle();
        FAIL() << "no error for size 3";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "recv packet size error: 3");
    }
}

TEST_F(PacketParserTest, EmptyPayloadAndLargestPayload) {
    // A packet that is only a header still counts: Drain must return one empty payload, which is
    // different from returning none.
    Feed(Framed({}));
    auto got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].empty());
    std::vector<uint8_t> big(Wire::kMaxPayload, 0x5C);
    Feed(Framed(big));
    got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], big);
    // One byte over the limit is refused on the sending side.
    std::vector<uint8_t> tooBig(Wire::kMaxPayload + 1);
    EXPECT_THROW(parser.SendHandle(tooBig.data(), tooBig.size()), std::runtime_error);
}

TEST(CircularBuffer, ThreeChunksForTwentyThousandBytes) {
    CircularBuffer buffer;
    std::vector<uint8_t> data(20000);
    // Neighbouring bytes differ by 7, so a byte lost or repeated where two chunks meet shows up in
    // the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    buffer.Write(data.data(), 0, data.size());
    EXPECT_EQ(buffer.ChunkCount(), 3u);
    EXPECT_EQ(buffer.Length(), 20000);
    std::vector<uint8_t> back(20000);
    EXPECT_EQ(buffer.Read(back.data(), back.size(), 0, back.size()), 20000);
    EXPECT_EQ(back, data);
    // Reading everything puts two of the three chunks aside for reuse, which the next write then
    // relies on.
    EXPECT_EQ(buffer.CacheCount(), 2u);
    EXPECT_EQ(buffer.Length(), 0);
    // Reused chunks keep the queue consistent.
    buffer.Write(data.data(), 0, 9000);
    EXPECT_EQ(buffer.Length(), 9000);
    // Offset 5 plus count 6 needs 11 bytes in a destination of 10, so the read is refused although
    // 9000 bytes are queued.
    EXPECT_THROW(buffer.Read(back.data(), 10, 5, 6), std::runtime_error);
    MemoryStream s;
    EXPECT_THROW(buffer.Read(s, 9001), std::runtime_error);
    // All 9000 bytes must still be there: neither of the two refused reads may have taken any.
    buffer.Read(s, 9000);
    EXPECT_TRUE(std::equal(s.GetBuffer(), s.GetBuffer() + 9000, data.begin()));
}

// Filling a chunk exactly and then emptying it leaves both the read and the write position at its
// end. The next byte must still find a valid place and be counted as one.
TEST(CircularBuffer, ExactlyOneChunkThenMore) {
    CircularBuffer buffer;
    std::vector<uint8_t> data(CircularBuffer::ChunkSize, 1);
    buffer.Write(data.data(), 0, data.size());
    std::vector<uint8_t> back(data.size());
    buffer.Read(back.data(), back.size(), 0, back.size());
    EXPECT_EQ(buffer.Length(), 0);
    buffer.WriteByte(9);
    EXPECT_EQ(buffer.Length(), 1);
    uint8_t b = 0;
    EXPECT_EQ(buffer.Read(&b, 1, 0, 1), 1);
    EXPECT_EQ(b, 9);
}

TEST(ByteMapper, TablesAreInversePermutations) {
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(Wire::g_RecvByteMap[Wire::g_SendByteMap[i]], i);
        EXPECT_EQ(Wire::g_SendByteMap[Wire::g_RecvByteMap[i]], i);
    }
}

TEST(ByteMapper, VectorPathsMatchPortablePathOnEveryByte) {
    struct Form {
        const char* name;
        bool available;
        uint8_t (*map)(uint8_t*, size_t);
        uint8_t (*unmap)(uint8_t*, size_t);
    };
    const Form forms[] = {{"AVX2", ByteMapper::HasAvx2(), ByteMapper::MapAvx2, ByteMapper::UnmapAvx2},
                          {"AVX-512", ByteMapper::HasAvx512(), ByteMapper::MapAvx512, ByteMapper::UnmapAvx512}};
    // The fixed seed makes a failing block come out the same on every run.
    std::mt19937 random(7);
    // Short blocks, blocks with a tail (60, 63, 65, 95, 127) and long runs.
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        if (!form.available) continue;  // that form falls back to the next simpler one
        for (size_t size : {0, 1, 12, 31, 32, 33, 60, 63, 64, 65, 95, 127, 128, 255, 256, 1000, 4096, 16384}) {
            SCOPED_TRACE(size);
            std::vector<uint8_t> data(size);
            // From 256 bytes up, the first 256 positions hold each value 0 to 255 once, so every
            // table entry is used; the other bytes are random.
            for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(size >= 256 && i < 256 ? i : random());
            // The mapping works in place, so each form gets its own copy and `data` stays as the
            // reference.
            auto a = data, b = data;
            EXPECT_EQ(ByteMapper::MapPortable(a.data(), a.size()), form.map(b.data(), b.size()));
            EXPECT_EQ(a, b);
            // Agreement between two forms is not enough, since both could be wrong in the same
            // way; the table decides.
            for (size_t i = 0; i < size; ++i) ASSERT_EQ(a[i], Wire::g_SendByteMap[data[i]]);
            EXPECT_EQ(ByteMapper::UnmapPortable(a.data(), a.size()), form.unmap(b.data(), b.size()));
            EXPECT_EQ(a, b);
            EXPECT_EQ(a, data);
        }
    }
    // The copying forms (the fastest the CPU has), and that they write nothing past the end.
    for (size_t size : {0, 1, 12, 60, 63, 64, 65, 127, 1000, 16384}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> data(size);
        for (auto& byte : data) byte = static_cast<uint8_t>(random());
        // The 64 guard bytes are as long as one AVX-512 vector, so a full-width store at the tail
        // would change some of them.
        std::vector<uint8_t> copied(size + 64, 0xEE);
        auto c = data;
        EXPECT_EQ(ByteMapper::MapCopy(data.data(), copied.data(), size), ByteMapper::MapPortable(c.data(), size));
        EXPECT_EQ(std::vector<uint8_t>(copied.begin(), copied.begin() + size), c);
        EXPECT_EQ(std::count(copied.begin() + size, copied.end(), 0xEE), 64);
        std::vector<uint8_t> restored(size + 64, 0xEE), viaPortable(size);
        EXPECT_EQ(ByteMapper::UnmapCopy(copied.data(), restored.data(), size),
                  ByteMapper::UnmapCopyPortable(copied.data(), viaPortable.data(), size));
        EXPECT_EQ(std::vector<uint8_t>(restored.begin(), restored.begin() + size), data);
        EXPECT_EQ(std::count(restored.begin() + size, restored.end(), 0xEE), 64);
        EXPECT_EQ(viaPortable, data);
    }
}

// A command header and its body substituted in one step are the two substituted back to back; nothing past
// them is written, whichever of the two is empty and whether or not they fit one vector.
TEST(ByteMapperTest, JoinedCopyIsTheCopyOfBothPiecesBackToBack) {
    // 12+52 and 1+63 fill a 64-byte vector exactly, and 12+53 goes one byte over. In the cases
    // with a zero, data() of the empty vector may be a null pointer.
    const std::pair<size_t, size_t> cases[] = {{0, 0},  {12, 0}, {0, 48},  {12, 48},
                                               {12, 52}, {1, 63}, {12, 53}, {12, 5000}};
    for (auto [headSize, bodySize] : cases) {
        SCOPED_TRACE(testing::Message() << headSize << "+" << bodySize);
        std::vector<uint8_t> head(headSize), body(bodySize);
        // Head and body start from different values, for 12+52 at 84 and 157, so pieces joined in
        // the wrong order cannot match.
        std::iota(head.begin(), head.end(), static_cast<uint8_t>(headSize * 7));
        std::iota(body.begin(), body.end(), static_cast<uint8_t>(bodySize * 3 + 1));
        std::vector<uint8_t> joined = head;
        joined.insert(joined.end(), body.begin(), body.end());
        std::vector<uint8_t> expected(joined.size());
        const uint8_t sum = ByteMapper::MapCopyPortable(joined.data(), expected.data(), joined.size());
        std::vector<uint8_t> out(joined.size() + 64, 0xEE);
        EXPECT_EQ(ByteMapper::MapCopyJoined(head.data(), headSize, body.data(), bodySize, out.data()), sum);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + joined.size()), expected);
        EXPECT_EQ(std::count(out.begin() + joined.size(), out.end(), 0xEE), 64);
    }
}

TEST(CircularBuffer, VisitsARangeOfQueuedBytesAcrossChunks) {
    CircularBuffer buffer;
    std::vector<uint8_t> data(20000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13);
    buffer.Write(data.data(), 0, data.size());
    buffer.Consume(100);  // the front is no longer a chunk's start
    // begin and end are offsets from the current front, not from the first byte written: after the
    // Consume, offset 0 is data[100]. The range 8000 to 8200 crosses a chunk end and so comes in
    // two pieces, and an empty range makes no call.
    struct Case {
        size_t begin, end, maxChunks, pieces;
    } cases[] = {{0, 19900, 64, 3}, {0, 19900, 2, 2}, {8000, 8200, 64, 2}, {50, 60, 64, 1}, {19900, 19900, 64, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.begin);
        std::vector<uint8_t> seen;
        size_t visited = buffer.VisitQueued(c.begin, c.end, c.maxChunks, [&](const uint8_t* p, size_t n) {
            seen.insert(seen.end(), p, p + n);
        });
        EXPECT_EQ(visited, c.pieces);
        // With maxChunks 2 the visit stops before the end of the range, so only the number of
        // pieces is compared there.
        if (c.maxChunks >= 3) {
            EXPECT_TRUE(std::equal(seen.begin(), seen.end(), data.begin() + 100 + static_cast<long>(c.begin)));
            EXPECT_EQ(seen.size(), c.end - c.begin);
        }
    }
    const uint8_t* front = nullptr;
    EXPECT_EQ(buffer.FrontSpan(front), static_cast<size_t>(CircularBuffer::ChunkSize - 100));
    EXPECT_EQ(*front, data[100]);
    // The tail has room for what is left of the last chunk, and no more.
    const size_t room = static_cast<size_t>(CircularBuffer::ChunkSize - buffer.LastIndex);
    // The span has to be contiguous: a request one byte too long gets null instead of moving on to
    // a new chunk.
    EXPECT_EQ(buffer.TailSpan(room + 1), nullptr);
    uint8_t* tail = buffer.TailSpan(room);
    ASSERT_NE(tail, nullptr);
    std::memset(tail, 0xAB, room);
    // Bytes written into the tail span join the queue only with this call.
    buffer.CommitTail(room);
    EXPECT_EQ(buffer.Length(), static_cast<int64_t>(19900 + room));
    // Asking for more than is queued just empties the queue; it is not an error.
    buffer.Consume(100000);
    EXPECT_EQ(buffer.Length(), 0);
    EXPECT_EQ(buffer.FrontSpan(front), 0u);
}
