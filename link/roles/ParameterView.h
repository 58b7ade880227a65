#pragma once

#include <juce_core/juce_core.h>

// The keyboard's parameters as the editor reads them: the table's layout, the values the host and
// the keyboard hold, and their texts. Every read is 0 (or empty) outside the table.
class ParameterView
{
public:
    virtual ~ParameterView() = default;

    virtual int getParameterCount() const noexcept = 0;
    virtual bool hasParameter (int index) const noexcept = 0;
    virtual int getParameterGroup (int index) const noexcept = 0;
    virtual int getParameterChannel (int index) const noexcept = 0;
    virtual int getParameterIndexInGroup (int index) const noexcept = 0;
    virtual int getParameterSendKind (int index) const noexcept = 0;
    virtual int getParameterMinimum (int index) const noexcept = 0;
    virtual int getParameterMaximum (int index) const noexcept = 0;
    virtual int getParameterValue (int index) const noexcept = 0;
    virtual juce::String getParameterShortName (int index) const = 0;
    virtual juce::String getParameterValueText (int index, int value) const = 0;
    // The keyboard's mode: 1 program, 2 multi.
    virtual int getPlayingMode() const = 0;
};
