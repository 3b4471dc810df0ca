// Streams that some Unix ports packed against a window of zeros decode with zeros when
// spaces fail the CRC, for those writers and methods only, and never pass off damage.
#include <gtest/gtest.h>

#include "tests/codec/quirk_streams.h"

namespace codec_test {
namespace {

enum class Claims { Zeros, Spaces };  // which decoding the header's CRC and size are of

struct Case {
  const char* what;
  char os;
  Claims claims;
  bool damaged;     // a bit of the stream flipped
  bool seekableIn;  // the archive can be read again
  bool seekableOut;
  bool sought;      // back to the entry's data, for a method that may be retried
  lha::Status want;
};

const Case kCases[] = {
    {"Unix entry packed against zeros", 'U', Claims::Zeros, false, true, true, true, lha::Status::Ok},
    {"the same stream from another system", 'M', Claims::Zeros, false, true, true, false, lha::Status::DataCrc},
    {"sound Unix entry", 'U', Claims::Spaces, false, true, true, false, lha::Status::Ok},
    {"damaged Unix entry", 'U', Claims::Zeros, true, true, true, true, lha::Status::DataCrc},
    {"archive that cannot be read again", 'U', Claims::Zeros, false, false, true, false, lha::Status::DataCrc},
    {"output that cannot go back", 'U', Claims::Zeros, false, true, false, true, lha::Status::DataCrc},
};

struct Method {
  const char* id;
  bool retried;  // a method the Unix ports packed that way
};

void PrintTo(const Method& m, std::ostream* os) { *os << m.id; }

class ZeroWindow : public ::testing::TestWithParam<Method> {};

TEST_P(ZeroWindow, RetriedWithZerosOnlyWhereThatCanBeRight) {
  const Method m = GetParam();
  const Plan plan = ZeroLedPlan();
  const Bytes zeros = Expand(plan, 0), spaces = Expand(plan, ' ');
  ASSERT_NE(CrcOf(zeros), CrcOf(spaces));
  const Bytes packed = PackPlan(m.id, plan);
  // Far enough in that the data lies past what was read with the header.
  const Bytes first = RandomBytes(100000, 5);
  const Bytes before = ToBytes("bytes the caller wrote before");
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(m.id) + ", " + c.what);
    Bytes stream = packed;
    if (c.damaged) stream[stream.size() / 2] ^= 0x04;
    const Bytes& claimed = c.claims == Claims::Zeros ? zeros : spaces;
    MemorySource src(Archive({Level2("first.bin", first), PackedEntry(m.id, "odd.bin", stream, claimed, c.os),
                              Level0("next.txt", kPlainNext, 0x20)}));
    src.chunk = 1000;
    src.seekable = c.seekableIn;
    lha::Reader r(src);
    lha::Entry e;
    MemorySink skipped;
    ASSERT_EQ(r.Next(e), lha::Status::Ok);
    ASSERT_EQ(r.Extract(skipped), lha::Status::Ok);
    ASSERT_EQ(r.Next(e), lha::Status::Ok);
    MemorySink out;
    ASSERT_TRUE(out.Write(before.data(), before.size()));
    out.seekable = c.seekableOut;
    const lha::Status want = c.claims == Claims::Zeros && c.want == lha::Status::Ok && !m.retried ? lha::Status::DataCrc : c.want;
    EXPECT_EQ(r.Extract(out), want);
    EXPECT_EQ(src.seeks, c.sought && m.retried ? 1 : 0) << "times the archive was sought back";
    if (want == lha::Status::Ok) {
      Bytes expected = before;
      expected.insert(expected.end(), claimed.begin(), claimed.end());
      EXPECT_TRUE(out.data == expected) << "nothing of the first try is left";
    }
    ASSERT_EQ(r.Next(e), lha::Status::Ok) << "the reader keeps its place";
    MemorySink next;
    EXPECT_EQ(r.Extract(next), lha::Status::Ok);
    EXPECT_TRUE(next.data == kPlainNext);
    EXPECT_EQ(r.Next(e), lha::Status::End);
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, ZeroWindow,
                         ::testing::Values(Method{"-lh1-", true}, Method{"-lh5-", true}, Method{"-lh6-", true},
                                           Method{"-lh7-", true}, Method{"-lh4-", false}),
                         [](const ::testing::TestParamInfo<Method>& i) { return std::string(i.param.id).substr(1, 3); });

// A retry must not leave the decoder filling with zeros for the entries after it.
TEST(ZeroWindowAfterwards, TheNextEntryDecodesWithSpacesAgain) {
  const Plan plan = ZeroLedPlan();
  const Bytes packed = PackPlan("-lh5-", plan);
  const Bytes zeros = Expand(plan, 0), spaces = Expand(plan, ' ');
  lha::Status end;
  const auto entries = ReadArchive(Archive({PackedEntry("-lh5-", "a.bin", packed, zeros, 'U'),
                                            PackedEntry("-lh5-", "b.bin", packed, spaces, 'M')}),
                                   end);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].status, lha::Status::Ok);
  EXPECT_TRUE(entries[0].data == zeros);
  EXPECT_EQ(entries[1].status, lha::Status::Ok);
  EXPECT_TRUE(entries[1].data == spaces);
}

}  // namespace
}  // namespace codec_test
