/*
 * Simulates MIDI ports in memory: each device added under a name gets an identifier from this
 * layer's prefix and a counter, and ports opened on it share its Device record through a
 * shared_ptr, so a removed device stays valid for ports still open. Bytes written to an output go
 * through its writeToWire(), which records them and hands them to the device's receiver; bytes
 * sent from an input are pushed to each open input port's queue and passed to its callback on that
 * port's own thread. A wire speed, when set, paces both directions by the bytes' time, and long
 * system exclusive messages reach inputs in 256-byte pieces.
 */
#include "emulator/VirtualMidiDevices.h"
#include "link/QueuedMidiOutput.h"

#include <atomic>
#include <deque>
#include <thread>

class VirtualInputPort;

namespace
{
    // Waits until the line has carried the bytes: one message after the other, each taking its
    // bytes' time. lineFreeAt is the line's own: one port, one thread.
    void waitForWire (double msPerByte, size_t bytes, double& lineFreeAt)
    {
        // A speed of zero or less means an instant line.
        if (msPerByte <= 0.0)
            return;
        // A message starts when the line is free or now, whichever is later, so messages queue: at
        // 0.32 ms per byte, two 3-byte messages sent together finish about 0.96 ms and 1.92 ms
        // later.
        const double start = juce::jmax (juce::Time::getMillisecondCounterHiRes(), lineFreeAt);
        lineFreeAt = start + msPerByte * (double) bytes;
        for (;;)
        {
            const double left = lineFreeAt - juce::Time::getMillisecondCounterHiRes();
            if (left <= 0.0)
                return;
            // Sleeps to within about a millisecond of the end, then yields, to finish near the
            // target without a long spin.
            if (left > 2.0)
                std::this_thread::sleep_for (std::chrono::microseconds ((int64_t) ((left - 1.0) * 1000.0)));
            else
                std::this_thread::yield();
        }
    }

    constexpr size_t wirePieceBytes = 256;
}

struct VirtualMidiDevices::Device
{
    mutable std::mutex lock;
    mutable std::condition_variable deliveredChanged;
    juce::MidiDeviceInfo info;
    // removed stops outputs delivering and sendFromInput pushing; recording decides whether output
    // deliveries go into record.
    bool isInput = false, failOnOpen = false, removed = false, recording = true;
    // Atomic because port threads read it at each message without the device lock.
    std::atomic<double> msPerByte { 0.0 };
    // Counts input ports from construction to destruction and output ports from construction to
    // closeDevice().
    int openPorts = 0;
    std::vector<VirtualInputPort*> inputs;
    std::vector<QueuedMidiOutput*> outputs;
    std::vector<DeliveredMidi> record;
    Receiver receiver;
};

using Device = VirtualMidiDevices::Device;

//======================================================================================================
class VirtualInputPort : public MidiInputPort
{
public:
    // Registering here lets sendFromInput reach the port, but push() drops everything until
    // start().
    VirtualInputPort (std::shared_ptr<Device> d, juce::MidiInputCallback* cb) : device (std::move (d)), callback (cb)
    {
        const std::lock_guard<std::mutex> sl (device->lock);
        device->inputs.push_back (this);
        ++device->openPorts;
    }

    ~VirtualInputPort() override
    {
        {
            const std::lock_guard<std::mutex> sl (device->lock);
            auto& v = device->inputs;
            v.erase (std::remove (v.begin(), v.end(), this), v.end());
            --device->openPorts;
        }
        // Deregistered first, under the device lock that push() is called with, so no message can
        // arrive while the thread is joined.
        stop();
    }

    void start() override
    {
        const std::lock_guard<std::mutex> sl (queueLock);
        if (started)
            return;
        started = true;
        // exit is reset so a port stopped and started again runs a new thread.
        exit = false;
        thread = std::thread ([this] { run(); });
    }

    void stop() override
    {
        // The thread is moved out and joined after the queue lock is released, since run() needs
        // that lock to see exit; a second stop() finds no joinable thread.
        std::thread ending;
        {
            const std::lock_guard<std::mutex> sl (queueLock);
            started = false;
            exit = true;
            // Messages queued but not yet delivered are dropped.
            queue.clear();
            std::swap (ending, thread);
        }
        wake.notify_all();
        if (ending.joinable())
            ending.join();
    }

    // Called with the device's lock held. A stopped input drops what arrives, like a real one.
    void push (const juce::MidiMessage& message)
    {
        {
            const std::lock_guard<std::mutex> sl (queueLock);
            if (! started)
                return;
            queue.push_back (message);
        }
        wake.notify_all();
    }

private:
    void deliver (const juce::MidiMessage& message)
    {
        const double msPerByte = device->msPerByte.load();
        const auto* raw = message.getRawData();
        const auto size = (size_t) message.getRawDataSize();
        // Short messages, non-sysex messages and any message on an instant line reach the callback
        // whole, after their bytes' time.
        if (msPerByte <= 0.0 || size <= wirePieceBytes || raw[0] != 0xF0)
        {
            waitForWire (msPerByte, size, lineFreeAt);
            callback->handleIncomingMidiMessage (nullptr, message);
            return;
        }
        // A long message comes in as its bytes arrive, in pieces.
        for (size_t at = 0; at < size; at += wirePieceBytes)
        {
            const auto n = juce::jmin (wirePieceBytes, size - at);
            waitForWire (msPerByte, n, lineFreeAt);
            callback->handleIncomingMidiMessage (nullptr, juce::MidiMessage (raw + at, (int) n));
        }
    }

