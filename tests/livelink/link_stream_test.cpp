// The stream a live scene writes into: every byte a flush hands on reaches
// the sink, in order, before settled() runs; what the stream still buffers
// reaches it when the stream closes; and whatever the sink does, the stream
// itself never fails.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/livelink/link_stream.h"

namespace {

using livelink::LinkStream;

// Bytes no run of which repeats within the pipe's or the stream's size, so a
// lost, doubled or swapped chunk shows.
std::string pattern(size_t size) {
    std::string bytes(size, '\0');
    unsigned state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

std::string settledBytes(const LinkStream& stream, const std::string& received) {
    std::string copy;
    stream.settled([&] { copy = received; });
    return copy;
}

TEST(LinkStream, EveryFlushedByteReachesTheSinkInOrderBeforeSettledRuns) {
    std::string received;
    LinkStream stream([&](const char* data, size_t size) { received.append(data, size); });
    FILE* file = stream.file();
    ASSERT_NE(file, nullptr);
    // Several times the stream's buffer and the pipe behind it on Windows,
    // in odd pieces.
    const std::string bytes = pattern(5u << 20);
    size_t written = 0;
    for (size_t piece = 1; written < bytes.size(); piece = piece * 7 % 100003 + 1) {
        const size_t size = std::min(piece, bytes.size() - written);
        ASSERT_EQ(std::fwrite(bytes.data() + written, 1, size, file), size);
        written += size;
        if (written % 3 == 0) {
            ASSERT_EQ(std::fflush(file), 0);
            EXPECT_EQ(settledBytes(stream, received), bytes.substr(0, written));
        }
    }
    ASSERT_EQ(std::fflush(file), 0);
    EXPECT_EQ(settledBytes(stream, received), bytes);
    EXPECT_EQ(std::ferror(file), 0);
}

TEST(LinkStream, WhatTheStreamStillBuffersReachesTheSinkWhenItCloses) {
    std::string received;
    {
        LinkStream stream([&](const char* data, size_t size) { received.append(data, size); });
        ASSERT_NE(stream.file(), nullptr);
        std::fputs("head ", stream.file());
        std::fflush(stream.file());
        std::fputs("tail", stream.file());
        EXPECT_EQ(settledBytes(stream, received), "head ");
    }
    EXPECT_EQ(received, "head tail");
}

TEST(LinkStream, TheSinkSeesEachChangeMadeInSettledForTheBytesFlushedAfterIt) {
    int link = 0;
    std::vector<std::pair<int, std::string>> received;
    LinkStream stream([&](const char* data, size_t size) { received.emplace_back(link, std::string(data, size)); });
    FILE* file = stream.file();
    ASSERT_NE(file, nullptr);
    for (int round = 1; round <= 20; ++round) {
        std::fprintf(file, "%d;", round);
        std::fflush(file);
        stream.settled([&] { link = round; });
    }
    std::string joined;
    for (size_t i = 0; i < received.size(); ++i) {
        // Bytes of round n were flushed while the link was n - 1.
        const int round = std::stoi(received[i].second);
        EXPECT_EQ(received[i].first, round - 1) << received[i].second;
        joined += received[i].second;
    }
    EXPECT_EQ(received.size(), 20u);
    EXPECT_EQ(joined, "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;");
}

TEST(LinkStream, ASinkThatDropsEverythingNeverFailsTheStream) {
    size_t offered = 0;
    LinkStream stream([&](const char*, size_t size) { offered += size; });
    FILE* file = stream.file();
    ASSERT_NE(file, nullptr);
    const std::string bytes = pattern(3u << 20);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    EXPECT_EQ(std::fprintf(file, "%s", "more"), 4);
    EXPECT_EQ(std::fflush(file), 0);
    EXPECT_EQ(std::ferror(file), 0);
    size_t seen = 0;
    stream.settled([&] { seen = offered; });
    EXPECT_EQ(seen, bytes.size() + 4);
}

}  // namespace
