// What the sanitizers leave unreported, for every program of a sanitizer build
// (the test programs and qrtool, which the tests start): only what lies inside
// the uninstrumented system libraries. Qt's thread pool (image conversion and
// scaling), Qt D-Bus, GLib, the X11 platform and the camera's libraries synchronise in code
// ThreadSanitizer cannot see, so their own allocations and frees look like
// races; the libraries of the X11 platform keep some allocations until the
// process ends. No function of ours is named here.

extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Core.so\n"
           "race:libQt6Gui.so\n"
           "race:libQt6Widgets.so\n"
           "race:libQt6DBus.so\n"
           "race:libQt6XcbQpa.so\n"
           "race:libqxcb.so\n"
           "race:libdbus-1.so\n"
           "race:libglib-2.0.so\n"
           "race:libgthread-2.0.so\n"
           "race:libxcb.so\n"
           "race:libX11.so\n"
           "race:libfontconfig.so\n"
           "race:libfreetype.so\n"
           // The camera: Qt Multimedia and its GStreamer backend, PipeWire, PulseAudio.
           "race:libQt6Multimedia.so\n"
           "race:libgstreamermediaplugin.so\n"
           "race:libgstreamer-1.0.so\n"
           "race:libgstbase-1.0.so\n"
           "race:libgstvideo-1.0.so\n"
           "race:libgstpipewire.so\n"
           "race:libpipewire-0.3.so\n"
           "race:libpulse.so\n"
           "race:libpulsecommon-16.1.so\n";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libfontconfig.so\n";
}
