/*
 * Merges several MIDI device layers behind one interface: device lists are joined in layer order,
 * and opening a port searches the layers in that same order and hands the call to the first that
 * lists the identifier. The layers are held as plain pointers and never deleted here, so each must
 * outlive this object.
 */
#pragma once

#include <vector>

#include "link/MidiDeviceLayer.h"

// Several device layers shown as one: their lists one after the other, each device opened by the
// layer that lists it. Identifiers must differ between the layers.
class CombinedMidiDeviceLayer : public MidiDeviceLayer
{
public:
    explicit CombinedMidiDeviceLayer (std::vector<MidiDeviceLayer*> layersInOrder) : layers (std::move (layersInOrder)) {}

    juce::Array<juce::MidiDeviceInfo> getInputDevices() override
    {
        juce::Array<juce::MidiDeviceInfo> all;
        for (auto* layer : layers)
            all.addArray (layer->getInputDevices());
        return all;
    }

    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override
    {
        juce::Array<juce::MidiDeviceInfo> all;
        for (auto* layer : layers)
            all.addArray (layer->getOutputDevices());
        return all;
    }

    // Each open asks every layer for its device list until one lists the identifier; later layers
    // are not tried after that, and an identifier no layer lists gives an empty pointer.
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override
    {
        for (auto* layer : layers)
            if (lists (layer->getInputDevices(), identifier))
                return layer->openInput (identifier, callback);
        return {};
    }

    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override
    {
        for (auto* layer : layers)
            if (lists (layer->getOutputDevices(), identifier))
                return layer->openOutput (identifier);
        return {};
    }

private:
    // Identifiers are compared as exact strings.
    static bool lists (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& identifier)
    {
        for (const auto& d : devices)
            if (d.identifier == identifier)
                return true;
        return false;
    }

    std::vector<MidiDeviceLayer*> layers;
};
