#include "unlha32/codec/adaptive_huffman.h"

namespace lha {

AdaptiveTree::AdaptiveTree(unsigned symbols)
    : n_(symbols),
      weight_(2 * symbols - 1),
      link_(2 * symbols - 1),
      leaf_(2 * symbols - 1),
      parent_(2 * symbols - 1),
      where_(symbols) {
  Reset();
}

void AdaptiveTree::SetParents(uint32_t slot) {
  if (leaf_[slot]) {
    where_[link_[slot]] = slot;
  } else {
    parent_[link_[slot]] = slot;
    parent_[link_[slot] - 1] = slot;
  }
}

void AdaptiveTree::Reset() {
  growing_ = false;
  leaves_ = n_;
  const uint32_t last = 2 * n_ - 2;
  for (uint32_t s = 0; s < n_; ++s) {
    uint32_t slot = last - s;
    weight_[slot] = 1;
    link_[slot] = s;
    leaf_[slot] = 1;
    SetParents(slot);
  }
  for (uint32_t k = n_ - 1; k-- > 0;) {
    link_[k] = 2 * k + 2;
    leaf_[k] = 0;
    weight_[k] = weight_[2 * k + 1] + weight_[2 * k + 2];
    SetParents(k);
  }
  parent_[0] = 0;
}

void AdaptiveTree::ResetGrowing(bool countSingle) {
  growing_ = true;
  countSingle_ = countSingle;
  leaves_ = 1;
  total_ = 0;
  weight_[0] = 1;
  link_[0] = 0;
  leaf_[0] = 1;
  parent_[0] = 0;
  where_[0] = 0;
}

void AdaptiveTree::Add(unsigned symbol) {
  // The last slot, a leaf of the lowest weight, splits: its leaf moves down one, the new
  // symbol comes after it at weight 0.
  const uint32_t last = 2 * leaves_ - 2;
  weight_[last + 1] = weight_[last];
  link_[last + 1] = link_[last];
  leaf_[last + 1] = 1;
  weight_[last + 2] = 0;
  link_[last + 2] = symbol;
  leaf_[last + 2] = 1;
  link_[last] = last + 2;
  leaf_[last] = 0;
  SetParents(last);
  SetParents(last + 1);
  SetParents(last + 2);
  if (last == 0) weight_[0] = 0xFFFF;
  ++leaves_;
  Update(symbol);
}

void AdaptiveTree::Exchange(uint32_t a, uint32_t b) {
  // Weights are equal; the contents move, the slots' own parents stay.
  std::swap(link_[a], link_[b]);
  std::swap(leaf_[a], leaf_[b]);
  SetParents(a);
  SetParents(b);
}

void AdaptiveTree::Update(unsigned symbol) {
  if (growing_) {
    if (total_ == 0x8000) {
      Rebuild();
      total_ = weight_[0];
      weight_[0] = 0xFFFF;
    }
    if (leaves_ == 1 && countSingle_) ++weight_[0];
    ++total_;
  } else {
    if (weight_[0] == 0x8000) Rebuild();
    ++weight_[0];
  }
  uint32_t x = where_[symbol];
  while (x != 0) {
    uint32_t y = x;
    while (y > 1 && weight_[y - 1] == weight_[x]) --y;
    if (y != x) Exchange(x, y);
    x = y;
    ++weight_[x];
    x = parent_[x];
  }
}

std::vector<uint8_t> AdaptiveTree::Code(unsigned symbol) const {
  std::vector<uint8_t> bits;
  for (uint32_t slot = where_[symbol]; slot != 0; slot = parent_[slot])
    bits.insert(bits.begin(), static_cast<uint8_t>(link_[parent_[slot]] - slot));
  return bits;
}

void AdaptiveTree::Rebuild() {
  const uint32_t slots = 2 * leaves_ - 1;
  if (slots == 1) {
    weight_[0] = (weight_[0] + 1) / 2;
    return;
  }
  std::vector<uint32_t> symbols, weights;  // leaves from the lowest weight up
  for (uint32_t s = slots; s-- > 0;) {
    if (!leaf_[s]) continue;
    symbols.push_back(link_[s]);
    weights.push_back((weight_[s] + 1) / 2);
  }
  size_t next = 0;
  int64_t free = slots - 1;
  uint32_t c = slots - 1;
  auto placeLeaf = [&]() {
    weight_[free] = weights[next];
    link_[free] = symbols[next];
    leaf_[free] = 1;
    ++next;
    --free;
  };
  while (free >= 0) {
    while (free >= static_cast<int64_t>(c) - 1 && next < symbols.size()) placeLeaf();
    uint32_t f = weight_[c] + weight_[c - 1];
    while (next < symbols.size() && weights[next] <= f) placeLeaf();
    weight_[free] = f;
    link_[free] = c;
    leaf_[free] = 0;
    --free;
    c -= 2;
  }
  for (uint32_t s = 0; s < slots; ++s) SetParents(s);
  parent_[0] = 0;
}

}  // namespace lha
