// The controller's side of the keyboard ports: the saved port names, the port file, the port choice
// and opening the devices. Kept apart from the rest of the controller because it is a unit of its own.
#include "store/DataFolder.h"
#include "link/MidiCntrState.h"
#include "store/PortFile.h"

namespace
{
    const juce::String noPort ("NONE");

    int findDevice (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& name)
    {
        if (name.length() <= 2 || devices.isEmpty())
            return 0;
        for (int i = 0; i < devices.size(); ++i)
            if (devices.getReference (i).name == name)
                return i + 1;
        return 0;
    }
}

void MidiCntrState::accessPortFile (int mode)
{
    if (portNames.size() < 3)
        for (int i = 0; i < 3; ++i)
            portNames.add (noPort);

    const auto file = dataFolder.portFile();
    const bool missing = ! file.existsAsFile() && ! dataFiles.isHeld (file);
    if (mode == 0 && missing && file != juce::File())
    {
        // A first start: made with the names held now, which is all a read would give; it reaches
        // the disk beside the rest of the start-up.
        dataFiles.noteAsLoaded (file, PortFile::encode (portNames));
        dataFiles.writeInBackground (PortFile::encode (portNames), file);
        return;
    }
    if (file == juce::File() || missing)
        writePortFile();

    if (file.existsAsFile())
    {
        if (mode == 0)
            readPortFile();
        else if (mode == 1)
            writePortFile();
    }
}

void MidiCntrState::writePortFile()
{
    // Cleared only when the file took it: a port file found unreadable is never written over.
    if (dataFiles.write (PortFile::encode (portNames), dataFolder.portFile()))
        portChoiceUnsaved = false;
}

void MidiCntrState::readPortFile()
{
    // One that cannot be read leaves the ports on "NONE" and the file as it is.
    const auto read = dataFiles.read (dataFolder.portFile(), DataFolder::maxSmallFileBytes);
    if (read.status == DataFolder::ReadStatus::unreadable)
        return;
    if (read.bytes.getSize() < 3)
    {
        writePortFile();
        return;
    }
    PortFile::decode (read.bytes, portNames);
    // Written again only with other bytes than these: a save with nothing chosen here leaves what
    // another instance may have written since.
    dataFiles.noteAsLoaded (dataFolder.portFile(), read.bytes);
}

// A name too short to be a device's opens nothing: the system's list is not even asked for.
int MidiCntrState::findInputDevice (const juce::String& name)
{
    return name.length() <= 2 ? 0 : findDevice (ports->getSystemInputs(), name);
}

int MidiCntrState::findOutputDevice (const juce::String& name)
{
    return name.length() <= 2 ? 0 : findDevice (ports->getSystemOutputs(), name);
}

void MidiCntrState::openDevice (int deviceKind, int deviceIndex)
{
    if (deviceKind == 1)
        ports->openInput (deviceIndex, this);
    else
        ports->openOutput (deviceIndex);
}

void MidiCntrState::selectInputPort (int n)   { selectPort (true, n); }
void MidiCntrState::selectOutputPort (int n)  { selectPort (false, n); }

void MidiCntrState::selectPort (bool isInput, int n)
{
    const auto devices = isInput ? ports->getSystemInputs() : ports->getSystemOutputs();
    const int nameIndex = isInput ? 0 : 1;
    const auto before = portNames[nameIndex];
    if (n == 0)
        portNames.set (nameIndex, noPort);
    else if (n >= 1 && n <= devices.size())
        portNames.set (nameIndex, devices.getReference (n - 1).name);
    if (portNames[nameIndex] != before)
        portChoiceUnsaved = true;

    const int stored = isInput ? ports->getInputIndex() : ports->getOutputIndex();
    if (stored >= 0)
        ports->closeDevice (isInput, stored);
    if (n > 0)
    {
        ports->rebuildDeviceList (isInput);
        openDevice (isInput ? 1 : 0, n - 1);
    }
}

void MidiCntrState::selectPortByName (bool isInput, const juce::String& name)
{
    if (ports == nullptr)
        return;
    // The list the user chose from may be older than the system's list now: the name decides.
    const auto devices = isInput ? ports->getSystemInputs() : ports->getSystemOutputs();
    int n = 0;
    if (name != noPort)
        for (int i = 0; i < devices.size(); ++i)
            if (devices.getReference (i).name == name)
            {
                n = i + 1;
                break;
            }

    if (n > 0 || name == noPort || name.isEmpty())
    {
        selectPort (isInput, n);
        return;
    }

    // The device has gone since the list was shown: keep the choice for a later start, open nothing.
    selectPort (isInput, 0);
    const int nameIndex = isInput ? 0 : 1;
    if (portNames[nameIndex] != name)
    {
        portNames.set (nameIndex, name);
        portChoiceUnsaved = true;
    }
}

void MidiCntrState::reopenSavedPorts()
{
    ports = std::make_unique<MIDI_PORTS_Control> (deviceLayer, sendClock);
    // Host parameter changes are built into messages on the ports' send thread.
    ports->setParameterSendBuilder ([this] (int index, int value, int delayMs, double rate)
                                    { return parameterLink.buildForSending (index, value, delayMs, rate); });
    // A new profile (no port file, none held unreadable) starts on the port it was given, and keeps
    // that choice in its new port file.
    if (const auto file = dataFolder.portFile();
        newProfilePort.isNotEmpty() && file != juce::File() && ! file.existsAsFile() && ! dataFiles.isHeld (file))
        portNames = { newProfilePort, newProfilePort, noPort };
    accessPortFile (0);

    const int n = findInputDevice (portNames[0]);
    if (ports->getInputIndex() >= 0)
        ports->closeDevice (true, ports->getInputIndex());
    if (n > 0)
    {
        ports->rebuildDeviceList (true);
        openDevice (1, n - 1);
    }

    if (const int m = findOutputDevice (portNames[1]); m > 0)
    {
        ports->rebuildDeviceList (false);
        openDevice (0, m - 1);
    }
}

void MidiCntrState::restorePorts (const juce::String& inputName, const juce::String& outputName)
{
    selectInputPort (findInputDevice (inputName));
    selectOutputPort (findOutputDevice (outputName));
    portNames.set (0, inputName);
    portNames.set (1, outputName);
}

void MidiCntrState::setIncomingMidiTap (std::function<void (const juce::MidiMessage&)> tap)
{
    auto shared = tap ? std::make_shared<std::function<void (const juce::MidiMessage&)>> (std::move (tap)) : nullptr;
    const juce::SpinLock::ScopedLockType sl (incomingTapLock);
    std::swap (incomingTap, shared);
}

//==================================================================================================
// The set-up overlay's and the connection check's reads (before start-up made the ports: none).
juce::Array<juce::MidiDeviceInfo> MidiCntrState::getSystemInputs()
{
    return ports != nullptr ? ports->getSystemInputs() : juce::Array<juce::MidiDeviceInfo>();
}

juce::Array<juce::MidiDeviceInfo> MidiCntrState::getSystemOutputs()
{
    return ports != nullptr ? ports->getSystemOutputs() : juce::Array<juce::MidiDeviceInfo>();
}

int MidiCntrState::getThirdPortIndex() const
{
    return ports != nullptr ? ports->getThirdIndex() : 0;
}

bool MidiCntrState::isInputOpen() const
{
    return ports != nullptr && ports->isInputOpen();
}

bool MidiCntrState::isOutputOpen() const
{
    return ports != nullptr && ports->isOutputOpen();
}
