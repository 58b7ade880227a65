#include "link/MidiCntrState.h"

void MidiCntrState::loadChannelObjects (int channel, int insertChainId, int aux1ChainId, int aux2ChainId)
{
    if (channel < 0 || channel >= numChannels)
        return;

    auto& edit = rv8.getProgramEdit (channel);
    auto& chains = rv8.getFxChainBank();
    edit.parseProgramImage();
    edit.parseInsertSegment (chains.getSegmentBytes (insertChainId));
    edit.parseAux1Segment (chains.getSegmentBytes (aux1ChainId));
    edit.parseAux2Segment (chains.getSegmentBytes (aux2ChainId));
    refreshChannelLayers (channel);
}

void MidiCntrState::refreshChannelLayers (int channel)
{
    if (channel < 0 || channel >= numChannels)
        return;

    const auto& holder = rv8.getProgramEdit (channel).getLayerHolder();
    std::vector<ChannelListTables::Assignment> records;
    const int count = holder.getAssignCount();
    records.reserve ((size_t) count);
    for (int b = 0; b < count; ++b)
        records.push_back ({ holder.getSubSystem (b), holder.getAssignValue (b), holder.getSecondController (b),
                             holder.getAssignText (b) });

    // Straight into the table: nothing is queued for the host and no event is posted. A record
    // without an entry value (byte 2 is 0xFF, shown as "---") leaves the controller's value as it is:
    // only a value the controller can hold is written.
    for (const auto& listed : channelLists.refresh (channel, records))
    {
        const int index = ParameterTable::controllerIndex (channel, listed.controller);
        parameterTable.setNameText (index, listed.text);
        if (listed.value >= parameterTable.minimum (index) && listed.value <= parameterTable.maximum (index))
            parameterTable.setValue (index, listed.value);
    }
}
