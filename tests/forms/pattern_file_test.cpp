// The pattern file: completions of files made in a temporary directory,
// every result code, and a double of the file access that makes each call
// of a completion fail or come up short in turn.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "frame/header.h"
#include "frame/host.h"
#include "pattern/link.h"
#include "support/file_double.h"
#include "support/host_buffers.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Records = std::vector<std::vector<uint8_t>>;
namespace fs = std::filesystem;

void put_u16(Bytes& b, size_t at, uint16_t v) {
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
}

// A header whose every byte is set, so that what the completion keeps and
// what it rewrites both show.
Bytes file_header(uint16_t element_bytes) {
    Bytes h(64);
    for (size_t i = 0; i < h.size(); ++i) h[i] = (uint8_t)(0xA0 + i);
    const char number[] = "0123", name[] = "SAMPLE01", tag[] = "E017";
    for (int i = 0; i < 4; ++i) h[i] = (uint8_t)number[i];
    for (int i = 0; i < 8; ++i) h[32 + i] = (uint8_t)name[i];
    for (int i = 0; i < 4; ++i) h[60 + i] = (uint8_t)tag[i];
    put_u16(h, 4, element_bytes);
    return h;
}

// Header, then the head record and `records`.
Bytes pattern_file(const Records& records) {
    Bytes file = file_header((uint16_t)(8 * (records.size() + 1)));
    file.resize(file.size() + 8, 0);
    for (const auto& r : records) file.insert(file.end(), r.begin(), r.end());
    return file;
}

class PatternFile : public ::testing::Test {
protected:
    fs::path dir;
    std::string path;
    HostBuffers h;

    void SetUp() override {
        std::random_device seed;
        dir = fs::temp_directory_path() / ("vrn_pattern_file_" + std::to_string(seed()));
        fs::create_directories(dir);
        path = (dir / "pattern.bin").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    void write_file(const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    }
    Bytes read_file() const {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    int16_t complete(const char* file) {
        return fGet_Adat(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(), file);
    }
    int16_t complete() { return complete(path.c_str()); }
};

// Feed, line of three stitches, machine code 5; no end record.
const Records small_pattern = {feed_rec(20, 10), point_rec(0xC8, 0, 0, 10, 30, 0), func_rec(5)};

TEST_F(PatternFile, CompletionWorkedOutByHand) {
    const Bytes before = pattern_file(small_pattern);
    write_file(before);
    ASSERT_EQ(complete(), 0);

    // Stitches: the feed as one closing feed (27), the line of 30 at pitch 10
    // as three stitches of 10, the code; each tagged with the slot the
    // segment starts at.  No end record is added, so no end stitch.
    const Bytes tags = {0, 0, 1, 0, 1, 0, 1, 0, 2, 0};
    const Bytes stitches = {27, 0, 20, 0, 10, 0, 1, 0, 10, 0, 0, 0, 1, 0, 10, 0, 0, 0,
                            1,  0, 10, 0, 0,  0, 5, 0, 0,  0, 0, 0};
    Bytes expected = before;
    put_u16(expected, 4, 32);                   // four records
    put_u16(expected, 8, 0);                    // stitch bytes, high half first
    put_u16(expected, 10, 30);                  // five records of 6
    for (int i = 16; i < 24; ++i) expected[i] = 0;
    expected[60] = 'D', expected[61] = 'L', expected[62] = 'L';
    expected.insert(expected.end(), tags.begin(), tags.end());
    expected.insert(expected.end(), stitches.begin(), stitches.end());
    EXPECT_EQ(read_file(), expected);

    EXPECT_EQ(h.word(PW_STITCH_COUNT), 5);
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 4);
    EXPECT_EQ(Bytes(h.elements.begin(), h.elements.begin() + 32), Bytes(before.begin() + 64, before.end()));
    EXPECT_EQ(Bytes(pattern_header, pattern_header + 64), Bytes(expected.begin(), expected.begin() + 64));
}

TEST_F(PatternFile, LongerFileKeepsItsTailAndOddElementBytesAreReadWhole) {
    Bytes before = pattern_file(small_pattern);
    put_u16(before, 4, 35);  // four records and three bytes more
    before.insert(before.end(), {0xE1, 0xE2, 0xE3});
    const size_t image = 64 + 32 + 5 * 8;
    while (before.size() < image + 10) before.push_back((uint8_t)before.size());
    write_file(before);
    ASSERT_EQ(complete(), 0);
    const Bytes after = read_file();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[4], 32);
    EXPECT_EQ(Bytes(after.begin() + image, after.end()), Bytes(before.begin() + image, before.end()));
    // All 35 bytes were read into the host's buffer.
    EXPECT_EQ(Bytes(h.elements.begin() + 32, h.elements.begin() + 35), (Bytes{0xE1, 0xE2, 0xE3}));
}

// 5000 records: the head, 4998 lines alternating in direction, the end.
// 4991 lines of four stitches and seven of five, and the end stitch, make
// 20000 stitches.
Records full_pattern() {
    Records r;
    for (int i = 0; i < 4998; ++i) {
        int16_t length = (int16_t)(i < 7 ? 50 : 40);
        r.push_back(point_rec(0xC8, 0, 0, 10, (int16_t)(i % 2 ? -length : length), 0));
    }
    r.push_back(end_rec());
    return r;
}

