// Files a Mac archiver wrapped in MacBinary come out as the file itself when every sign of
// the wrapper is there, and as stored otherwise; the CRC always judges the stored stream.
#include <gtest/gtest.h>

#include "tests/codec/quirk_streams.h"
#include "unlha32/codec/mac_binary.h"

namespace codec_test {
namespace {

class MacBinaryData : public ::testing::TestWithParam<MacCase> {};

TEST_P(MacBinaryData, UnwrappedOnlyWhenEveryConditionHolds) {
  const MacCase& c = GetParam();
  Bytes wrapped;
  const Bytes archive = MacArchive(c, wrapped);
  for (size_t chunk : {static_cast<size_t>(-1), size_t{3}}) {
    lha::Status end;
    const auto entries = ReadArchive(archive, end, chunk);
    EXPECT_EQ(end, lha::Status::End);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].status, lha::Status::Ok);
    EXPECT_TRUE(entries[0].data == MacExpected(c, wrapped)) << entries[0].data.size() << " bytes out";
    EXPECT_EQ(entries[0].entry.size, wrapped.size()) << "the listed size is the stored one";
    EXPECT_EQ(entries[1].status, lha::Status::Ok);
    EXPECT_TRUE(entries[1].data == kPlainNext);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MacBinaryData, ::testing::ValuesIn(MacCases()),
                         [](const ::testing::TestParamInfo<MacCase>& i) { return std::string(i.param.name); });

// A damaged wrapped stream is a CRC error, wherever the damage is, and the walk goes on.
TEST(MacBinaryDamaged, ReportedAsADataCrcError) {
  const MacFile f = MacCases()[0].file;
  const Bytes wrapped = MacBinary(f);
  for (const char* method : {"-lh0-", "-lh5-"}) {
    lha::PackResult r;
    const Bytes packed = method[3] == '0' ? wrapped : PackedLzh<lha::Lh5>(wrapped, r);
    const Bytes entry = PackedEntry(method, f.name, packed, wrapped, 'm');
    const size_t dataAt = entry.size() - packed.size();
    std::vector<size_t> spots = {5, packed.size() / 2};  // a table or the header; the data fork
    if (method[3] == '0') spots.push_back(packed.size() - 1);  // the padding, covered too
    for (size_t spot : spots) {
      SCOPED_TRACE(std::string(method) + " byte " + std::to_string(spot));
      Bytes damaged = entry;
      damaged[dataAt + spot] ^= 0x10;
      lha::Status end;
      const auto entries = ReadArchive(Archive({damaged, Level0("next.txt", kPlainNext, 0x20)}), end);
      EXPECT_EQ(end, lha::Status::End);
      ASSERT_EQ(entries.size(), 2u);
      EXPECT_EQ(entries[0].status, lha::Status::DataCrc);
      EXPECT_EQ(entries[1].status, lha::Status::Ok);
      EXPECT_TRUE(entries[1].data == kPlainNext);
    }
  }
}

// Decoders hand out their bytes in pieces of any size; the header may be cut anywhere.
TEST(MacBinarySink, PiecesOfAnySizeGiveTheSameFork) {
  const MacFile f = {"piece.bin", RandomBytes(1000, 11), RandomBytes(77, 12)};
  const Bytes wrapped = MacBinary(f);
  lha::Entry e;
  e.path = "piece.bin";
  e.osId = 'm';
  e.size = wrapped.size();
  for (size_t piece : {1, 7, 127, 128, 129, 1200}) {
    MemorySink out;
    lha::MacBinarySink mac(out, e);
    for (size_t at = 0; at < wrapped.size(); at += piece)
      ASSERT_TRUE(mac.Write(wrapped.data() + at, std::min(piece, wrapped.size() - at)));
    EXPECT_TRUE(out.data == f.data) << "pieces of " << piece;
  }
}

}  // namespace
}  // namespace codec_test
