/*
 * Hands the plug bank a reader that takes each parameter value by index from the live table, so a
 * slot can be stored from it; the library file comes from the data folder.
 */
#include "link/ArrangementBank.h"
#include "model/ParameterTable.h"

ArrangementBank::ArrangementBank (const ParameterTable& liveValues, const DataFolder& folder)
    : table (liveValues), dataFolder (folder)
{
}

ArrangementRecord ArrangementBank::storeLiveArrangement (const juce::String& name, int slot)
{
    return plugBank.storeLiveIntoSlot ([this] (int index) { return table.value (index); }, name, slot);
}

juce::File ArrangementBank::getLibraryFile() const
{
    return dataFolder.libraryFile();
}