    void run()
    {
        std::unique_lock<std::mutex> sl (queueLock);
        for (;;)
        {
            wake.wait (sl, [this] { return exit || ! queue.empty(); });
            if (exit)
                return;
            auto message = std::move (queue.front());
            queue.pop_front();
            // The lock is released during delivery so push() and stop() are not held up by wire
            // waits or the callback.
            sl.unlock();
            deliver (message);
            sl.lock();
        }
    }

    std::shared_ptr<Device> device;
    juce::MidiInputCallback* callback;
    std::mutex queueLock;
    std::condition_variable wake;
    std::deque<juce::MidiMessage> queue;
    bool started = false, exit = false;
    std::thread thread;
    double lineFreeAt = 0.0;
};

//======================================================================================================
class VirtualOutputPort : public QueuedMidiOutput
{
public:
    explicit VirtualOutputPort (std::shared_ptr<Device> d) : device (std::move (d))
    {
        const std::lock_guard<std::mutex> sl (device->lock);
        ++device->openPorts;
        device->outputs.push_back (this);
    }

    ~VirtualOutputPort() override
    {
        close();
        const std::lock_guard<std::mutex> sl (device->lock);
        // Once removed from outputs, holdDelivery() can no longer pick this port.
        device->outputs.erase (std::remove (device->outputs.begin(), device->outputs.end(), this), device->outputs.end());
    }

protected:
    void writeToWire (const juce::MidiMessage& message, double stampMs) override
    {
        // Waits out this port's own line first, so deliveredMs includes the wire time.
        waitForWire (device->msPerByte.load(), (size_t) message.getRawDataSize(), lineFreeAt);
        DeliveredMidi d;
        const auto* raw = message.getRawData();
        d.bytes.assign (raw, raw + message.getRawDataSize());
        d.stampMs = stampMs;
        d.deliveredMs = juce::Time::getMillisecondCounterHiRes();

        VirtualMidiDevices::Receiver receiver;
        {
            const std::lock_guard<std::mutex> sl (device->lock);
            // A removed device swallows the message: it is neither recorded nor passed to the
            // receiver.
            if (device->removed)
                return;
            if (device->recording)
                device->record.push_back (d);
            // The receiver is copied and called outside the lock, so it can call functions that
            // take this device's lock without deadlock.
            receiver = device->receiver;
        }
        // Wakes waitForDelivered(), which re-checks the record size.
        device->deliveredChanged.notify_all();
        if (receiver)
            receiver (d);
    }

    void closeDevice() override
    {
        const std::lock_guard<std::mutex> sl (device->lock);
        --device->openPorts;
    }

private:
    std::shared_ptr<Device> device;
    double lineFreeAt = 0.0;
};

//======================================================================================================
namespace
{
    std::atomic<int> layerCount { 0 };
}

// Each layer gets its own prefix (virtual1:, virtual2:, ...), so identifiers from different layers
// differ.
VirtualMidiDevices::VirtualMidiDevices() : idPrefix ("virtual" + juce::String (++layerCount) + ":")
{
}

VirtualMidiDevices::~VirtualMidiDevices() = default;

juce::String VirtualMidiDevices::add (const juce::String& name, bool isInput)
{
    auto d = std::make_shared<Device>();
    d->isInput = isInput;
    const std::lock_guard<std::mutex> sl (devicesLock);
    // A new device takes the wire speed set so far.
    d->msPerByte = wireMsPerByte;
    d->info = juce::MidiDeviceInfo (name, idPrefix + juce::String (nextId++));
    deviceList.push_back (d);
    return d->info.identifier;
}

juce::String VirtualMidiDevices::addInput (const juce::String& name)   { return add (name, true); }
juce::String VirtualMidiDevices::addOutput (const juce::String& name)  { return add (name, false); }

std::shared_ptr<Device> VirtualMidiDevices::find (const juce::String& identifier) const
{
    const std::lock_guard<std::mutex> sl (devicesLock);
    for (auto& d : deviceList)
        if (d->info.identifier == identifier)
            return d;
    return {};
}

// The device leaves the list at once, so find() and list() no longer see it; ports still holding
// it stay valid and are stopped from delivering by the removed flag.
void VirtualMidiDevices::remove (const juce::String& identifier)
{
    std::shared_ptr<Device> gone;
    {
        const std::lock_guard<std::mutex> sl (devicesLock);
        for (auto it = deviceList.begin(); it != deviceList.end(); ++it)
        {
            if ((*it)->info.identifier == identifier)
            {
                gone = *it;
                deviceList.erase (it);
                break;
            }
        }
    }
    if (gone != nullptr)
    {
        const std::lock_guard<std::mutex> sl (gone->lock);
        gone->removed = true;
    }
}

