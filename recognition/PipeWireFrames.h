#pragma once
// Frames of PipeWire cameras, kept whole when the camera goes away.
//
// GStreamer's PipeWire source (pipewiresrc, 0.3.65 in Debian 12) hands on
// frames that live in memory PipeWire maps for it. When the camera is pulled
// out, PipeWire unmaps that memory while the frames may still wait in the
// pipeline's queue, and the queue's thread then reads unmapped memory: the
// whole program crashed now and then. A source told to copy its frames
// (always-copy) copies each one while its memory is still mapped.

// From now on, every PipeWire source put into a GStreamer pipeline of this
// process copies its frames. Idempotent; call it before any camera starts.
void copyPipeWireFrames();
