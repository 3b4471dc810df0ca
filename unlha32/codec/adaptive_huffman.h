// The adaptive Huffman trees of -lh1- and -lh2-: slots kept in non-increasing weight
// order, an internal slot naming the pair of adjacent slots below it, halved when the
// root's weight reaches 0x8000. -lh2-'s offset tree starts with one symbol and grows.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "unlha32/codec/bit_reader.h"

namespace lha {

class AdaptiveTree {
 public:
  explicit AdaptiveTree(unsigned symbols);
  // Every symbol at weight 1.
  void Reset();
  // Symbol 0 alone, as the root; then symbols join by Add. The root's weight is pinned
  // and a separate count decides the halving. `countSingle`: jLHA's writer counts the
  // uses of the lone symbol where LHA's does not.
  void ResetGrowing(bool countSingle);
  void Add(unsigned symbol);
  unsigned Count() const { return leaves_; }
  unsigned Decode(BitReader& br) const {
    uint32_t slot = 0;
    for (unsigned depth = 0; !leaf_[slot]; ++depth) {
      if (depth % 32 == 0) br.Refill();
      slot = link_[slot] - br.Get(1);
    }
    return link_[slot];
  }
  void Update(unsigned symbol);
  // The bits Decode reads to reach symbol, in reading order: what a packer writes.
  std::vector<uint8_t> Code(unsigned symbol) const;

 private:
  void Rebuild();
  void Exchange(uint32_t a, uint32_t b);
  void SetParents(uint32_t slot);

  unsigned n_;
  unsigned leaves_ = 0;
  bool growing_ = false, countSingle_ = false;
  uint32_t total_ = 0;  // the growing tree's count of updates since its last halving
  std::vector<uint32_t> weight_;
  std::vector<uint32_t> link_;    // a leaf's symbol, or an internal slot's bit-0 child c (bit 1: c - 1)
  std::vector<uint8_t> leaf_;
  std::vector<uint32_t> parent_;  // of each slot
  std::vector<uint32_t> where_;   // each symbol's slot
};

}  // namespace lha
