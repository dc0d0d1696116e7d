#include "PipeWireFrames.h"

#include <cstring>
#include <gst/gst.h>
#include <mutex>

namespace {

// Runs whenever an element is added to any bin, on the thread that adds it:
// the camera's source is added before its pipeline starts.
gboolean onElementAdded(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count < 2 || !G_VALUE_HOLDS_OBJECT(&values[1])) return TRUE;
    auto* element = static_cast<GObject*>(g_value_get_object(&values[1]));
    if (element && std::strcmp(G_OBJECT_TYPE_NAME(element), "GstPipeWireSrc") == 0 &&
        g_object_class_find_property(G_OBJECT_GET_CLASS(element), "always-copy"))
        g_object_set(element, "always-copy", TRUE, nullptr);
    return TRUE; // stays installed
}

} // namespace

void copyPipeWireFrames() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!gst_is_initialized()) gst_init(nullptr, nullptr);
        const guint added = g_signal_lookup("element-added", GST_TYPE_BIN);
        if (added != 0) g_signal_add_emission_hook(added, 0, onElementAdded, nullptr, nullptr);
    });
}
