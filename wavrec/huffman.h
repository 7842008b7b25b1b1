// The Huffman code of the adaptive lossy coder, built the same way on both sides.
//   HuffmanTree               children of the internal nodes and the root
//   BuildHuffmanTree          the tree of a symbol histogram
//   HuffmanWalk               one symbol read from a bit source
//
// Construction: the symbols with a nonzero count, in increasing order, fill a binary min-heap by
// count at positions 1..m, heapified from m / 2 down to 1. Sift-down moves to the right child
// when the left child's count is greater than or equal to the right's, and stops only when the
// moving entry's count is strictly smaller than the child's. Repeatedly the root (smallest) is
// taken, the last entry moves to the root and is sifted down, and an internal node numbered
// symbols - 1 + (entries left in the heap) is made with the removed node as its 0-child and the
// node now at the root as its 1-child; the new node, with the summed count, replaces the root
// and is sifted down. Codes are read from the root, most significant bit first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wavrec {

struct HuffmanTree {
    uint32_t symbols = 0;        // leaves are 0 .. symbols - 1
    std::vector<int32_t> zero;   // by node number; -1 for a leaf or an unused number
    std::vector<int32_t> one;
    int32_t root = -1;           // a leaf when only one symbol has a count
};

// counts has one entry per symbol. false when no symbol has a count or the counts overflow.
bool BuildHuffmanTree(const uint32_t* counts, uint32_t symbols, HuffmanTree& tree);

}  // namespace wavrec