TEST_F(PatternFile, FullPatternReadAndWrittenWhole) {
    const Bytes before = pattern_file(full_pattern());
    ASSERT_EQ(before.size(), 64u + 40000u);
    write_file(before);
    ASSERT_EQ(complete(), 0);
    ASSERT_EQ(h.word(PW_STITCH_COUNT), 20000);
    ASSERT_EQ(h.word(PW_ELEMENT_COUNT), 5000);
    const Bytes after = read_file();
    ASSERT_EQ(after.size(), 64u + 40000u + 40000u + 120000u);
    EXPECT_EQ(Bytes(after.begin() + 64, after.begin() + 40064), Bytes(before.begin() + 64, before.end()));
    EXPECT_EQ(Bytes(after.begin() + 40064, after.begin() + 80064), h.tags);
    EXPECT_EQ(Bytes(after.begin() + 80064, after.end()), h.stitches);
    EXPECT_EQ((Bytes{after[8], after[9], after[10], after[11]}), (Bytes{0x01, 0x00, 0xC0, 0xD4}));  // 120000
}

// Every refusal leaves the file as it was, in content and length.
struct Refusal {
    const char* name;
    Bytes (*file)();
    int16_t code;
};

const Refusal refusals[] = {
    {"shorter than its header",
     [] {
         Bytes f = pattern_file(small_pattern);
         f.resize(40);
         return f;
     },
     API_FILE_READ},
    {"shorter than its element bytes",
     [] {
         Bytes f = pattern_file(small_pattern);
         f.pop_back();
         return f;
     },
     API_FILE_READ},
    {"element bytes of 40008",
     [] {
         Bytes f = file_header(40008);
         f.resize(64 + 40008, 0);
         return f;
     },
     API_FILE_READ},
    {"element bytes 0", [] { return file_header(0); }, API_FILE_EMPTY},
    {"element bytes 7", [] { return file_header(7); }, API_FILE_EMPTY},
    // A spline point that announces more points, followed by a line: the
    // walk refuses the chain (89).
    {"a rebuild that fails",
     [] { return pattern_file({point_rec(0xD4, 1, 0, 10, 30, 0), point_rec(0xC8, 0, 0, 10, 30, 0), end_rec()}); },
     API_CONT_MISMATCH},
};

TEST_F(PatternFile, RefusalsLeaveTheFileAsItWas) {
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const Bytes before = r.file();
        write_file(before);
        FileDouble::Scope double_;
        EXPECT_EQ(complete(), r.code);
        EXPECT_EQ(read_file(), before);
        EXPECT_EQ(FileDouble::open_streams, 0);
        EXPECT_EQ(FileDouble::log.back().op, "close");
        for (const auto& call : FileDouble::log) EXPECT_NE(call.op, "write");
    }
}

TEST_F(PatternFile, TooManyRecordsAreRefusedBeforeAnyIsRead) {
    Bytes f = file_header(40008);
    f.resize(64 + 40008, 0x11);
    write_file(f);
    FileDouble::Scope double_;
    EXPECT_EQ(complete(), API_FILE_READ);
    int reads = 0;
    for (const auto& call : FileDouble::log) reads += call.op == "read";
    EXPECT_EQ(reads, 1);  // the header alone
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 5001);
}

TEST_F(PatternFile, FailedRebuildEmptiesTheListAndTheSizes) {
    write_file(pattern_file({point_rec(0xD4, 1, 0, 10, 30, 0), point_rec(0xC8, 0, 0, 10, 30, 0), end_rec()}));
    EXPECT_EQ(complete(), API_CONT_MISMATCH);
    EXPECT_EQ(Bytes(pattern_header + 4, pattern_header + 6), Bytes(2, 0));
    EXPECT_EQ(Bytes(pattern_header + 8, pattern_header + 12), Bytes(4, 0));
    EXPECT_EQ(link_table[0], LINK_END);
}

