// The keyboard ports: the saved port names, the port file, the port choice and opening the devices.
#include "link/KeyboardPorts.h"
#include "link/IdentityRequest.h"
#include "link/LifecycleTrace.h"
#include "link/MidiEventCode.h"
#include "store/WholeFile.h"

KeyboardPorts::KeyboardPorts (MidiDeviceLayer& devices, MillisecondClock& clock, const DataFolder& folder,
                              DataFileGuard& files, juce::String portForNewProfile, juce::MidiInputCallback& input,
                              MIDI_PORTS_Control::ParameterSendBuilder sendBuilder, EventPoster post)
    : deviceLayer (devices), sendClock (clock), dataFolder (folder), dataFiles (files),
      newProfilePort (std::move (portForNewProfile)), inputCallback (input),
      parameterSendBuilder (std::move (sendBuilder)), postEvent (std::move (post))
{
}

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

void KeyboardPorts::accessPortFile (int mode)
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

void KeyboardPorts::writePortFile()
{
    // Cleared only when the file took it: a port file found unreadable is never written over.
    if (dataFiles.write (PortFile::encode (portNames), dataFolder.portFile()))
        portChoiceUnsaved = false;
}

void KeyboardPorts::readPortFile()
{
    // One that cannot be read leaves the ports on "NONE" and the file as it is.
    const auto read = dataFiles.read (dataFolder.portFile(), DataFolder::maxSmallFileBytes);
    if (read.status == WholeFile::ReadStatus::unreadable)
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
int KeyboardPorts::findInputDevice (const juce::String& name)
{
    return name.length() <= 2 ? 0 : findDevice (ports->getSystemInputs(), name);
}

int KeyboardPorts::findOutputDevice (const juce::String& name)
{
    return name.length() <= 2 ? 0 : findDevice (ports->getSystemOutputs(), name);
}

void KeyboardPorts::openDevice (int deviceKind, int deviceIndex)
{
    if (deviceKind == 1)
        ports->openInput (deviceIndex, &inputCallback);
    else
        ports->openOutput (deviceIndex);
}

void KeyboardPorts::selectInputPort (int n)   { selectPort (MIDI_PORTS_Control::Side::input, n); }
void KeyboardPorts::selectOutputPort (int n)  { selectPort (MIDI_PORTS_Control::Side::output, n); }

void KeyboardPorts::selectPort (MIDI_PORTS_Control::Side side, int n)
{
    const bool isInput = side == MIDI_PORTS_Control::Side::input;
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
        ports->closeDevice (side, stored);
    if (n > 0)
    {
        ports->rebuildDeviceList (side);
        openDevice (isInput ? 1 : 0, n - 1);
    }
}

void KeyboardPorts::selectPortByName (MIDI_PORTS_Control::Side side, const juce::String& name)
{
    const bool isInput = side == MIDI_PORTS_Control::Side::input;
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
        selectPort (side, n);
        return;
    }

    // The device has gone since the list was shown: keep the choice for a later start, open nothing.
    selectPort (side, 0);
    const int nameIndex = isInput ? 0 : 1;
    if (portNames[nameIndex] != name)
    {
        portNames.set (nameIndex, name);
        portChoiceUnsaved = true;
    }
}

void KeyboardPorts::reopenSavedPorts()
{
    ports = std::make_unique<MIDI_PORTS_Control> (deviceLayer, sendClock);
    // Host parameter changes are built into messages on the ports' send thread.
    ports->setParameterSendBuilder (parameterSendBuilder);
    // A new profile (no port file, none held unreadable) starts on the port it was given, and keeps
    // that choice in its new port file.
    if (const auto file = dataFolder.portFile();
        newProfilePort.isNotEmpty() && file != juce::File() && ! file.existsAsFile() && ! dataFiles.isHeld (file))
        portNames = { newProfilePort, newProfilePort, noPort };
    accessPortFile (0);

    const int n = findInputDevice (portNames[0]);
    if (ports->getInputIndex() >= 0)
        ports->closeDevice (MIDI_PORTS_Control::Side::input, ports->getInputIndex());
    if (n > 0)
    {
        ports->rebuildDeviceList (MIDI_PORTS_Control::Side::input);
        openDevice (1, n - 1);
    }

    if (const int m = findOutputDevice (portNames[1]); m > 0)
    {
        ports->rebuildDeviceList (MIDI_PORTS_Control::Side::output);
        openDevice (0, m - 1);
    }
}

void KeyboardPorts::restorePorts (const juce::String& inputName, const juce::String& outputName)
{
    selectInputPort (findInputDevice (inputName));
    selectOutputPort (findOutputDevice (outputName));
    portNames.set (0, inputName);
    portNames.set (1, outputName);
}

//==================================================================================================
// The set-up overlay's and the connection check's reads (before start-up made the ports: none).
juce::Array<juce::MidiDeviceInfo> KeyboardPorts::getSystemInputs()
{
    return ports != nullptr ? ports->getSystemInputs() : juce::Array<juce::MidiDeviceInfo>();
}

juce::Array<juce::MidiDeviceInfo> KeyboardPorts::getSystemOutputs()
{
    return ports != nullptr ? ports->getSystemOutputs() : juce::Array<juce::MidiDeviceInfo>();
}

int KeyboardPorts::getThirdPortIndex() const
{
    return ports != nullptr ? ports->getThirdIndex() : 0;
}

bool KeyboardPorts::isInputOpen() const
{
    return ports != nullptr && ports->isInputOpen();
}

bool KeyboardPorts::isOutputOpen() const
{
    return ports != nullptr && ports->isOutputOpen();
}

void KeyboardPorts::closeInput()
{
    // The input closes before anything is saved, so nothing from the keyboard changes the state
    // while it is written.
    if (ports != nullptr && ports->getInputIndex() >= 0)
    {
        ports->closeDevice (MIDI_PORTS_Control::Side::input, ports->getInputIndex());
        LifecycleTrace::note ("shutdown: input closed");
    }
}

//==================================================================================================
void KeyboardPorts::pollKeyboard()
{
    deviceMatch = false;
    postEvent (MidiEventCode::pack (MidiEventCode::KIND_POLLING, 0, 0, 0));
    ports->sendSysex (juce::MemoryBlock (IdentityRequest::bytes.data(), IdentityRequest::bytes.size()));
}

juce::String KeyboardPorts::getModelName() const
{
    const juce::SpinLock::ScopedLockType sl (modelNameLock);
    return modelName;
}

void KeyboardPorts::setModelName (const juce::String& name)
{
    const juce::SpinLock::ScopedLockType sl (modelNameLock);
    modelName = name;
}
