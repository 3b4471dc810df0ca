#include "unlha32/codec/lzh_encoder.h"

#include "unlha32/codec/block_splitter.h"
#include "unlha32/codec/method.h"

namespace lha {
namespace {

// A 64 KiB window fills chains deeper than an 8 KiB one: -lh7- walks fewer candidates
// to pack about as fast.
template <class P>
constexpr MatchTuning kTuning{P::kDictBits > 13 ? 48u : 64u, 32, 256, 64};

}  // namespace

template <class P>
Status PackLzh(Source& src, PackedOut& out, unsigned long long maxSize, PackResult& result, PackBuffers& buffers) {
  if (!buffers.finder || buffers.finder->WindowBits() != P::kDictBits)
    buffers.finder.reset(new MatchFinder(P::kDictBits, kTuning<P>));
  if (!buffers.block) buffers.block.reset(new BlockSymbols);
  MatchFinder& mf = *buffers.finder;
  mf.Reset();
  BlockSymbols& block = *buffers.block;
  block.Clear();
  BitWriter& bits = buffers.bits;
  bits.Clear();
  unsigned long long packed = 0;
  Prices& prices = buffers.prices;
  if (buffers.pricesNp != P::kNP) prices.Initial(P::kNP);
  buffers.pricesNp = P::kNP;

  auto drain = [&]() {
    packed += bits.Size();
    bool ok = bits.Size() == 0 || out.Put(bits.Data(), bits.Size(), mf.BytesRead());
    bits.Drop();
    return ok;
  };
  auto endBlock = [&]() {
    SymbolCounts last;
    BlockLengths lengths;
    EncodeBlocks(block, P::kNP, P::kPBit, bits, last, lengths);
    prices.FromBlock(lengths.c, lengths.p, last.c, P::kNP);
    block.Clear();
    return drain() && out.BlockDone(mf.BytesRead() - mf.Ahead(), packed);
  };

  // Lazy matching: a match is held while the next position is tried for one that
  // saves more.
  unsigned heldLen = 0, heldDist = 0;
  int heldGain = 0;
  for (;;) {
    if (mf.Ahead() < MatchFinder::kLookahead && !mf.Ended()) {
      if (!mf.Fill(src)) return Status::ReadError;
      if (mf.BytesRead() > maxSize) return Status::TooLarge;
    }
    if (mf.Ahead() == 0) break;
    const bool enter = mf.Ahead() >= kThreshold;
    int32_t head = enter ? mf.Insert() : MatchFinder::kNil;
    unsigned len = 0, dist = 0;
    // Savings count against spelling every byte as a literal, so the later match wins
    // by saving more than the held one: the byte between goes as a literal either way.
    int gain = heldLen ? heldGain : 0;
    // A later match only as long as the held one may still win by being nearer.
    if (enter && heldLen < kTuning<P>.lazy)
      len = mf.Best(head, heldLen ? heldLen - 1 : kThreshold - 1, prices, dist, gain);
    if (len) {
      if (heldLen) {
        block.Literal(mf.Back(1));
        if (block.Full() && !endBlock()) return Status::WriteError;
      }
      heldLen = len;
      heldDist = dist;
      heldGain = gain;
      mf.Advance();
    } else if (heldLen) {
      // The held match began one byte back; it never reaches past the data, so none
      // is left held when the data ends.
      block.Match(heldLen, heldDist);
      mf.AdvanceInserting(heldLen - 1);
      heldLen = 0;
    } else {
      block.Literal(mf.Back(0));
      mf.Advance();
    }
    if (block.Full() && !endBlock()) return Status::WriteError;
  }
  if (block.n > 0 && !endBlock()) return Status::WriteError;
  bits.Finish();
  if (!drain()) return Status::WriteError;
  result.size = mf.BytesRead();
  result.crc = mf.Crc();
  result.packed = packed;
  return Status::Ok;
}

template Status PackLzh<Lh4>(Source&, PackedOut&, unsigned long long, PackResult&, PackBuffers&);  // tests
template Status PackLzh<Lh6>(Source&, PackedOut&, unsigned long long, PackResult&, PackBuffers&);  // tests
template Status PackLzh<Lhx>(Source&, PackedOut&, unsigned long long, PackResult&, PackBuffers&);  // tests
template Status PackLzh<Lh5>(Source&, PackedOut&, unsigned long long, PackResult&, PackBuffers&);
template Status PackLzh<Lh7>(Source&, PackedOut&, unsigned long long, PackResult&, PackBuffers&);

}  // namespace lha