TEST_F(PatternFile, MissingFileIsNotCreated) {
    EXPECT_EQ(complete(), API_FILE_OPEN);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(PatternFile, UnopenableFileThroughTheDouble) {
    const Bytes before = pattern_file(small_pattern);
    write_file(before);
    FileDouble::Scope double_;
    FileDouble::faults[0] = FileDouble::Fault::fail;
    EXPECT_EQ(complete(), API_FILE_OPEN);
    EXPECT_EQ(read_file(), before);
    EXPECT_EQ(FileDouble::log.size(), 1u);
}

TEST_F(PatternFile, NoFileAccessWithoutBuffersOrPath) {
    const Bytes before = pattern_file(small_pattern);
    write_file(before);
    FileDouble::Scope double_;
    EXPECT_EQ(fGet_Adat(h.stitches.data(), nullptr, h.elements.data(), h.points.data(), h.params.data(), path.c_str()),
              API_FAILED);
    EXPECT_EQ(complete(nullptr), API_FILE_OPEN);
    EXPECT_TRUE(FileDouble::log.empty());
    EXPECT_EQ(read_file(), before);
}

// ---- fault injection ----------------------------------------------------------

// Feed, a closed spline whose moves miss its start by (3, -1), a line, the
// end.  The rebuild corrects the spline's last move in the host's buffer,
// so only the bytes read back from the file can restore it.
const Records closing_pattern = {
    feed_rec(40, 30),
    point_rec(0xD4, 1, 0, 20, 100, 0),
    point_rec(0xD4, 1, 0, 20, 50, 90),
    point_rec(0xD4, 1, 0, 20, -90, 60),
    point_rec(0xD4, 0, 0, 20, -57, -149),
    point_rec(0xC8, 0, 0, 20, 60, 20),
    end_rec(),
};

// The result a fault in call `index` of a completion must give: by the
// phase the clean run's log puts it in.
int16_t expected_code(const std::vector<FileDouble::Call>& clean, size_t index) {
    const std::string& op = clean[index].op;
    if (op == "open" || op == "unbuffer") return API_FILE_OPEN;
    if (op == "close") return 0;
    int rewinds = 0;
    for (size_t i = 0; i < index; ++i) rewinds += clean[i].op == "rewind";
    // Before the second rewind: reading (header, records, the save pass).
    return rewinds + (op == "rewind") < 2 ? API_FILE_READ : API_FILE_WRITE;
}

TEST_F(PatternFile, EveryCallFailingOrComingUpShortLeavesTheFile) {
    const Bytes grows = pattern_file(closing_pattern);  // the image grows past its end
    Bytes tail_added = grows;
    tail_added.resize(grows.size() + 4000, 0x5A);
    const Bytes longer = tail_added;  // longer than the image
    for (const Bytes* before : {&grows, &longer}) {
        SCOPED_TRACE(before == &grows ? "file shorter than the image" : "file longer than the image");
        write_file(*before);
        std::vector<FileDouble::Call> clean;
        Bytes completed;
        {
            FileDouble::Scope double_;
            ASSERT_EQ(complete(), 0);
            clean = FileDouble::log;
            completed = read_file();
        }
        ASSERT_EQ(clean[0].op, "open");
        ASSERT_EQ(clean[1].op, "unbuffer");  // before anything is read or written
        ASSERT_NE(Bytes(h.elements.begin(), h.elements.begin() + 56), Bytes(before->begin() + 64, before->begin() + 120))
            << "the rebuild corrects a record";
        for (size_t index = 0; index < clean.size(); ++index) {
            for (FileDouble::Fault fault : {FileDouble::Fault::fail, FileDouble::Fault::short_count}) {
                const bool transfer = clean[index].op == "read" || clean[index].op == "write";
                // A read that moved fewer than two bytes cannot come up shorter.
                if (fault == FileDouble::Fault::short_count && (!transfer || clean[index].moved < 2)) continue;
                SCOPED_TRACE(std::to_string(index) + " " + clean[index].op +
                             (fault == FileDouble::Fault::fail ? " fails" : " comes up short"));
                write_file(*before);
                FileDouble::Scope double_;
                FileDouble::faults[(int)index] = fault;
                const int16_t code = expected_code(clean, index);
                EXPECT_EQ(complete(), code);
                EXPECT_EQ(read_file(), code == 0 ? completed : *before);
                EXPECT_EQ(FileDouble::open_streams, 0);
                EXPECT_EQ(FileDouble::log.back().op, index == 0 ? "open" : "close");
            }
        }
    }
}

TEST_F(PatternFile, ShortWriteThenFailingPutBackStillGives1003) {
    const Bytes before = pattern_file(closing_pattern);
    write_file(before);
    std::vector<FileDouble::Call> clean;
    {
        FileDouble::Scope double_;
        ASSERT_EQ(complete(), 0);
        clean = FileDouble::log;
    }
    const int tags_write = (int)clean.size() - 3;  // header, records, tags, stitches, close
    ASSERT_EQ(clean[tags_write].op, "write");
    // After the short tags write: rewind, write back, cut, close.
    for (int second = 1; second <= 3; ++second) {
        SCOPED_TRACE(second);
        write_file(before);
        FileDouble::Scope double_;
        FileDouble::faults[tags_write] = FileDouble::Fault::short_count;
        FileDouble::faults[tags_write + second] = FileDouble::Fault::fail;
        EXPECT_EQ(complete(), API_FILE_WRITE);
        EXPECT_EQ(FileDouble::open_streams, 0);
        EXPECT_EQ(FileDouble::log.back().op, "close");
    }
    // Unhindered, the put-back is exactly those calls.
    write_file(before);
    FileDouble::Scope double_;
    FileDouble::faults[tags_write] = FileDouble::Fault::short_count;
    EXPECT_EQ(complete(), API_FILE_WRITE);
    std::vector<std::string> tail;
    for (size_t i = (size_t)tags_write + 1; i < FileDouble::log.size(); ++i) tail.push_back(FileDouble::log[i].op);
    EXPECT_EQ(tail, (std::vector<std::string>{"rewind", "write", "cut", "close"}));
    EXPECT_EQ(read_file(), before);
}

}  // namespace
