// The writer's edges: failures leave the archive as it was, sizes it refuses, headers
// whose size would read as an end marker.
#include <gtest/gtest.h>

#include "tests/codec/archive_util.h"

namespace codec_test {
namespace {

lha::Entry Named(const std::string& path, unsigned long long size = 0) {
  lha::Entry e;
  e.path = path;
  e.size = size;
  e.dosTime = kSomeDosTime;
  return e;
}

// Fails a write or a read in the middle of the second file: the writer reports it and
// winds back, so the archive finished afterwards holds the first and third files intact.
TEST(WriterFailure, AFailedFileLeavesTheArchiveUsable) {
  const Bytes first = TextBytes(50000, 1), second = TextBytes(80000, 2), third = TextBytes(9000, 3);
  for (lha::Method m : {lha::Method::Lh5, lha::Method::Stored}) {
    for (bool failRead : {false, true}) {
      SCOPED_TRACE(std::string(failRead ? "read" : "write") + (m == lha::Method::Stored ? " stored" : " lh5"));
      MemorySink sink;
      lha::Writer w(sink);
      MemorySource a(first), b(second), c(third);
      ASSERT_EQ(w.AddFile(Named("first"), a, m), lha::Status::Ok);
      const size_t before = sink.data.size();
      b.chunk = 4096;
      if (failRead)
        b.failAt = 40000;
      else
        sink.failAt = static_cast<long>(before + 5000);
      EXPECT_EQ(w.AddFile(Named("second"), b, m), failRead ? lha::Status::ReadError : lha::Status::WriteError);
      EXPECT_EQ(sink.Tell(), before);
      sink.failAt = -1;
      ASSERT_EQ(w.AddFile(Named("third"), c, m), lha::Status::Ok);
      ASSERT_EQ(w.Finish(), lha::Status::Ok);

      lha::Status end;
      auto entries = ReadArchive(sink.data, end);
      EXPECT_EQ(end, lha::Status::End);
      ASSERT_EQ(entries.size(), 2u);
      EXPECT_EQ(entries[0].entry.path, "first");
      EXPECT_TRUE(entries[0].data == first);
      EXPECT_EQ(entries[1].entry.path, "third");
      EXPECT_TRUE(entries[1].data == third);
    }
  }
}

// Counts what the writer reads, first passes, second passes and samples alike.
class CountingSource : public lha::Source {
 public:
  explicit CountingSource(MemorySource& inner) : inner_(inner) {}
  long long Read(uint8_t* buf, size_t n) override {
    long long got = inner_.Read(buf, n);
    if (got > 0) read += static_cast<unsigned long long>(got);
    return got;
  }
  bool Rewind() override { return inner_.Rewind(); }
  bool Seek(unsigned long long pos) override { return inner_.Seek(pos); }
  unsigned long long read = 0;

 private:
  MemorySource& inner_;
};

// A large file whose start does not shrink is stored after a look at a few samples,
// without packing it all first; one that shrinks anywhere the samples see is packed.
// Small files and files that shrink from the start are packed exactly as before.
TEST(WriterStoring, DataThatDoesNotShrinkIsStoredEarlyAndTheRestPackedAsBefore) {
  struct Case {
    const char* name;
    Bytes data;
    bool stored;
  };
  const Case cases[] = {
      {"noise", RandomBytes(2u << 20, 80), true},
      {"far repeats", FarRepeats(40), true},
      {"small noise", RandomBytes(300000, 81), true},
      {"noise, then text", Joined({RandomBytes(1u << 20, 82), TextBytes(1u << 20, 83)}), false},
      {"text, then noise", Joined({TextBytes(2u << 20, 84), RandomBytes(600000, 85)}), false},
      {"text", TextBytes(2u << 20, 86), false},
  };
  for (lha::Method m : {lha::Method::Lh5, lha::Method::Lh7}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (m == lha::Method::Lh7 ? " lh7" : " lh5"));
      MemorySource memory(c.data);
      memory.chunk = 16384;
      CountingSource src(memory);
      MemorySink sink;
      lha::Writer w(sink);
      ASSERT_EQ(w.AddFile(Named("f", c.data.size()), src, m), lha::Status::Ok);
      ASSERT_EQ(w.Finish(), lha::Status::Ok);
      lha::Status end;
      auto entries = ReadArchive(sink.data, end);
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].status, lha::Status::Ok);
      EXPECT_TRUE(entries[0].data == c.data);
      EXPECT_EQ(entries[0].entry.method, c.stored ? "-lh0-" : m == lha::Method::Lh7 ? "-lh7-" : "-lh5-");
      // Stored early: the store's pass, plus at most the first stretch and the samples.
      if (c.stored) {
        if (c.data.size() >= 512 * 1024) {
          EXPECT_LT(src.read, c.data.size() + 800 * 1024);
        }
        continue;
      }
      EXPECT_LT(entries[0].entry.packedSize, c.data.size() * 3 / 4);
      // Packed data is what a writer that never looks ahead makes of it, byte for byte,
      // unless the file had to be packed a second time after its first stretch.
      if (c.name == std::string("noise, then text")) continue;
      MemorySource once(c.data);
      once.rewindable = false;
      MemorySink plain;
      lha::Writer pw(plain);
      ASSERT_EQ(pw.AddFile(Named("f", c.data.size()), once, m), lha::Status::Ok);
      ASSERT_EQ(pw.Finish(), lha::Status::Ok);
      EXPECT_TRUE(plain.data == sink.data);
    }
  }
}

TEST(WriterLimits, FilesOf4GiBAreRefusedBeforeAnythingIsWritten) {
  MemorySink sink;
  lha::Writer w(sink);
  MemorySource data(Bytes(10, 1));
  EXPECT_EQ(w.AddFile(Named("huge", 0x100000000ull), data, lha::Method::Lh5), lha::Status::TooLarge);
  EXPECT_TRUE(sink.data.empty());
}

// The level-2 size field must never end in a zero byte: a reader would take it for the
// end of the archive. Names of every length around 256 bytes of header are tried.
TEST(WriterHeaders, SizeLowByteIsNeverZero) {
  for (size_t n = 180; n < 240; ++n) {
    std::vector<TestFile> files = {{std::string(n, 'n'), ToBytes("x")}, {"dir\\" + std::string(n, 'd'), {}, true},
                                   {"after", ToBytes("after")}};
    Bytes archive = PackFiles(files, lha::Method::Lh5);
    ASSERT_NE(archive[0], 0) << n;
    lha::Status end;
    auto entries = ReadArchive(archive, end);
    ASSERT_EQ(entries.size(), 3u) << n;
    EXPECT_EQ(entries[0].entry.path, files[0].path);
    EXPECT_EQ(entries[1].entry.path, files[1].path);
    EXPECT_TRUE(entries[2].data == ToBytes("after"));
  }
}

TEST(WriterHeaders, NamesTooLongForTheHeaderAreRefused) {
  MemorySink sink;
  lha::Writer w(sink);
  MemorySource data(Bytes(10, 1));
  EXPECT_EQ(w.AddFile(Named(std::string(70000, 'x')), data, lha::Method::Lh5), lha::Status::TooLarge);
  EXPECT_EQ(w.AddDirectory(Named(std::string(70000, 'x'))), lha::Status::TooLarge);
  EXPECT_TRUE(sink.data.empty());
}

}  // namespace
}  // namespace codec_test
