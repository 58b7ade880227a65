/*
 * Creates one row for each of the 64 bank slots.
 */
#include "ui/library/Plugin_File.h"

Plugin_File::Plugin_File (SlotName names)
    : slotName (std::move (names))
{
    rebuildRows (numSlots);
}
