// Allocator: giving the heap's free memory back to the system.
//
// glibc returns a freed block to the system only when it was mapped on its own or lies free at the top of
// its arena; the free pages among live blocks stay resident. Work that decodes and drops many records
// (a full refresh, a day of bills) leaves such pages in every arena it ran on, and resident memory stays
// at the work's peak long after it ended.
//
// Thread safety: may be called from any thread at any time; allocations on other threads wait on the
// arena being trimmed.
#pragma once

namespace Allocator {

// Gives back every whole free page of every arena. The cost grows with the heap (a walk over its free
// blocks), so it belongs after work that freed much, not after every request.
void ReturnFreeMemory();

}  // namespace Allocator
