// Handing the pages of freed heap blocks back to the system. The allocator keeps them
// for reuse, so without this a session's peak stays resident after a close or a large
// delete.
#pragma once

namespace zp {

// Blocks of a few megabytes and more (a body's drawing and vertex records, their copies
// on the way to the view) are mapped on their own and go back as soon as they are
// freed; in the heap they would leave holes that smaller live blocks pin. Once, at start.
void mapLargeBlocksOnTheirOwn();

// Returns the free pages inside the heap. It walks the free lists, so it is called
// where a person waits anyway: a close, a large delete.
void returnFreedHeapPages();

}  // namespace zp
