// Arrays handed to the program: allocated through the frustrum, remembered with
// their size, and released exactly once by PK_MEMORY_free or a release function.
#include "kernel/call.h"

namespace mk {

void* Session::allocate(int64_t bytes) {
    if (!hasFrustrum) fail(pkx::err::no_frustrum);
    void* p = nullptr;
    int code = 0;
    frustrum.allocate(bytes, &p, &code);
    if (code != 0 || !p) throw Error{pkx::err::internal_failure, nullptr, 0, 0, pkx::severity::serious};
    handedOut[p] = bytes;
    return p;
}

void Session::release(void* p) {
    if (!p) return;
    auto it = handedOut.find(p);
    // Blocks the program made itself with the frustrum allocator have no recorded size.
    int64_t bytes = it == handedOut.end() ? 0 : it->second;
    if (it != handedOut.end()) handedOut.erase(it);
    int code = 0;
    if (hasFrustrum) frustrum.release(bytes, p, &code);
}

}  // namespace mk

using namespace mk;

int PK_MEMORY_free(void* pointer) {
    return fenced("PK_MEMORY_free", [&] { Session::get().release(pointer); }, Needs::nothing);
}

int PK_MEMORY_block_f(pkx::MemoryBlock** blocks) {
    return fenced(
        "PK_MEMORY_block_f",
        [&] {
            if (!blocks) fail(pkx::err::bad_argument, "blocks", 1);
            pkx::MemoryBlock* block = *blocks;
            while (block) {
                pkx::MemoryBlock* next = block->next;
                Session::get().release(block);  // the bytes live in the same allocation
                block = next;
            }
            *blocks = nullptr;
        },
        Needs::nothing);
}
