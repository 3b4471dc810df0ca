// Where one block should end and the next begin: new tables cost bits, so a block
// is cut only where the symbols change enough to pay for them.
#pragma once

#include "unlha32/codec/bit_writer.h"
#include "unlha32/codec/block_encoder.h"

namespace lha {

// Writes all of b's symbols as one or more blocks; last and lastLengths receive the
// counts and code lengths of the last block written.
void EncodeBlocks(const BlockSymbols& b, unsigned np, unsigned pbit, BitWriter& out, SymbolCounts& last,
                  BlockLengths& lastLengths);

}  // namespace lha
