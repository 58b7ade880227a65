// The baseline of the start-up and editor-opening benchmarks: a VST 2 instrument of this framework
// version with no code of its own beyond what an instance must answer, built with the same modules and
// flags as the product. Its editor has the product's default size, fills itself with one colour and
// writes its name: the least an editor shows (text brings up the framework's fonts, as in any editor).
#include <juce_audio_processors/juce_audio_processors.h>

class MinimalEditor : public juce::AudioProcessorEditor
{
public:
    explicit MinimalEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)   { setSize (1028, 730); }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff191919));
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font ("Arial", 15.0f, juce::Font::plain));
        g.drawText ("Minimal", getLocalBounds(), juce::Justification::centred, false);
    }
};

class MinimalPlugin : public juce::AudioProcessor
{
public:
    MinimalPlugin()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override              { return "Minimal"; }
    bool acceptsMidi() const override                         { return true; }
    bool producesMidi() const override                        { return true; }
    double getTailLengthSeconds() const override              { return 0.0; }
    juce::AudioProcessorEditor* createEditor() override       { return new MinimalEditor (*this); }
    bool hasEditor() const override                           { return true; }
    void prepareToPlay (double, int) override                 {}
    void releaseResources() override                          {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    int getNumPrograms() override                             { return 1; }
    int getCurrentProgram() override                          { return 0; }
    void setCurrentProgram (int) override                     {}
    const juce::String getProgramName (int) override          { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override    {}
    void setStateInformation (const void*, int) override      {}
};

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MinimalPlugin();
}
