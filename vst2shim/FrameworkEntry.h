#pragma once

// Read first by the framework's VST 2 wrapper alone (CMakeLists.txt). Besides the entry it compiles
// under another name, the wrapper defines `main`, the name older hosts look for, which would skip
// our entry; ours takes that name (vst2shim/VstEntry.cpp) and the framework's yields to it when the
// library is linked.
#pragma weak main_plugin
