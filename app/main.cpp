#include "app/app_entry.h"
#include "platform/host/module_host.h"

// The runner resolves this symbol after loading data/libapp.so.
extern "C" __attribute__((visibility("default"))) int
velmora_module_main(velmora::platform::ModuleHost* host) {
    return velmora::app::startModule(host);
}
