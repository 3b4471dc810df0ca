#include "unlha32/codec/lzh_encoder.h"

#include "unlha32/codec/block_splitter.h"
#include "unlha32/codec/method.h"

namespace lha {
namespace {

constexpr MatchTuning kTuning{64, 32, 128, 32, 1};

}  // namespace

template <class P>
Status PackLzh(Source& src, PackedOut& out, unsigned long long maxSize, PackResult& result, PackBuffers& buffers) {
  if (!buffers.finder || buffers.finder->WindowBits() != P::kDictBits)
    buffers.finder.reset(new MatchFinder(P::kDictBits, kTuning));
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
    EncodeBlocks(block, P::kNP, P::kPBit, bits, last);
    prices.FromFrequencies(last.c, last.p, P::kNP);
    block.Clear();
    return drain();
  };

  // Lazy matching: a match is held while up to kTuning.depth - 1 later positions are
  // tried for one that saves more. `waiting` bytes before the current position are
  // not yet coded; a held match begins at the first of them.
  unsigned heldLen = 0, heldDist = 0, waiting = 0;
  int heldGain = 0;
  for (;;) {
    if (mf.Ahead() < MatchFinder::kLookahead && !mf.Ended()) {
      if (!mf.Fill(src)) return Status::ReadError;
      if (mf.BytesRead() > maxSize) return Status::TooLarge;
    }
    if (mf.Ahead() == 0) break;
    const bool enter = mf.Ahead() >= kThreshold;
    int32_t head = enter ? mf.Insert() : MatchFinder::kNil;
    const bool look = enter && heldLen < kTuning.lazy;
    unsigned len = 0, dist = 0;
    // Savings count against spelling every byte as a literal, so a later match wins
    // by saving more than the held one: the bytes between go as literals either way.
    int gain = heldLen ? heldGain : 0;
    if (look) len = mf.Best(head, heldLen ? heldLen : kThreshold - 1, prices, dist, gain);
    if (len) {
      // Saves more than the held match: the bytes before it go as literals.
      for (; waiting > 0; --waiting) {
        block.Literal(mf.Back(waiting));
        if (block.Full() && !endBlock()) return Status::WriteError;
      }
      heldLen = len;
      heldDist = dist;
      heldGain = gain;
      waiting = 1;
      mf.Advance();
    } else if (heldLen && look && waiting < kTuning.depth) {
      ++waiting;
      mf.Advance();
    } else if (heldLen) {
      block.Match(heldLen, heldDist);
      mf.AdvanceInserting(heldLen - waiting);
      heldLen = 0;
      waiting = 0;
    } else {
      block.Literal(mf.Back(0));
      mf.Advance();
    }
    if (block.Full() && !endBlock()) return Status::WriteError;
  }
  if (heldLen) {
    block.Match(heldLen, heldDist);
    waiting = 0;
  }
  for (; waiting > 0; --waiting) {
    block.Literal(mf.Back(waiting));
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
template Status PackLzh<Lh5>(Source&, PackedOut&, unsigned long long, PackResult&, PackBuffers&);
template Status PackLzh<Lh7>(Source&, PackedOut&, unsigned long long, PackResult&, PackBuffers&);

}  // namespace lha
