#pragma once

// glibc raises its mmap threshold each time a large buffer is freed, after which the next
// large ones come from the heap and the threads' arenas: those fragment and are never given
// back, and a large block there grows by copying. A fixed threshold keeps every buffer of a
// megabyte or more in a mapping of its own, returned to the system when freed and grown by
// remapping: decoded pictures, and the scan data's long lists of photos and faces.
namespace LargeAllocations {

// Fixes the threshold, once per process; later calls do nothing.
void keepInOwnMappings();

} // namespace LargeAllocations
