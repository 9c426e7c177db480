#pragma once
// Memory the process has freed, handed back to the system: the allocator keeps what a burst of
// work (the first load's answers, decoded and dropped) freed, for the process to reuse, and it
// counts as the program's until it is used again.
namespace veldin::FreedMemory {

// Gives back what the allocator holds free, where it can; nothing where it cannot.
void giveBack();

}  // namespace veldin::FreedMemory
