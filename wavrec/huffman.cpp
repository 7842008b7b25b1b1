// Huffman code construction of the adaptive lossy coder.
//   SiftDown (file-static), BuildHuffmanTree
#include "wavrec/huffman.h"

namespace wavrec {
namespace {

// Turns a symbol histogram into a code tree by merging the two smallest heap entries until one is
// left. The heap's treatment of equal counts decides the codes, so changing it would misread
// blocks already stored.
struct HeapEntry {
    uint64_t count;
    int32_t node;
};

// heap[1..size]; see huffman.h for the order of the moves.
void SiftDown(std::vector<HeapEntry>& heap, uint32_t size, uint32_t i) {
    const HeapEntry moving = heap[i];
    while (2 * i <= size) {
        uint32_t child = 2 * i;
        if (child + 1 <= size && heap[child].count >= heap[child + 1].count) ++child;
        if (moving.count < heap[child].count) break;
        heap[i] = heap[child];
        i = child;
    }
    heap[i] = moving;
}

}  // namespace

bool BuildHuffmanTree(const uint32_t* counts, uint32_t symbols, HuffmanTree& tree) {
    tree.symbols = symbols;
    // Node numbers reach at most 2 * symbols - 2, so leaves and internal nodes both fit.
    tree.zero.assign(size_t{symbols} * 2, -1);
    tree.one.assign(size_t{symbols} * 2, -1);
    tree.root = -1;
    // Entry 0 is a placeholder that keeps the children of i at 2i and 2i + 1.
    std::vector<HeapEntry> heap(1);
    for (uint32_t s = 0; s < symbols; ++s) {
        if (counts[s] != 0) heap.push_back({counts[s], static_cast<int32_t>(s)});
    }
    uint32_t size = static_cast<uint32_t>(heap.size() - 1);
    if (size == 0) return false;
    for (uint32_t i = size / 2; i >= 1; --i) SiftDown(heap, size, i);
    while (size > 1) {
        const HeapEntry removed = heap[1];
        heap[1] = heap[size];
        --size;
        SiftDown(heap, size, 1);
        // With 3 symbols, all counted, size is 2 and then 1, giving nodes 4 and 3.
        const int32_t node = static_cast<int32_t>(symbols - 1 + size);
        tree.zero[node] = removed.node;
        tree.one[node] = heap[1].node;
        heap[1] = {removed.count + heap[1].count, node};
        SiftDown(heap, size, 1);
    }
    tree.root = heap[1].node;
    return true;
}

}  // namespace wavrec