// Only the reported name changes; the identifier and any open ports are kept.
void VirtualMidiDevices::rename (const juce::String& identifier, const juce::String& newName)
{
    const std::lock_guard<std::mutex> sl (devicesLock);
    for (auto& d : deviceList)
        if (d->info.identifier == identifier)
            d->info.name = newName;
}

void VirtualMidiDevices::setFailOnOpen (const juce::String& identifier, bool shouldFail)
{
    if (auto d = find (identifier))
    {
        const std::lock_guard<std::mutex> sl (d->lock);
        d->failOnOpen = shouldFail;
    }
}

// Does nothing for an unknown or removed identifier; each open input port gets its own copy.
void VirtualMidiDevices::sendFromInput (const juce::String& identifier, const juce::MidiMessage& message)
{
    if (auto d = find (identifier))
    {
        const std::lock_guard<std::mutex> sl (d->lock);
        if (! d->removed)
            for (auto* port : d->inputs)
                port->push (message);
    }
}

void VirtualMidiDevices::setReceiver (const juce::String& outputIdentifier, Receiver receiver)
{
    if (auto d = find (outputIdentifier))
    {
        const std::lock_guard<std::mutex> sl (d->lock);
        d->receiver = std::move (receiver);
    }
}

void VirtualMidiDevices::setRecording (const juce::String& outputIdentifier, bool shouldRecord)
{
    if (auto d = find (outputIdentifier))
    {
        const std::lock_guard<std::mutex> sl (d->lock);
        d->recording = shouldRecord;
    }
}

std::vector<DeliveredMidi> VirtualMidiDevices::delivered (const juce::String& outputIdentifier) const
{
    if (auto d = find (outputIdentifier))
    {
        const std::lock_guard<std::mutex> sl (d->lock);
        return d->record;
    }
    return {};
}

void VirtualMidiDevices::clearDelivered (const juce::String& outputIdentifier)
{
    if (auto d = find (outputIdentifier))
    {
        const std::lock_guard<std::mutex> sl (d->lock);
        d->record.clear();
    }
}

// Counts what was recorded since the last clearDelivered(), so deliveries made with recording off
// never count.
bool VirtualMidiDevices::waitForDelivered (const juce::String& outputIdentifier, size_t count, int timeoutMs) const
{
    auto d = find (outputIdentifier);
    if (d == nullptr)
        return false;
    std::unique_lock<std::mutex> sl (d->lock);
    return d->deliveredChanged.wait_for (sl, std::chrono::milliseconds (timeoutMs),
                                         [&] { return d->record.size() >= count; });
}

// Applies to existing devices as well as new ones; ports read the speed at each message.
void VirtualMidiDevices::setWireSpeed (double msPerByte)
{
    const std::lock_guard<std::mutex> sl (devicesLock);
    wireMsPerByte = msPerByte;
    for (auto& d : deviceList)
        d->msPerByte = msPerByte;
}

int VirtualMidiDevices::numOpenPorts (const juce::String& identifier) const
{
    if (auto d = find (identifier))
    {
        const std::lock_guard<std::mutex> sl (d->lock);
        return d->openPorts;
    }
    return 0;
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiDevices::list (bool inputs) const
{
    juce::Array<juce::MidiDeviceInfo> result;
    const std::lock_guard<std::mutex> sl (devicesLock);
    for (auto& d : deviceList)
        if (d->isInput == inputs)
            result.add (d->info);
    return result;
}

juce::Array<juce::MidiDeviceInfo> VirtualMidiDevices::getInputDevices()   { return list (true); }
juce::Array<juce::MidiDeviceInfo> VirtualMidiDevices::getOutputDevices()  { return list (false); }

std::unique_ptr<MidiInputPort> VirtualMidiDevices::openInput (const juce::String& identifier,
                                                              juce::MidiInputCallback* callback)
{
    auto d = find (identifier);
    // An output's identifier, or a missing callback, gives no port.
    if (d == nullptr || ! d->isInput || callback == nullptr)
        return {};
    {
        const std::lock_guard<std::mutex> sl (d->lock);
        if (d->failOnOpen)
            return {};
    }
    return std::make_unique<VirtualInputPort> (d, callback);
}

std::unique_ptr<MidiOutputPort> VirtualMidiDevices::openOutput (const juce::String& identifier)
{
    auto d = find (identifier);
    if (d == nullptr || d->isInput)
        return {};
    {
        const std::lock_guard<std::mutex> sl (d->lock);
        if (d->failOnOpen)
            return {};
    }
    return std::make_unique<VirtualOutputPort> (d);
}

// Holds delivery on the first open output port of the device through
// QueuedMidiOutput::holdDelivery(); with no open port the returned lock owns nothing.
std::unique_lock<std::mutex> VirtualMidiDevices::holdDelivery (const juce::String& outputIdentifier)
{
    QueuedMidiOutput* port = nullptr;
    if (auto d = find (outputIdentifier))
    {
        const std::lock_guard<std::mutex> sl (d->lock);
        if (! d->outputs.empty())
            port = d->outputs.front();
    }
    return port != nullptr ? port->holdDelivery() : std::unique_lock<std::mutex>();
}
