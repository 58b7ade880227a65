// A small VST 2 library of its own, which the reinstall test copies over the installed plug-in as a
// user's new build would be: a different file, far smaller, that a host must load in place of the
// one it unloaded. It passes audio through and answers with its name.

#include <pluginterfaces/fst/aeffectx.h>

#include <cstring>

namespace
{
    VstIntPtr dispatch (AEffect* effect, int opcode, int, VstIntPtr, void* ptr, float)
    {
        switch (opcode)
        {
            case effClose:
                delete effect;
                return 1;
            case effGetEffectName:
            case effGetProductString:
                std::strcpy (static_cast<char*> (ptr), "Another build");
                return 1;
            default:
                return 0;
        }
    }

    void process (AEffect*, float** inputs, float** outputs, int frames)
    {
        for (int ch = 0; ch < 2; ++ch)
            std::memcpy (outputs[ch], inputs[ch], sizeof (float) * (size_t) frames);
    }

    void setParameter (AEffect*, int, float) {}
    float getParameter (AEffect*, int) { return 0.0f; }
}

extern "C" __attribute__ ((visibility ("default"))) AEffect* VSTPluginMain (audioMasterCallback);
extern "C" __attribute__ ((visibility ("default"))) AEffect* VSTPluginMain (audioMasterCallback)
{
    auto* effect = new AEffect {};
    effect->magic = kEffectMagic;
    effect->dispatcher = dispatch;
    effect->setParameter = setParameter;
    effect->getParameter = getParameter;
    effect->processReplacing = process;
    effect->numInputs = 2;
    effect->numOutputs = 2;
    effect->flags = effFlagsCanReplacing;
    effect->uniqueID = 0x5A54416E;
    return effect;
}
