// Counts the heap calls a thread makes while its counting window is open,
// so that tests can show that a conversion never touches the heap.
#ifndef QEFGCVT_TESTS_ALLOCATION_COUNTER_H
#define QEFGCVT_TESTS_ALLOCATION_COUNTER_H

namespace alloc_counter {

// Wires the counter; false when a sanitizer refuses its hooks.  Then proves
// that the window sees an allocation made inside it and nothing outside.
bool ready();
// Opens or closes this thread's window.
void counting(bool on);
// The calls counted since the last take(), from every thread.
long take();

}  // namespace alloc_counter

#endif
